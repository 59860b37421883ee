/*
 * Shows a camera's pictures in a sideways paging scroll view: one to a page for viewing, two
 * half-width ones to a page in edit mode. showImages derives currentIndex from the scroll offset,
 * builds the picture views around it and updates the title, so content size and offset have to be
 * set before it runs. editPhoto switches between the layouts. Taps in edit mode mark pictures in
 * m_pSelectedStatus, and confirming the album or delete alert acts on those marks. A picture
 * view's tag is kPictureTag plus its index, which links views to list entries.
 */
#include "browser/ShowImageViewController.h"

#include <cmath>

#include "browser/DunmoToast.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PhotoAlbum.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "store/CameraFolder.h"
#include "store/PicPathManagement.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;
using orvella::localized;
using orvella::log;
using orvella::Rect;

namespace {

// These tags tell clickedButtonAtIndex which alert was answered.
constexpr int kAlertShare = 1;
constexpr int kAlertAlbum = 2;
constexpr int kAlertDelete = 3;
// One value serves all pictures, because the hook is looked up inside a single picture view.
constexpr int kHookTag = 999;

}  // namespace

ShowImageViewController::ShowImageViewController() = default;

ShowImageViewController::~ShowImageViewController() {
  // The views may outlive this controller if something else holds them, so they must not keep
  // pointing to it.
  if (scrollView) scrollView->setDelegate(nullptr);
  if (toolBar) toolBar->setDelegate(nullptr);
  for (auto* alert : {alertDelete.get(), alertShare.get(), alertAlbum.get()}) {
    // Index 0 is Cancel, which clickedButtonAtIndex ignores.
    if (alert && alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
  }
}

orvella::ImagePtr ShowImageViewController::GetImageByName(const std::string& folder,
                                                          const std::string& file) {
  const std::string path = orvella::cameraFilePath(folder, file);
  // No path gives a null image; saveImageToAlbum skips such a picture.
  if (path.empty()) return nullptr;
  return orvella::Image::fromFile(path);
}

std::shared_ptr<orvella::AlertView> ShowImageViewController::makeAlert(const char* messageKey,
                                                                       int tag) {
  // Cancel is button 0 and Ok is button 1, the index clickedButtonAtIndex acts on.
  auto alert =
      std::make_shared<orvella::AlertView>("", localized(messageKey), this, localized("Cancel"),
                                           std::vector<std::string>{localized("Ok")});
  alert->setTag(tag);
  return alert;
}

void ShowImageViewController::viewDidLoad() {
  m_pSelectedStatus.fill(0);
  view()->setBackgroundColor(orvella::Color::black());
  mainScreen = orvella::Application::shared().screenBounds();
  isIOS7 = Chrome::isIOS7Version();
  const double width = mainScreen.width();

  navigationBar = std::make_shared<orvella::NavigationBar>(Rect(0, isIOS7 ? 20 : 0, width, 44));
  Chrome::styleBar(*navigationBar, 1.0);
  auto item = std::make_shared<orvella::NavigationItem>("");
  labelTile = Chrome::titleLabel("");
  item->setTitleView(labelTile);
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(Chrome::backButton([this] { btnBack(); })));
  navigationBar->setItems({item});
  view()->addSubview(navigationBar);

  alertDelete = makeAlert("picshow_delete", kAlertDelete);
  alertShare = makeAlert("picshow_share", kAlertShare);
  alertAlbum = makeAlert("picshow_album", kAlertAlbum);

  // Needs the navigation bar's frame, so the bar is built first.
  createScrollView();

  // On a 480 point screen the bar starts at 436 under iOS 7 and ends at the screen's edge. Earlier
  // systems place the view below the 20 point status bar, so there it starts at 416.
  const double barY = std::floor(mainScreen.height() - (isIOS7 ? 44 : 64));
  toolBar = std::make_shared<DunmoEditToolBar>(Rect(0, barY, width, 44));
  toolBar->setDelegate(this);
  view()->addSubview(toolBar);
}

