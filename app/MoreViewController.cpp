/*
 * Shows up to four camera streams in one landscape grid. m_paneID ties the parts together: the
 * main thread writes a camera's ID into it under m_imgLock and then starts the stream, while
 * session threads compare the ID of an incoming frame with it under the same lock to pick the
 * hand-over that leads to updateImg. Status reports also arrive on session threads, update the
 * store there and post the view work to the main thread. A double tap sets isFullScreen, which
 * makes the next viewWillAppear start the streams again. leave does the closing work once, whether
 * the exit button or the destructor comes first.
 */
#include "app/MoreViewController.h"

#include "app/CameraStatus.h"
#include "app/CameraViewController.h"
#include "app/CustomToast.h"
#include "app/ModalStackBottom.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "app/morelistcell.h"
#include "browser/NotifyEventProtocol.h"
#include "browser/PictureViewController.h"
#include "browser/RecordViewController.h"
#include "core/InitAudioSession.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "settings/SettingViewController.h"
#include "store/CameraFolder.h"
#include "store/CameraListMgt.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

using orvella::Color;
using orvella::IndexPath;
using orvella::localized;
using orvella::log;
using orvella::Rect;
using orvella::TableView;

namespace {

constexpr char kStatusChange[] = "statuschange";
constexpr char kEmptyPane[] = "moreviewback.png";
constexpr double kSlideSeconds = 0.3;
constexpr double kRowHeight = 63;
constexpr double kPushWidth = 40;
constexpr double kPushHeight = 30;
constexpr int kSmallResolutionParam = 0;
constexpr int kSmallResolution = 1;
constexpr int kLiveStreamId = 10;

}  // namespace

MoreViewController::MoreViewController(const std::string& layoutName) : ViewController(layoutName) {
  morelistcell::registerClass();
}

MoreViewController::~MoreViewController() {
  log("moreview   dealloc");
  // Torn down while still up (the application closing): no session may report here afterwards.
  leave();
  // A double tap may have left a delayed fullView waiting under this owner, and it must not run on
  // a destroyed screen.
  orvella::MainLoop::main().cancelAfter(this);
  orvella::NotificationCenter::shared().removeObserver(this);
  // The list is shared and may outlive this screen, so its plain pointers back to it are cleared
  // here.
  if (cameraList) {
    cameraList->setDataSource(nullptr);
    cameraList->setTableDelegate(nullptr);
  }
}

// The strings are the names by which a layout's views reach these fields. viewDidLoad uses the
// list, the bar, the slide button and the pane views without a null check, so a layout for this
// screen has to supply them.
orvella::OutletTable MoreViewController::outlets() {
  return {orvella::outlet("cameraList", cameraList),
          orvella::outlet("navigationBar", navigationBar),
          orvella::outlet("firstImgView", firstImgView),
          orvella::outlet("secondImgView", secondImgView),
          orvella::outlet("thirdImgView", thirdImgView),
          orvella::outlet("fourImgView", fourImgView),
          orvella::outlet("processView1", processView1),
          orvella::outlet("processView2", processView2),
          orvella::outlet("processView3", processView3),
          orvella::outlet("processView4", processView4),
          orvella::outlet("firstLabel", firstLabel),
          orvella::outlet("secondLabel", secondLabel),
          orvella::outlet("thirdLabel", thirdLabel),
          orvella::outlet("fourLabel", fourLabel),
          orvella::outlet("btnPush", btnPush)};
}

// Gathers the three views of one pane so that the rest of the code can loop over indexes. The
// pointers are borrowed from the outlets and meant for immediate use. Index 3 is served by the
// default branch, as any index outside 0 to 2 would be.
MoreViewController::Pane MoreViewController::pane(int i) const {
  switch (i) {
    case 0:
      return {firstImgView.get(), processView1.get(), firstLabel.get()};
    case 1:
      return {secondImgView.get(), processView2.get(), secondLabel.get()};
    case 2:
      return {thirdImgView.get(), processView3.get(), thirdLabel.get()};
    default:
      return {fourImgView.get(), processView4.get(), fourLabel.get()};
  }
}

// ---- Load and layout ----

