// The picture viewer opened from the grid over real snapshot files: page titles, scrolling, edit
// mode with two pictures a page, selecting by tapping, deleting through the alert (files, index
// and the grid's shared list), saving to the photo album, and Back through the whole chain.
#include <SDL.h>

#include <filesystem>

#include "browser/DunmoToast.h"
#include "browser/ShowImageViewController.h"
#include "platform/foundation/PhotoAlbum.h"
#include "platform/shell/Shell.h"
#include "tests/browser/SnapshotFixture.h"
#include "tests/platform/XDisplay.h"

namespace {

using namespace snapshots_test;

// Adds to the snapshot fixture what the viewer tests share. openViewer comes first in a test; the
// other helpers reach the viewer through the navigation controller and need it on top.
class PictureViewerTest : public SnapshotFixture {
 protected:
  // A camera with count pictures on one date, its grid open and the viewer opened at index.
  void openViewer(int count, int index) {
    // The order counts: the stores must exist before the camera and pictures are added, and the
    // pictures must be indexed before show() builds the rows that lead to the grid.
    makeStores();
    ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
    // The index is the single last digit of the minutes, so count may be 10 at the most: index 9
    // gives 09:09:00, but 10 would give 09:010:00. names[i] keeps the file name of picture i for
    // the checks after a deletion.
    for (int i = 0; i < count; ++i)
      names.push_back(addPicture(didOf(0), kDay1, "09:0" + std::to_string(i) + ":00", i));
    show();
    openGrid(0, 0);
    ui.tap(tile(index));
    ui.pump();
    ASSERT_NE(viewer(), nullptr);
  }
  // Looked up afresh on each call instead of being stored, so it turns null once Back has left the
  // viewer.
  ShowImageViewController* viewer() {
    return dynamic_cast<ShowImageViewController*>(nav->topViewController());
  }
  // A single tap on picture i's page, once the double-tap time has passed.
  void tapPicture(int i) {
    // A picture has a view only while its page is loaded. Scroll to its page before tapping one
    // that lies further away.
    ASSERT_NE(viewer()->pictureView(i), nullptr) << i;
    ui.tap(viewer()->pictureView(i)->pictureView());
    ui.advance(0.4);
  }
  void enterEditMode() {
    ui.tap(viewer()->toolBar->btnEdit.get());
    ui.pump();
  }
  double pageWidth() { return viewer()->scrollView->bounds().width(); }
  // Takes a page, not a picture. In edit mode a page holds two pictures, so page 1 shows pictures
  // 2 and 3; outside it page 1 is picture 1.
  void scrollToPage(int page) {
    viewer()->scrollView->setContentOffset({pageWidth() * page, 0});
    ui.pump();
  }
  std::vector<std::string> names;
};

TEST_F(PictureViewerTest, TitleCountsFromTheOpenedPictureAndFollowsScrolling) {
  openViewer(5, 4);
  // The title counts from 1, so opening index 4 of five pictures reads 5 of 5.
  EXPECT_EQ(viewer()->titleText(), "5 of 5");
  EXPECT_NE(viewer()->pictureView(4), nullptr);
  ASSERT_NE(viewer()->pictureView(4)->pictureView()->image(), nullptr);
  EXPECT_EQ(viewer()->pictureView(4)->pictureView()->image()->width(), 160);  // the full picture
  picture("snapshot-viewer");

  // Jumps over four pages at once, which puts picture 4 outside the pages kept around the current
  // one.
  scrollToPage(0);
  EXPECT_EQ(viewer()->titleText(), "1 of 5");
  // Outside edit mode only the pages around the current one keep their pictures.
  EXPECT_EQ(viewer()->pictureView(4), nullptr);
  scrollToPage(1);
  EXPECT_EQ(viewer()->titleText(), "2 of 5");
}

TEST_F(PictureViewerTest, TapShowsThePictureAloneAndTheScreensBelowKeepTheirBars) {
  openViewer(2, 0);
  auto& app = orvella::Application::shared();
  ASSERT_FALSE(app.isStatusBarHidden());
  tapPicture(0);
  // The viewer has a bar of its own. The navigation controller's bar is hidden before, during and
  // after, which is why it is checked again at each step.
  EXPECT_TRUE(viewer()->navigationBar->isHidden());
  EXPECT_TRUE(app.isStatusBarHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  picture("snapshot-viewer-full-screen");
  tapPicture(0);
  EXPECT_FALSE(viewer()->navigationBar->isHidden());
  EXPECT_FALSE(app.isStatusBarHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());

  // The grid and the date list keep their own bars.
  press(*viewer()->navigationBar, false);
  ASSERT_NE(grid(), nullptr);
  EXPECT_FALSE(app.isStatusBarHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_FALSE(grid()->navigationBar->isHidden());
  press(*grid()->navigationBar, false);
  ASSERT_NE(dates(), nullptr);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  picture("snapshot-dates-after-viewer");
}

TEST_F(PictureViewerTest, EditModeShowsTwoPicturesAPageAndReturnsToThePageSecondPicture) {
  openViewer(6, 4);
  enterEditMode();
  ASSERT_TRUE(viewer()->isEditMode());
  // Picture 4 is on edit page 4 / 2 = 2, so the content is scrolled by two page widths, while the
  // index still names the picture.
  EXPECT_DOUBLE_EQ(viewer()->scrollView->contentOffset().x, 2 * pageWidth());
  EXPECT_EQ(viewer()->index(), 4);
  EXPECT_NE(viewer()->pictureView(4), nullptr);
  EXPECT_NE(viewer()->pictureView(5), nullptr);
  EXPECT_TRUE(viewer()->toolBar->btnSelectAll->isHidden());
  EXPECT_FALSE(viewer()->toolBar->btnDelete->isHidden());

  tapPicture(5);
  EXPECT_TRUE(viewer()->isSelected(5));
  // The mark of a selected picture is a subview with the tag 999.
  EXPECT_NE(viewer()->pictureView(5)->viewWithTag(999), nullptr);
  picture("snapshot-viewer-edit");
  tapPicture(5);
  EXPECT_FALSE(viewer()->isSelected(5));

  // Back leaves edit mode first, at the page's second picture.
  press(*viewer()->navigationBar, false);
  ASSERT_NE(viewer(), nullptr);
  EXPECT_FALSE(viewer()->isEditMode());
  EXPECT_FALSE(viewer()->toolBar->isEdit());
  EXPECT_EQ(viewer()->titleText(), "6 of 6");
  EXPECT_DOUBLE_EQ(viewer()->scrollView->contentOffset().x, 5 * pageWidth());
}

TEST_F(PictureViewerTest, WithAnOddCountTheLastEditPageHoldsOnePicture) {
  openViewer(5, 4);
  enterEditMode();
  EXPECT_EQ(viewer()->titleText(), "5 of 5");
  // Five pictures make the pages 0-1, 2-3 and 4 alone. The last one must not ask for a picture 5,
  // which does not exist.
  EXPECT_NE(viewer()->pictureView(4), nullptr);
  EXPECT_EQ(viewer()->pictureView(5), nullptr);
}

TEST_F(PictureViewerTest, DeletingTheOnlyPictureEmptiesEveryLevelAndBackReturnsToTheTab) {
  openViewer(1, 0);
  enterEditMode();
  tapPicture(0);
  ui.tap(viewer()->toolBar->btnDelete.get());
  ui.pump();
  // Deleting waits for an answer: the button only raises the alert, and its button 1 confirms.
  ASSERT_EQ(ui.alert(), viewer()->alertDelete.get());
  ui.tapAlertButton(1);
  ui.pump();
  // An empty list has a title of its own instead of the usual index plus one, which would read 1
  // of 0.
  EXPECT_EQ(viewer()->titleText(), "0 of 0");
  EXPECT_FALSE(std::filesystem::exists(fileOf(didOf(0), names[0])));
  EXPECT_EQ(pictures->GetTotalNumByID(didOf(0)), 0);

  press(*viewer()->navigationBar, false);  // leaves edit mode
  ASSERT_NE(viewer(), nullptr);
  // It takes two presses, since the first one only ended edit mode.
  press(*viewer()->navigationBar, false);  // back to the grid, which is empty
  ASSERT_NE(grid(), nullptr);
  EXPECT_TRUE(grid()->pictures()->empty());
  EXPECT_EQ(grid()->m_tableView->numberOfRows(0), 0);
  // With no picture left on the date, Back from the grid passes over the date list and lands on
  // the tab.
  press(*grid()->navigationBar, false);
  EXPECT_EQ(nav->topViewController(), tabs.get());
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Cam 0(0)");
}

TEST_F(PictureViewerTest, DeletingSomePicturesKeepsTheRestInTheGridsList) {
  openViewer(4, 0);
  enterEditMode();
  tapPicture(0);
  // Picture 3 is on the second edit page. Picture 0 stays selected while its page is out of sight,
  // so one deletion covers both pages.
  scrollToPage(1);
  tapPicture(3);
  ui.tap(viewer()->toolBar->btnDelete.get());
  ui.tapAlertButton(1);
  ui.pump();
  ASSERT_NE(viewer(), nullptr);
  EXPECT_EQ(viewer()->titleText(), "2 of 2");
  for (int i : {0, 3}) EXPECT_FALSE(std::filesystem::exists(fileOf(didOf(0), names[i])));
  for (int i : {1, 2}) EXPECT_TRUE(std::filesystem::exists(fileOf(didOf(0), names[i])));
  EXPECT_EQ(pictures->GetTotalNumByIDAndDate(didOf(0), kDay1), 2);
  // The viewer is on top of the stack, so the grid is the entry just below it; the grid() helper
  // is of no use while it is covered.
  auto* gridScreen = dynamic_cast<PictureListViewController*>(
      nav->viewControllers()[nav->viewControllers().size() - 2].get());
  ASSERT_NE(gridScreen, nullptr);
  // The grid reads the same list as the viewer, so it has lost the two pictures without a reload,
  // and pictures 1 and 2 have moved up to places 0 and 1 in their old order.
  ASSERT_EQ(gridScreen->pictures()->size(), 2u);
  EXPECT_EQ((*gridScreen->pictures())[0]->path(), names[1]);
  EXPECT_EQ((*gridScreen->pictures())[1]->path(), names[2]);
}

TEST_F(PictureViewerTest, SavingTwoSelectedPicturesShowsOneToastAndFillsTheAlbum) {
  openViewer(3, 0);
  enterEditMode();
  tapPicture(0);
  tapPicture(1);
  ui.tap(viewer()->toolBar->btnAlbum.get());
  ASSERT_EQ(ui.alert(), viewer()->alertAlbum.get());
  ui.tapAlertButton(1);
  ui.pump();
  // Two files are saved in one go; counting the toasts shows that there is one for the whole
  // action and not one for each picture.
  int toasts = 0;
  for (const auto& view : viewer()->view()->subviews()) {
    if (auto* toast = dynamic_cast<DunmoToast*>(view.get())) {
      ++toasts;
      EXPECT_EQ(toast->messageLabel()->text(), localized("SavePictureSuccess"));
    }
  }
  EXPECT_EQ(toasts, 1);
  size_t saved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(orvella::photoAlbumPath())) {
    ++saved;
    // Each saved file must decode as an image, so an empty or cut-off copy would not pass. The
    // total is exact as well, which needs an album that was empty before.
    EXPECT_NE(orvella::Image::fromFile(entry.path().string()), nullptr);
  }
  EXPECT_EQ(saved, 2u);
  EXPECT_TRUE(viewer()->isSelected(0) && viewer()->isSelected(1));  // flags stay
  // Moves past the time the toast stays up, after which it must have left the view, not merely be
  // invisible.
  ui.advance(2.1);
  for (const auto& view : viewer()->view()->subviews())
    EXPECT_EQ(dynamic_cast<DunmoToast*>(view.get()), nullptr);
}

// The desktop window's mouse zooms the picture: the wheel and a Ctrl-drag become a pinch.
TEST_F(PictureViewerTest, WheelAndCtrlDragInTheWindowZoomThePicture) {
  orvella::PrivateDisplay display;
  std::string error;
  // Needs a display to open a real window on; a machine that can't provide one skips the test
  // instead of failing it.
  if (!display.start(error)) GTEST_SKIP() << error;
  openViewer(2, 0);
  orvella::Shell shell(orvella::ShellOptions{});
  ASSERT_TRUE(shell.open(ui.window()));
  DunmoZoomImageView* page = viewer()->pictureView(0);
  ASSERT_NE(page, nullptr);
  // The scale at which the picture just fits is the lower limit, and the last check comes back to
  // exactly this number.
  const double fitted = page->zoomScale();
  const orvella::Point centre = page->convertToWindow(page->bounds().center());
  const int x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);

  // The event carries its own pointer position, the middle of the page in window coordinates, so
  // the zoom lands on this picture wherever the real pointer is. It waits in SDL's queue until
  // shell.step() handles it.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 3;
  wheel.wheel.mouseX = x;
  wheel.wheel.mouseY = y;
  SDL_PushEvent(&wheel);
  shell.step();
  const double wheeled = page->zoomScale();
  EXPECT_GT(wheeled, fitted * 1.3) << "three notches up";

  // Dragging right with Ctrl held spreads the fingers further.
  SDL_SetModState(KMOD_LCTRL);
  auto mouse = [](Uint32 type, int atX, int atY) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = atX;
    event.button.y = atY;
    // SDL_Event is a union, so the coordinates of a motion event are written last, through the
    // member that belongs to its type.
    if (type == SDL_MOUSEMOTION) event.motion.x = atX, event.motion.y = atY;
    SDL_PushEvent(&event);
  };
  mouse(SDL_MOUSEBUTTONDOWN, x, y);
  mouse(SDL_MOUSEMOTION, x + 60, y);
  mouse(SDL_MOUSEBUTTONUP, x + 60, y);
  shell.step();
  SDL_SetModState(KMOD_NONE);
  EXPECT_GT(page->zoomScale(), wheeled * 1.3) << "Ctrl-drag to the right";
  EXPECT_LE(page->zoomScale(), page->maximumZoomScale());

  // Reuses the wheel event with far more notches down than went up, so the scale would fall below
  // the fitted size if it were not held there. The comparison can be exact because it ends on the
  // limit itself.
  wheel.wheel.y = -10;
  SDL_PushEvent(&wheel);
  shell.step();
  EXPECT_EQ(page->zoomScale(), fitted) << "the wheel back down stops at the fitted size";
}

}  // namespace