void ShowImageViewController::didReceiveMemoryWarning() {
  log("ShowImageViewController....didReceiveMemoryWarning");
}

void ShowImageViewController::createScrollView() {
  const Rect bar = navigationBar->frame();
  scrollView = std::make_shared<orvella::ScrollView>(
      Rect(0, bar.maxY(), pageWidth(), mainScreen.height() - bar.height()));
  scrollView->setPagingEnabled(true);
  scrollView->setBackgroundColor(orvella::Color::black());
  scrollView->setShowsIndicators(true, false);
  scrollView->setDirectionalLock(false);
  scrollView->setBounces(false, false);
  scrollView->setContentSize({pageWidth() * count(), scrollView->frame().height()});
  // Inserted at the bottom, so both bars stay above the pictures.
  view()->insertSubview(scrollView, 0);
  // The offset is set before the delegate, so this move is not reported back; showImages is called
  // directly instead.
  scrollView->setContentOffset({pageWidth() * currentIndex, 0});
  scrollView->setDelegate(this);
  showImages();
}

// Null means the picture has no view at the moment, not that the index is wrong.
DunmoZoomImageView* ShowImageViewController::pictureView(int i) const {
  if (!scrollView) return nullptr;
  for (const auto& view : scrollView->subviews()) {
    if (view->tag() == kPictureTag + i) return dynamic_cast<DunmoZoomImageView*>(view.get());
  }
  return nullptr;
}

void ShowImageViewController::showImages() {
  if (!scrollView) return;
  const double visibleWidth = scrollView->bounds().width();
  const double rightEdge = scrollView->contentOffset().x + visibleWidth;
  // The page at the right edge counts. At a width of 320, offset 0 gives 319 / 320, page 0; offset
  // 1 already gives 320 / 320, page 1.
  const int page = static_cast<int>(std::floor((rightEdge - 1) / visibleWidth));
  currentIndex = validIndex(page);
  log("currentIndex=%d", currentIndex);
  if (isEdit) {
    // An edit page p holds pictures 2p and 2p + 1, and currentIndex is the left one: page 2 gives
    // 4.
    currentIndex = std::max(0, 2 * page);
  } else {
    // Collected first, since removing a view while walking the subviews would change the list
    // being walked. Edit mode removes none: the hook of a marked picture lives in its view, and
    // showImageAtIndex would not put it back.
    std::vector<std::shared_ptr<orvella::View>> far;
    for (const auto& view : scrollView->subviews()) {
      const int i = view->tag() - kPictureTag;
      if (view->tag() >= kPictureTag && (i < currentIndex - 1 || i > currentIndex + 1))
        far.push_back(view);
    }
    for (const auto& view : far) view->removeFromSuperview();
  }
  if (count() > 0) {
    for (int i : {currentIndex - 2, currentIndex - 1, currentIndex, currentIndex + 1}) {
      const int shown = validIndex(i);
      // Stops a second view from being added for a picture that already has one, also when
      // validIndex returns the same number twice.
      if (!pictureView(shown)) showImageAtIndex(shown);
    }
  }
  // The title counts from 1, and in edit mode it names the right-hand picture of the page. With 5
  // pictures, the page starting at index 2 reads "4 of 5"; the one starting at 4 asks for 6 and is
  // capped to "5 of 5".
  scrollToIndexImage(isEdit ? currentIndex + 2 : currentIndex + 1);
}

void ShowImageViewController::scrollToIndexImage(int n) {
  n = std::min(n, count());
  // Remembers the picture that editPhoto returns to when edit mode ends.
  mEditIndexBack = n - 1;
  if (labelTile) labelTile->setText(std::to_string(n) + " of " + std::to_string(count()));
}