void MoreViewController::viewDidLoad() {
  isMoreViewOver = false;
  isShowTableView = true;
  // Read before initTopBar and the first cells, which take sizes from it. The code treats these
  // bounds as upright: height is the long side and becomes the width of the turned screen.
  mainScreen = orvella::Application::shared().screenBounds();
  log("mainscreen.width=%f  mainscreen.height=%f", mainScreen.width(), mainScreen.height());
  cameraList->setDataSource(this);
  cameraList->setTableDelegate(this);
  cameraList->registerLayout("morelistcell", "CameraListCell");
  isFullScreen = false;
  isFirstLoad = true;

  // The pane index is captured by value in the gestures and hand-overs set up here, so each of
  // them stays bound to its own pane whichever camera that pane shows later.
  initPanes();
  for (int i = 0; i < kPanes; ++i)
    m_paneHandOver[i].attach(
        *this, FrameHandOver::Form::Image,
        [this, i](const FramePicture& picture) { return updateImg(i, picture); });
  btnPush->addAction(orvella::ControlEvent::TouchUpInside,
                     [this](orvella::Control&) { btnPushAndPull(); });
  styleBar();
  cameraList->setSeparatorStyle(orvella::SeparatorStyle::None);

  // Sessions started from now on report here; running ones keep reporting to the camera list.
  if (pPPPPChannelMgt) pPPPPChannelMgt->pCameraViewController = this;
  initTopBar();
  InitAudioSession();
  auto background = std::make_shared<orvella::ImageView>();
  background->setImageNamed("background.png");
  cameraList->setBackgroundView(background);
  cameraList->reloadData();
}

// Gives the four panes their empty look and their gestures. Name and spinner start hidden;
// StartPlayView reveals them when a camera is assigned.
void MoreViewController::initPanes() {
  for (int i = 0; i < kPanes; ++i) {
    const Pane p = pane(i);
    p.imgView->setImageNamed(kEmptyPane);
    p.imgView->setTag(i + 1);
    p.imgView->setUserInteractionEnabled(true);
    p.imgView->setBorder(1, Color::black());
    auto longPress = std::make_shared<orvella::LongPressGestureRecognizer>(
        [this, i](orvella::GestureRecognizer& g) {
          // A long press reports several states as it goes on. Acting on Began alone empties the
          // pane once, while the finger is still down.
          if (g.state() == orvella::GestureRecognizer::State::Began) ImageViewLongPressed(i);
        });
    auto doubleTap = std::make_shared<orvella::TapGestureRecognizer>(
        [this, i](orvella::GestureRecognizer&) { ImageViewDoubleTapped(i); });
    doubleTap->setNumberOfTapsRequired(2);
    p.imgView->addGestureRecognizer(longPress);
    p.imgView->addGestureRecognizer(doubleTap);
    // Name and spinner sit over the pane: touches go through them to its gestures.
    p.label->setUserInteractionEnabled(false);
    p.label->setHidden(true);
    // White over bright video could not be read without a dark strip behind it.
    p.label->setBackgroundColor(Color{0, 0, 0, 0.45});
    p.processView->setUserInteractionEnabled(false);
    // The spinner is kept turning all the time and only setHidden decides whether it is seen, so
    // StartPlayView can show it without starting it.
    p.processView->setHidesWhenStopped(false);
    p.processView->startAnimating();
    p.processView->setHidden(true);
    p.processView->setBackgroundColor(Color{0.1, 0.1, 0.1, 0.5});
    p.processView->setCornerRadius(3);
  }
}

void MoreViewController::styleBar() {
  ScreenChrome::styleBar(*navigationBar);
  auto item = std::make_shared<orvella::NavigationItem>();
  item->setTitleView(ScreenChrome::titleLabel(localized("IPCamera")));
  item->setRightItem(std::make_shared<orvella::BarButtonItem>(ScreenChrome::barButton(
      50, "done_normal.png", "done_pressed.png", localized("Edit"), [this] { btnEdit(); })));
  navigationBar->setItems({item});
}

// Builds the bar with the title and exit button in code. layOut gives it the same rectangle as
// navigationBar, and being added later it lies over that one. Widths come from the screen's height
// because the view is turned.
void MoreViewController::initTopBar() {
  topBar = std::make_shared<orvella::ImageView>(Rect(0, 0, mainScreen.height(), kTopBarHeight));
  topBar->setImageNamed("top_bg_blue.png");
  topBar->setUserInteractionEnabled(true);
  auto title = std::make_shared<orvella::Label>(Rect(30, 0, 150, kTopBarHeight));
  title->setFont(orvella::Font::boldSystem(18));
  title->setTextColor(Color::white());
  title->setAlignment(orvella::TextAlignment::Left);
  title->setText(localized("fourviews"));
  topBar->addSubview(title);
  btnExit = std::make_shared<orvella::Button>(orvella::ButtonType::Custom,
                                              Rect(mainScreen.height() - 40, 0, 40, 30));
  btnExit->setImage("exitbutton.png");
  btnExit->setBackgroundImage("dialogbtnselect.png", orvella::ControlState::Selected);
  btnExit->addAction(orvella::ControlEvent::TouchUpInside,
                     [this](orvella::Control&) { btnEdit(); });
  topBar->addSubview(btnExit);
  view()->addSubview(topBar);
}

void MoreViewController::changeFrame() {
  // Turned a quarter to landscape over the whole screen, as the live view is.
  const double L = mainScreen.height(), S = mainScreen.width();
  // The unturned frame shares its centre with the upright screen, so a quarter turn about that
  // centre covers it exactly. On a 320 by 480 screen L is 480 and S is 320, which gives a frame at
  // (-80, 80) sized 480 by 320, centred on (160, 240).
  view()->setFrame(Rect((S - L) / 2, (L - S) / 2, L, S));
  view()->setTransform({90, 1});
  layOut(isShowTableView);
}

// Places everything from the list state alone, so it serves both the first layout and the slide
// animation. With L 480 and S 320, a shown list gives w = (480 - 200) / 2 = 140 and h = (320 - 30)
// / 2 = 145. With the list out, grow adds 100, so w is 240 and two panes fill the 480.
void MoreViewController::layOut(bool tableShown) {
  const double L = mainScreen.height(), S = mainScreen.width();
  const double grow = tableShown ? 0 : kTableWidth / 2;
  const double w = (L - kTableWidth) / 2 + grow, h = (S - kTopBarHeight) / 2;
  // The extra point makes neighbouring panes overlap by one, so their one-point black borders fall
  // on each other instead of drawing a double line in the middle of the grid.
  const Rect panes[kPanes] = {
      Rect(0, kTopBarHeight, w + 1, h + 1), Rect(w, kTopBarHeight, w, h + 1),
      Rect(0, kTopBarHeight + h, w + 1, h), Rect(w, kTopBarHeight + h, w, h)};
  for (int i = 0; i < kPanes; ++i) {
    const Pane p = pane(i);
    p.imgView->setFrame(panes[i]);
    Rect label = p.label->frame();
    // The name keeps the height the layout gave it and spans the pane with a margin of 10 on
    // either side.
    p.label->setFrame(
        Rect(panes[i].x() + 10, panes[i].y() + 10, panes[i].width() - 20, label.height()));
    p.processView->setCenter(panes[i].center());
  }
  // A list slid out is parked just beyond the right edge at L, not hidden. The button keeps to its
  // left edge: with L 480 it sits at x 240 while the list is shown and at 440 when it is out.
  const double tableX = tableShown ? L - kTableWidth : L;
  cameraList->setFrame(Rect(tableX, kTopBarHeight, kTableWidth, S - kTopBarHeight));
  btnPush->setFrame(
      Rect(tableX - kPushWidth, kTopBarHeight + h - kPushHeight / 2, kPushWidth, kPushHeight));
  btnPush->setBackgroundImage(tableShown ? "push.png" : "pull.png");
  navigationBar->setFrame(Rect(0, 0, L, kTopBarHeight));
  topBar->setFrame(Rect(0, 0, L, kTopBarHeight));
  btnExit->setFrame(Rect(L - 40, 0, 40, 30));
  // Above the panes, so that it stays in reach wherever the list is.
  view()->bringSubviewToFront(btnPush.get());
}

void MoreViewController::btnPushAndPull() {
  log("MoreViewController.....btnPushAndPull()");
  // The state is flipped before the animation begins, so a changeFrame that comes later lays the
  // screen out for the new state.
  isShowTableView = !isShowTableView;
  const int moreW = static_cast<int>(isShowTableView ? -kTableWidth : kTableWidth);
  if (isShowTableView)
    log("push....moreW=%d", moreW);
  else
    log("pull....moreW=%d", moreW);
  const bool shown = isShowTableView;
  orvella::View::animate(kSlideSeconds, [this, shown] { layOut(shown); });
}