void ShowImageViewController::showImageAtIndex(int i) {
  log("showImageAtIndex...index=%d", i);
  const double w = pageWidth();
  const double h = scrollView->frame().height();
  std::shared_ptr<DunmoZoomImageView> page;
  Rect picture;
  // At a page width of 320 a viewed picture is 320 by 240. In edit mode each gets a 160 wide slot,
  // and its view is 156 by 120 starting 2 points in, so neighbours are 4 points apart.
  if (!isEdit) {
    page = std::make_shared<DunmoZoomImageView>(Rect(i * w, 0, w, h));
    picture = Rect(0, (h - 0.75 * w) / 2 - 10, w, 0.75 * w);
  } else {
    const double e = w / 2;
    page = std::make_shared<DunmoZoomImageView>(
        Rect(i * e + 2, (h - 0.75 * e) / 2 - 10, e - 4, 0.75 * e));
    picture = Rect(0, 0, e - 4, 0.75 * e);
  }
  page->setTag(kPictureTag + i);
  page->setMdelegate(this);
  scrollView->addSubview(page);
  page->displayImage(GetImageByName(strDID, (*arrImgPath)[i]->path()), picture);
}

void ShowImageViewController::refreshView() {
  // Leaves the scroll view empty; callers with pictures to show follow it with showImages.
  if (scrollView) scrollView->removeAllSubviews();
}

void ShowImageViewController::editPhoto() {
  isEdit = !isEdit;
  const double h = scrollView->contentSize().height;
  if (isEdit) {
    mEditIndexBack = currentIndex;
    // Two pictures share a page, so 5 of them take 2.5 page widths. The integer division below
    // puts index 5 on page 2, together with index 4.
    scrollView->setContentSize({pageWidth() * count() * 0.5, h});
    scrollView->setContentOffset({pageWidth() * (currentIndex / 2), 0});
  } else {
    scrollView->setContentSize({pageWidth() * count(), h});
    // mEditIndexBack is -1 when the list was empty, hence the lower bound of 0.
    scrollView->setContentOffset({pageWidth() * std::max(0, mEditIndexBack), 0});
    m_pSelectedStatus.fill(0);
  }
  // The frames differ between the layouts and showImages builds only missing views, so the old
  // ones have to go first.
  refreshView();
  showImages();
  toolBar->btnSelectAll->setHidden(true);
  toolBar->btnReserve->setHidden(true);
}

void ShowImageViewController::btnBack() {
  // In edit mode the first press only leaves that mode; the next one leaves the screen.
  if (toolBar && toolBar->isEdit()) {
    editPhoto();
    toolBar->btnOnEdit();
    return;
  }
  if (orvella::NavigationController* nav = navigationController()) nav->popViewController(true);
}

void ShowImageViewController::photoViewDidSingleTap(int tag) {
  const int i = tag - kPictureTag;
  log("index=%d", i);
  if (!isEdit) {
    // The viewer's own bar goes, not the application's: the screens below keep theirs.
    setFullScreen(!isFullScreen);
    return;
  }
  // Keeps the index inside m_pSelectedStatus. Pictures from kMaxSelectable on cannot be marked.
  if (i < 0 || i >= kMaxSelectable) return;
  DunmoZoomImageView* page = pictureView(i);
  if (m_pSelectedStatus[i] == 1) {
    m_pSelectedStatus[i] = 0;
    if (page) {
      if (orvella::View* hook = page->viewWithTag(kHookTag)) hook->removeFromSuperview();
    }
    return;
  }
  // The status array is what saving and deleting read; the hook only displays it, so the mark is
  // set even if the picture has no view.
  m_pSelectedStatus[i] = 1;
  if (page) {
    const Rect frame = page->frame();
    auto hook =
        std::make_shared<orvella::ImageView>(Rect(frame.width() - 30, frame.height() - 30, 30, 30));
    hook->setImageNamed("del_hook.png");
    hook->setTag(kHookTag);
    page->addSubview(hook);
  }
}