// ---- Appearance ----

void MoreViewController::viewWillAppear(bool /*animated*/) {
  orvella::Application::shared().setStatusBarHidden(true);
  isFirstLoad = false;
  // True here on the way back from the full view, for which the double tap had stopped the
  // streams. The pane IDs were kept, so the same cameras start again. Clearing the flag at this
  // point also keeps viewDidAppear from starting them a second time.
  if (isFullScreen) {
    isFullScreen = false;
    isViewDisappear = false;
    restartPanes();
  }
  // Paired with the removal in viewDidDisappear, so the screen listens only between appearing and
  // disappearing, and returning from the full view does not add a second observer.
  orvella::NotificationCenter::shared().addObserver(
      this, orvella::kApplicationDidEnterBackgroundNotification,
      [this](const orvella::Notification&) { EnterBackground(); });
}

void MoreViewController::viewDidAppear(bool /*animated*/) {
  log("viewDidAppear..88");
  if (isFullScreen) {
    isFullScreen = false;
    restartPanes();
  }
  changeFrame();
}

void MoreViewController::viewDidDisappear(bool /*animated*/) {
  log("viewDidDisappear..88");
  orvella::NotificationCenter::shared().removeObserver(
      this, orvella::kApplicationDidEnterBackgroundNotification);
}

void MoreViewController::EnterBackground() {
  // From here on updateImg turns pictures down. The flag is atomic and leaves the streams
  // themselves running.
  isViewDisappear = true;
  log("MoreViewController....EnterBackground");
}

// ---- Table ----

CameraEntryPtr MoreViewController::entryAt(int row) const {
  return cameraListMgt ? cameraListMgt->GetCameraAtIndex(row) : nullptr;
}

int MoreViewController::numberOfRows(TableView&, int) {
  return cameraListMgt ? cameraListMgt->GetCount() : 0;
}

double MoreViewController::heightForRow(TableView&, IndexPath) { return kRowHeight; }

orvella::TableViewCellPtr MoreViewController::cellForRow(TableView& table, IndexPath at) {
  auto cell = std::dynamic_pointer_cast<morelistcell>(table.dequeueReusableCell("CameraListCell"));
  // A cell of another kind, or none, is answered with a plain empty one, so the table still gets a
  // cell for the row.
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setAccessoryType(orvella::CellAccessory::DetailDisclosureButton);
  CameraEntryPtr entry = entryAt(at.row);
  // The store may no longer have this row by the time the table asks; the cell is then returned
  // without camera details.
  if (!entry) return cell;
  cell->showCamera(*entry, true);
  cell->setBackgroundView(ScreenChrome::cellLine(cell->frame(), mainScreen.height()));
  return cell;
}

// What a tap does depends on the camera's state. An on-line camera goes into a pane. With an
// invalid ID nothing is tried. In any other state the tap only starts the session, so a further
// tap is needed to fill a pane once the camera is on line.
void MoreViewController::didSelectRow(TableView& table, IndexPath at) {
  table.deselectRow(at, true);
  CameraEntryPtr entry = entryAt(at.row);
  if (!entry) return;
  switch (entry->ppppstatus) {
    case PPPP_STATUS_INVALID_ID:
      return;
    case PPPP_STATUS_ON_LINE:
      StartPlayView(at.row);
      return;
    default:
      if (pPPPPChannelMgt)
        pPPPPChannelMgt->Start(entry->did.c_str(), entry->user.c_str(), entry->pwd.c_str());
  }
}

void MoreViewController::accessoryButtonTapped(TableView&, IndexPath at) {
  CameraEntryPtr entry = entryAt(at.row);
  if (!entry) return;
  // Tested before the general off-line case, because a refused password is also a status other
  // than on line and would otherwise get the less helpful message.
  if (entry->ppppstatus == PPPP_STATUS_INVALID_USER_PWD) {
    toast("PPPPStatusInvalidUserPwd");
  } else if (entry->ppppstatus != PPPP_STATUS_ON_LINE) {
    // authority is optional: a camera whose rights are not known yet is treated like one without
    // administrator rights.
    toast("CameraIsNotOnline");
  } else if (!entry->authority.value_or(false)) {
    toast("noadmin");
  } else {
    auto settings = std::make_shared<SettingViewController>();
    settings->setM_pPPPPChannelMgt(pPPPPChannelMgt);
    settings->setM_strDID(entry->did);
    settings->setMName(entry->name);
    settings->setIsP2P(true);
    // The menu pushes its screens and pops itself: it is shown on a stack of its own.
    presentViewController(ModalStackBottom::stackFor(std::move(settings)), true);
  }
}

void MoreViewController::toast(const char* key) {
  CustomToast::showWithText(localized(key), view(), true);
}

// ---- Panes ----

void MoreViewController::setPaneID(int pane, const std::string& did) {
  {
    // ID and hand-over change under one lock. Session threads compare the ID and deliver the frame
    // under that same lock, so a frame of the previous camera cannot slip in between the new ID
    // and the clearing.
    std::lock_guard g(m_imgLock);
    m_paneID[pane] = did;
    m_paneHandOver[pane].clear();
  }
  // An emptied pane also lets go of the frame counts of the session it showed.
  if (did.empty()) m_paneHandOver[pane].countInto(nullptr, did);
}

void MoreViewController::StartPlayView(int row) {
  CameraEntryPtr entry = entryAt(row);
  if (!entry) return;
  int empty = -1;
  // Running downwards leaves the lowest empty index in the variable: with panes 1 and 3 empty it
  // becomes 3, then 1. The IDs are read without the lock because only the main thread writes them.
  for (int i = kPanes - 1; i >= 0; --i)
    if (m_paneID[i].empty()) empty = i;
  // Checked before the search for duplicates, so with four panes taken even a camera already on
  // show gets the message that the grid is full.
  if (empty < 0) {
    toast("moreviewall");
    return;
  }
  for (const std::string& id : m_paneID) {
    if (id == entry->did) {
      toast("moreviewadded");
      return;
    }
  }
  // The ID has to be in place before the stream starts. Frames are matched against it, and
  // startPaneStream looks for it to connect the pane to the session's counts.
  setPaneID(empty, entry->did);
  const Pane p = pane(empty);
  p.label->setText(entry->name);
  p.label->setHidden(false);
  startPaneStream(entry->did);
  p.processView->setHidden(false);
}

// Starts one camera's stream with this screen as its receiver, both for a newly filled pane and
// for the restart after the full view. The small resolution is requested before the stream is
// started.
void MoreViewController::startPaneStream(const std::string& did) {
  if (!pPPPPChannelMgt) return;
  pPPPPChannelMgt->CameraControl(did.c_str(), kSmallResolutionParam, kSmallResolution);
  pPPPPChannelMgt->StartPPPPLivestream(did.c_str(), kLiveStreamId, this);
  // A session started again since has counts of its own.
  const std::shared_ptr<FrameCounts> counts = pPPPPChannelMgt->LiveFrameCounts(did.c_str());
  for (int i = 0; i < kPanes; ++i)
    if (m_paneID[i] == did) m_paneHandOver[i].countInto(counts, did);
}

void MoreViewController::restartPanes() {
  for (const std::string& id : m_paneID)
    if (!id.empty()) startPaneStream(id);
}

// Clears the ID first, so that further frames of the camera no longer match the pane, then
// restores the empty picture. It does not stop the stream; callers do that with an ID they hold
// themselves.
void MoreViewController::emptyPane(int i) {
  setPaneID(i, "");
  const Pane p = pane(i);
  p.imgView->setImageNamed(kEmptyPane);
  p.label->setHidden(true);
  p.processView->setHidden(true);
}

void MoreViewController::ImageViewLongPressed(int i) {
  // A copy, because emptyPane clears the stored ID and StopPPPPLivestream still needs it
  // afterwards.
  const std::string did = m_paneID[i];
  emptyPane(i);
  if (!did.empty() && pPPPPChannelMgt) pPPPPChannelMgt->StopPPPPLivestream(did.c_str());
}

void MoreViewController::ImageViewDoubleTapped(int i) {
  log("ImageViewDoubleTapped");
  if (isFullScreen) {
    log("fullscreen");
    return;
  }
  // Set at once so that further double taps during the delay are ignored. An empty pane takes it
  // back below; otherwise it stays set until the screen appears again.
  isFullScreen = true;
  const std::string did = m_paneID[i];
  if (did.empty()) {
    isFullScreen = false;
    return;
  }
  const Pane p = pane(i);
  p.processView->setHidden(false);
  p.processView->startAnimating();
  for (const std::string& id : m_paneID)
    if (!id.empty() && pPPPPChannelMgt) pPPPPChannelMgt->StopPPPPLivestream(id.c_str());
  // The ID is captured by value, so the camera that was tapped opens even if its pane is emptied
  // during the wait. Registering under this owner lets btnEdit and the destructor cancel the call.
  orvella::MainLoop::main().after(kFullViewDelay, this, [this, did] { fullView(did); });
}