void ShowImageViewController::setFullScreen(bool fullScreen) {
  isFullScreen = fullScreen;
  if (navigationBar) navigationBar->setHidden(fullScreen);
  orvella::Application::shared().setStatusBarHidden(fullScreen, true);
}

void ShowImageViewController::toolBarPressed(int tag) {
  switch (tag) {
    case 0:
      alertShare->show();
      break;
    case 1:
      alertAlbum->show();
      break;
    case 4:
      alertDelete->show();
      break;
    case 5:
    // Both tags toggle the mode, so editPhoto enters or leaves according to isEdit.
    case 6:
      editPhoto();
      break;
    default:
      break;
  }
}

void ShowImageViewController::clickedButtonAtIndex(orvella::AlertView& alert, int index) {
  log("buttonIndex=%d", index);
  if (index != 1) return;
  if (alert.tag() == kAlertAlbum)
    saveImageToAlbum();
  else if (alert.tag() == kAlertDelete)
    deleteSelected();
}

// Runs in two steps: the marked entries are collected while list indexes still match
// m_pSelectedStatus, and only then erased. Erasing inside the loop would shift later pictures onto
// the wrong marks.
void ShowImageViewController::deleteSelected() {
  PictureBeanList removed;
  const int total = std::min(count(), kMaxSelectable);
  for (int i = 0; i < total; ++i) {
    if (m_pSelectedStatus[i] != 1) continue;
    const PictureBeanPtr& item = (*arrImgPath)[i];
    if (m_pPicPathMgt) m_pPicPathMgt->RemovePicPath(strDID, strDate, item->path());
    removed.push_back(item);
  }
  // The grid's reload is queued: the list below is changed first.
  if (NotifyReloadDataDelegate) NotifyReloadDataDelegate->NotifyReloadData();
  std::erase_if(*arrImgPath, [&](const PictureBeanPtr& item) {
    return std::find(removed.begin(), removed.end(), item) != removed.end();
  });

  // The current page stays while it still exists; otherwise the last page is shown.
  const int left = count();
  // Rounds up to two pictures a page: 5 left gives 6 / 2 - 1 = 2, 4 left gives 5 / 2 - 1 = 1, and
  // none left gives 0.
  const int lastPage = std::max(0, (left + 1) / 2 - 1);
  const int page = std::min(currentIndex / 2, lastPage);
  scrollView->setContentSize({pageWidth() * left * 0.5, scrollView->contentSize().height});
  scrollView->setContentOffset({pageWidth() * page, 0});
  // The remaining pictures have new indexes, so neither the old marks nor the old view tags fit
  // them any more.
  m_pSelectedStatus.fill(0);
  refreshView();
  // With nothing left only the title is updated, to "0 of 0".
  if (left > 0)
    showImages();
  else
    scrollToIndexImage(currentIndex);
  toolBar->btnSelectAll->setHidden(true);
  toolBar->btnReserve->setHidden(true);
}

void ShowImageViewController::saveImageToAlbum() {
  if (count() == 0) return;
  int handed = 0;
  const int total = std::min(count(), kMaxSelectable);
  for (int i = 0; i < total; ++i) {
    if (m_pSelectedStatus[i] != 1) continue;
    orvella::ImagePtr picture = GetImageByName(strDID, (*arrImgPath)[i]->path());
    // A picture that cannot be loaded is passed over, and the others are still saved.
    if (!picture) continue;
    // The album's answer is not waited for: success shows once the pictures are handed over.
    orvella::saveImageToPhotoAlbum(*picture);
    ++handed;
  }
  // The success message needs at least one picture handed over; with no marks nothing is shown.
  if (handed == 0) return;
  auto toast =
      std::make_shared<DunmoToast>(Rect(0, mainScreen.height() - 100, mainScreen.width(), 60));
  view()->addSubview(toast);
  toast->showWithText(localized("SavePictureSuccess"));
}