void MoreViewController::fullView(const std::string& did) {
  // Slides the list back in first, so the grid is in its list-shown layout when the user returns.
  if (!isShowTableView) btnPushAndPull();
  std::string name;
  const int count = cameraListMgt ? cameraListMgt->GetCount() : 0;
  // The full view needs the camera's name and the pane holds only its ID, so the store is
  // searched, ignoring case. The name stays empty if the camera has been removed from the store.
  for (int i = 0; i < count; ++i) {
    CameraEntryPtr entry = cameraListMgt->GetCameraAtIndex(i);
    if (entry && orvella::equalsIgnoringCase(entry->did, did)) {
      name = entry->name;
      break;
    }
  }
  for (int i = 0; i < kPanes; ++i) pane(i).processView->setHidden(true);
  btnPush->setBackgroundImage("push.png");
  auto play = makePlayViewController(OrvellaAppDelegate::isiPhone() ? "PlayView" : "PlayView_Ipad");
  play->setM_pPPPPChannelMgt(pPPPPChannelMgt);
  play->setM_pPicPathMgt(m_pPicPathMgt);
  play->setM_pRecPathMgt(m_pRecPathMgt);
  play->setPicNotifyDelegate(picViewController.get());
  play->setRecNotifyDelegate(recViewController.get());
  play->setStrDID(did);
  play->setCameraName(name);
  play->setM_nP2PMode(PPPP_MODE_P2P);
  play->setIsMoreView(true);
  play->setIsP2P(true);
  // Lets the full view hand its last picture back through playViewExitResultImg, where it becomes
  // the camera's thumbnail.
  play->setPlayViewResultDelegate(this);
  presentViewController(std::move(play), true);
}

void MoreViewController::playViewExitResultImg(orvella::ImagePtr img, const std::string& did) {
  if (!cameraListMgt) return;
  // The work goes through the thumbnail worker, and the list is reloaded from its completion
  // callback so that the row can show the new picture.
  CameraViewController::keepThumbnailLater(m_thumbnailWorker, *cameraListMgt, did, std::move(img),
                                           true, [this] { cameraList->reloadData(); });
}

// ---- Frames (session threads) ----

void MoreViewController::YUVNotify(const uint8_t* yuv, int length, int width, int height,
                                   unsigned timestamp, const char* did) {
  // The closing flag is tested before the lock is taken, so late frames are dropped early once
  // leave has begun. A frame whose ID is in no pane is ignored.
  if (isMoreViewOver || !did) return;
  std::lock_guard g(m_imgLock);
  for (int i = 0; i < kPanes; ++i)
    if (m_paneID[i] == did) m_paneHandOver[i].takeYUV(yuv, length, width, height, timestamp);
}

void MoreViewController::ImageNotify(orvella::ImagePtr image, unsigned timestamp, const char* did) {
  if (isMoreViewOver || !did) return;
  // Same matching as in YUVNotify, for cameras whose frames arrive as finished pictures.
  std::lock_guard g(m_imgLock);
  for (int i = 0; i < kPanes; ++i)
    if (m_paneID[i] == did) m_paneHandOver[i].takeImage(image, timestamp);
}

bool MoreViewController::updateImg(int i, const FramePicture& picture) {
  // False tells the hand-over that the picture was not shown.
  if (isViewDisappear) return false;
  log("updateImg...did=%s", m_paneID[i].c_str());
  const Pane p = pane(i);
  p.imgView->setImage(picture.image);
  // The spinner shown when the camera was assigned goes away with its first picture; later
  // pictures find it hidden already.
  p.processView->setHidden(true);
  return true;
}

void MoreViewController::ParamNotify(int type, const void* /*params*/) {
  log("paramType=%d", type);
}

// ---- Sessions (session threads) ----

void MoreViewController::PPPPStatus(const char* did, int statusType, int status) {
  if (isMoreViewOver || !did || !cameraListMgt) return;
  // Copied because the posted calls run later on the main thread, when the session's own string
  // may be gone.
  const std::string strDID = did;
  if (statusType == MSG_NOTIFY_TYPE_PPPP_STATUS) {
    // A negative result from the store skips both the notification and the list reload. The pane
    // and session handling below takes place regardless.
    if (cameraListMgt->UpdatePPPPStatus(strDID, status) >= 0) {
      if (status != PPPP_STATUS_ON_LINE)
        Hop::post(*this, [](MoreViewController& self) { self.notifyCameraStatusChange(); });
      Hop::post(*this, [](MoreViewController& self) { self.cameraList->reloadData(); });
    }
    if (CameraStatus::stopsSession(status))
      Hop::post(*this, [strDID](MoreViewController& self) { self.StopPPPPByDID(strDID); });
    // Posted for every status; statusDisconnect itself lets the on-line one pass.
    Hop::post(*this, [strDID, status](MoreViewController& self) {
      self.statusDisconnect(strDID, status);
    });
    if (RecordNotifyEventDelegate) RecordNotifyEventDelegate->NotifyReloadData();
  } else if (statusType == MSG_NOTIFY_TYPE_PPPP_MODE) {
    cameraListMgt->UpdatePPPPMode(strDID, status);
  }
}

void MoreViewController::notifyCameraStatusChange() {
  orvella::NotificationCenter::shared().post(kStatusChange);
}

// Reached through a post from PPPPStatus, so the session is stopped from the main thread and not
// from inside its own callback.
void MoreViewController::StopPPPPByDID(const std::string& did) {
  if (pPPPPChannelMgt) pPPPPChannelMgt->Stop(did.c_str());
}

// Any status but on line empties the camera's pane, including those of a session that is still
// connecting. The stop comes once after the loop, and only if a pane matched, so a camera that is
// merely in the list is left alone.
void MoreViewController::statusDisconnect(const std::string& did, int status) {
  if (status == PPPP_STATUS_ON_LINE) return;
  bool shown = false;
  for (int i = 0; i < kPanes; ++i) {
    if (!orvella::equalsIgnoringCase(m_paneID[i], did)) continue;
    shown = true;
    emptyPane(i);
  }
  // Its stream goes too: frames of a camera in no pane are of no use, and the session must not
  // keep this view as its frame receiver once the pane is gone.
  if (shown && pPPPPChannelMgt) pPPPPChannelMgt->StopPPPPLivestream(did.c_str());
}

void MoreViewController::SnapshotNotify(const char* did, const uint8_t* jpeg, int length) {
  // Data shorter than the minimum is dropped before any attempt to make a picture of it.
  if (isMoreViewOver || !did || !jpeg || length < CameraViewController::kSnapshotMinLength ||
      !cameraListMgt)
    return;
  // Runs on the session thread; only the reload is posted, and only when the thumbnail was kept.
  if (CameraViewController::keepThumbnail(*cameraListMgt, did,
                                          CameraViewController::snapshotPicture(jpeg, length)))
    Hop::post(*this, [](MoreViewController& self) { self.cameraList->reloadData(); });
}

// ---- Closing ----

void MoreViewController::leave() {
  // The exchange lets exactly one call through, so the destructor does nothing more after btnEdit.
  // It also sets the flag that the session callbacks test, before any stream is stopped.
  if (isMoreViewOver.exchange(true)) return;
  // The delegate is told before the streams are stopped, so it can take the session reports back
  // first.
  if (moreViewExitDelegate) moreViewExitDelegate->moreViewExit();
  for (int i = 0; i < kPanes; ++i) {
    const std::string did = m_paneID[i];
    if (did.empty()) continue;
    if (pPPPPChannelMgt) pPPPPChannelMgt->StopPPPPLivestream(did.c_str());
    // setPaneID and not emptyPane: this may run from the destructor, and no view is touched.
    setPaneID(i, "");
  }
}

void MoreViewController::btnEdit() {
  const auto keep = Hop::keep(*this);  // dismissing releases this screen
  leave();
  orvella::Application::shared().setStatusBarHidden(false);
  // Drops a full view still waiting from a double tap. Leaving one second after the tap, for
  // instance, means the call due at three seconds never comes.
  orvella::MainLoop::main().cancelAfter(this);
  dismissViewController(true);
}
