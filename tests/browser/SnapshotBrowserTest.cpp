// The snapshot tab on the harness over real JPEG files indexed in a temporary documents folder:
// camera rows with counts and thumbnails, a camera's dates, the thumbnail grid of a date, its edit
// mode and deletion (files and index rows gone), the reload chain back up to the tab, and
// pictures of the three screens under <build>/screens/browser/.
#include "tests/browser/SnapshotFixture.h"

namespace {

using namespace snapshots_test;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SnapshotBrowserTest : public SnapshotFixture {};

// Needs no fixture, as the caption is worked out from the name alone. The second name has two
// underscores, and the time follows the last one; a name without a time comes back whole, with its
// extension.
TEST(SnapshotCaption, IsTheTimeOfDayOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"2026-12-17_08:15:30.jpg", "08:15:30"},
      {"ORVL-200000-SNAPS_2026-12-17_23:59:01.jpg", "23:59:01"},
      {"a.jpg", "a.jpg"},
      {"", ""},
  };
  for (const auto& [name, caption] : cases)
    EXPECT_EQ(PictureListViewController::captionOf(name), caption) << name;
}

TEST_F(SnapshotBrowserTest, CameraRowsShowCountsThumbnailsAndTheDefaultPicture) {
  makeStores();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(cameras->AddCamera("Cam " + std::to_string(i), didOf(i), "admin", "pw", nullptr));
  addPicture(didOf(0), kDay1, "08:15:30", 0);
  addPicture(didOf(0), kDay1, "09:00:00", 1);
  addPicture(didOf(0), kDay2, "10:30:00", 2);
  // The index counts entries, not files, so this camera shows (1) but has no picture to make a
  // thumbnail from and falls back to the default one.
  addPicture(didOf(2), kDay1, "11:00:00", 3, /*withFile=*/false);  // listed, file gone
  show();

  ASSERT_EQ(tab->m_tableView->numberOfRows(0), 3);
  struct Expect {
    std::string name;
    bool thumbnail;
  } expected[] = {{"Cam 0(3)", true}, {"Cam 1(0)", false}, {"Cam 2(1)", false}};
  for (int i = 0; i < 3; ++i) {
    PicDirCell* cell = cameraRow(i);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->labelName->text(), expected[i].name);
    EXPECT_EQ(cell->labelDID->text(), didOf(i));
    EXPECT_TRUE(cell->playFView->isHidden());
    EXPECT_EQ(cell->accessoryType(), orvella::CellAccessory::DisclosureIndicator);
    if (expected[i].thumbnail) {
      ASSERT_NE(cell->imageView->image(), nullptr);
      // 75 is the width of a thumbnail; the full pictures are wider, so this shows that a small
      // copy was made and not the file itself loaded.
      EXPECT_EQ(cell->imageView->image()->width(), 75);
    } else {
      EXPECT_EQ(cell->imageView->imageName(), "picbk.png") << i;
    }
  }
  // The thumbnail went into the index's cache, once.
  EXPECT_EQ(pictures->GetPicCountAndFirstPicByID(didOf(0)).img, cameraRow(0)->imageView->image());
  EXPECT_EQ(tabs->selectedViewController(), tab.get());
  picture("snapshot-tab");
}

TEST_F(SnapshotBrowserTest, AnEmptyCameraListGivesAnEmptyTable) {
  makeStores();
  show();
  EXPECT_EQ(tab->m_tableView->numberOfRows(0), 0);
  EXPECT_TRUE(tab->m_tableView->visibleCells().empty());
}

TEST_F(SnapshotBrowserTest, AddressModeKeysRowsAndDatesByTheAddress) {
  // The mode is given twice, here and to show(), and both must agree, since it decides whether a
  // camera's pictures are looked up by its ID or by its address.
  makeStores(/*p2p=*/false);
  ASSERT_TRUE(cameras->AddIpCamera("Door", "192.168.7.20", "81", "admin", "pw"));
  addPicture("192.168.7.20", kDay2, "07:07:07", 1);
  show(/*p2p=*/false);
  ASSERT_NE(cameraRow(0), nullptr);
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Door(1)");
  EXPECT_EQ(cameraRow(0)->labelDID->text(), "192.168.7.20");
  ui.selectRow(tab->m_tableView.get(), {0, 0});
  ui.pump();
  ASSERT_NE(dates(), nullptr);
  // did() holds the address in this mode, because the key of the chosen row is handed on
  // unchanged.
  EXPECT_EQ(dates()->did(), "192.168.7.20");
  EXPECT_EQ(dates()->tableView->numberOfRows(0), 1);
}

TEST_F(SnapshotBrowserTest, TheCachedThumbnailStaysWhileTheCameraHasPictures) {
  makeStores();
  ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
  const std::string first = addPicture(didOf(0), kDay1, "08:00:00", 0);
  const std::string second = addPicture(didOf(0), kDay1, "09:00:00", 4);
  show();
  // Kept to compare by identity after the reload; an equal image made anew would not pass.
  const orvella::ImagePtr made = cameraRow(0)->imageView->image();
  ASSERT_NE(made, nullptr);

  // Takes away the entry of the earlier picture while the later one remains. This changes the
  // index alone; the row shows the new count after the tab has been told to reload.
  ASSERT_TRUE(pictures->RemovePicPath(didOf(0), kDay1, first));
  tab->NotifyReloadData();
  ui.pump();
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Cam 0(1)");
  EXPECT_EQ(cameraRow(0)->imageView->image(), made);

  // With the last entry gone, the cached thumbnail must not outlive its pictures, so the row
  // returns to the default one.
  ASSERT_TRUE(pictures->RemovePicPath(didOf(0), kDay1, second));
  tab->NotifyReloadData();
  ui.pump();
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Cam 0(0)");
  EXPECT_EQ(cameraRow(0)->imageView->imageName(), "picbk.png");
}

TEST_F(SnapshotBrowserTest, NotifyReloadDataFromAnotherThreadReloadsOnTheMainThread) {
  makeStores();
  ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
  show();
  // Added after the tab was shown, so the row still says 0 until a reload.
  addPicture(didOf(0), kDay1, "08:00:00", 0);
  // join() makes sure the call has returned before the row is read. The old count then proves that
  // the work is waiting for the main thread, not that the other thread was slow.
  std::thread([this] { tab->NotifyReloadData(); }).join();
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Cam 0(0)");  // queued, not run on the caller
  ui.pump();
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Cam 0(1)");
  EXPECT_TRUE(ui.logged("PictureViewController....NotifyReloadData"));
}

TEST_F(SnapshotBrowserTest, DateListShowsEachDateWithItsCountAndGoesBack) {
  makeStores();
  ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
  addPicture(didOf(0), kDay1, "08:15:30", 0);
  addPicture(didOf(0), kDay1, "08:16:00", 1);
  addPicture(didOf(0), kDay2, "12:00:00", 2);
  show();
  ui.selectRow(tab->m_tableView.get(), {0, 0});
  ui.pump();
  ASSERT_NE(dates(), nullptr);
  EXPECT_EQ(titleOf(*dates()->navigationBar), "Cam 0 " + localized("LocalPic"));
  ASSERT_EQ(dates()->tableView->numberOfRows(0), 2);
  // Dates are listed oldest first, each with its own count, so two pictures on the first day and
  // one on the second add up to the camera's three.
  EXPECT_EQ(dateRow(0)->labelName->text(), std::string(kDay1) + "(2)");
  EXPECT_EQ(dateRow(1)->labelName->text(), std::string(kDay2) + "(1)");
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(dateRow(i)->imageView->image(), nullptr);
    EXPECT_TRUE(dateRow(i)->playFView->isHidden());
  }
  picture("snapshot-dates");

  // The bar never pops an item itself; its back request pops the screen.
  EXPECT_FALSE(dates()->shouldPopItem(*dates()->navigationBar, *dates()->navigationBar->topItem()));
  ui.pump();
  EXPECT_EQ(nav->topViewController(), tabs.get());
}

TEST_F(SnapshotBrowserTest, GridLoadsAfterASecondWithCaptionsAndThumbnails) {
  makeStores();
  ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
  const char* times[] = {"08:15:30", "08:20:00", "09:01:02", "10:11:12", "23:59:59"};
  for (int i = 0; i < 5; ++i) addPicture(didOf(0), kDay1, times[i], i);
  show();
  ui.selectRow(tab->m_tableView.get(), {0, 0});
  ui.pump();
  ui.selectRow(dates()->tableView.get(), {0, 0});
  ui.pump();
  ASSERT_NE(grid(), nullptr);
  // Empty until the timer has loaded the list; the prompt is up.
  EXPECT_EQ(grid()->m_tableView->numberOfRows(0), 0);
  EXPECT_EQ(titleOf(*grid()->navigationBar), std::string(kDay1) + "(0)");
  ASSERT_NE(grid()->loadingPrompt(), nullptr);
  EXPECT_TRUE(grid()->loadingPrompt()->isVisible());

  ui.advance(1.0);
  // Five pictures at four a row fill one row and start a second.
  EXPECT_EQ(grid()->m_tableView->numberOfRows(0), 2);  // four a row on a phone
  EXPECT_EQ(titleOf(*grid()->navigationBar), std::string(kDay1) + "(5)");
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(tile(i), nullptr);
    EXPECT_FALSE(tile(i)->isHidden());
    EXPECT_EQ(tile(i)->labelTime->text(), times[i]);
    EXPECT_TRUE(tile(i)->flagImgView->isHidden());
    // The tag is the picture's index in the whole list, which lets a tap on any row's tile be
    // traced to its picture.
    EXPECT_EQ(tile(i)->tag(), i);
  }
  // Picture 4 takes the first tile of this row. Tiles 2 to 4 have no picture and must be hidden,
  // or a reused cell could show old ones.
  auto* second = dynamic_cast<VideoViewCell*>(grid()->m_tableView->cellForRow({0, 1}));
  for (int n = 2; n <= 4; ++n) EXPECT_TRUE(second->tile(n)->isHidden());

  // Thumbnails are made on threads of their own and handed over as they finish, so they are waited
  // for and not expected along with the rows.
  ASSERT_TRUE(runUntil(
      ui, [&] { return thumbnailsShown(5); }, 10));
  EXPECT_EQ(tile(0)->imageView->image()->width(), 75);
  ui.advance(3.0);
  EXPECT_FALSE(grid()->loadingPrompt()->isVisible());
  picture("snapshot-grid");

  // Reloading makes no thumbnail twice: every item is loaded already.
  ASSERT_TRUE(runUntil(
      ui, [] { return ThumbnailThreads::running() == 0; }, 10));
  // The threads of the first load must have ended before this, or the count below could not tell
  // them from new ones.
  grid()->m_tableView->reloadData();
  EXPECT_EQ(ThumbnailThreads::running(), 0);
}

TEST_F(SnapshotBrowserTest, EditModeSelectsInvertsAndDeletesFilesAndRows) {
  makeStores();
  ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i)
    names.push_back(addPicture(didOf(0), kDay1, "08:1" + std::to_string(i) + ":00", i));
  // A picture on a second date stays out of the selection, so it must still be counted after the
  // deletion.
  addPicture(didOf(0), kDay2, "12:00:00", 0);
  show();
  openGrid(0, 0);
  ASSERT_EQ(grid()->pictures()->size(), 5u);

  press(*grid()->navigationBar, true);  // Edit
  ASSERT_TRUE(grid()->isEditMode());
  ASSERT_NE(grid()->toolBar(), nullptr);
  EXPECT_EQ(barButton(*grid()->navigationBar, true)->currentTitle(), localized("Done"));

  // Taps select tiles only while edit mode is on; outside it a tap opens the picture in the
  // viewer.
  ui.tap(tile(0));
  ui.tap(tile(2));
  ui.pump();
  EXPECT_TRUE(grid()->isSelected(0) && grid()->isSelected(2) && !grid()->isSelected(1));
  EXPECT_FALSE(tile(0)->hookImgView->isHidden());
  EXPECT_TRUE(tile(1)->hookImgView->isHidden());

  pressTool(1);  // select all, then invert: none; invert again: all
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(grid()->isSelected(i));
  pressTool(2);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(grid()->isSelected(i));
  pressTool(2);
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(grid()->isSelected(i) && !tile(i)->hookImgView->isHidden());
  // Everything is selected at this point, so the tap takes picture 4 out again and leaves 0 to 3
  // for the deletion.
  ui.tap(tile(4));  // keep the last one
  ui.pump();
  EXPECT_FALSE(grid()->isSelected(4));
  ASSERT_TRUE(runUntil(
      ui, [&] { return thumbnailsShown(5); }, 10));
  picture("snapshot-grid-edit");

  pressTool(3);  // delete
  // Edit mode goes on after a deletion. The picture that was at index 4 is now at 0, and since
  // marks are kept by index they must all have been cleared, or it would appear selected.
  ASSERT_EQ(grid()->pictures()->size(), 1u);
  EXPECT_EQ(grid()->pictures()->front()->path(), names[4]);
  EXPECT_TRUE(grid()->isEditMode());
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(std::filesystem::exists(fileOf(didOf(0), names[i]))) << names[i];
    EXPECT_FALSE(grid()->isSelected(i));
  }
  EXPECT_TRUE(std::filesystem::exists(fileOf(didOf(0), names[4])));
  EXPECT_EQ(titleOf(*grid()->navigationBar), std::string(kDay1) + "(1)");

  // The rows left the database too: a fresh index over the same file sees what is left.
  {
    // Reads the database anew, so it can't be misled by what the running index holds in memory.
    // One picture is left on the first date and one on the second, 2 for the camera.
    PicPathManagement reread;
    EXPECT_EQ(reread.GetTotalNumByIDAndDate(didOf(0), kDay1), 1);
    EXPECT_EQ(reread.GetTotalNumByID(didOf(0)), 2);
  }
  // The reload chain reached the date list and the camera tab.
  ui.pump();
  ui.pump();
  // The date list lies under the grid, second from the top of the stack, and must be up to date
  // before anyone goes back to it.
  PictrueDateViewController* dateList = dynamic_cast<PictrueDateViewController*>(
      nav->viewControllers()[nav->viewControllers().size() - 2].get());
  ASSERT_NE(dateList, nullptr);
  auto* dayRow = dynamic_cast<PicDirCell*>(dateList->tableView->cellForRow({0, 0}));
  EXPECT_EQ(dayRow->labelName->text(), std::string(kDay1) + "(1)");
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Cam 0(2)");

  // Leaving edit mode clears every selection mark.
  ui.tap(tile(0));
  ui.pump();
  ASSERT_TRUE(grid()->isSelected(0));
  press(*grid()->navigationBar, true);  // Done
  EXPECT_FALSE(grid()->isEditMode());
  EXPECT_EQ(grid()->toolBar(), nullptr);
  EXPECT_FALSE(grid()->isSelected(0));
  EXPECT_TRUE(tile(0)->hookImgView->isHidden());
}

TEST_F(SnapshotBrowserTest, DeletingEveryPictureReturnsToTheTabAndDropsTheDate) {
  makeStores();
  ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
  addPicture(didOf(0), kDay1, "08:00:00", 0);
  addPicture(didOf(0), kDay1, "08:00:01", 1);
  show();
  openGrid(0, 0);
  press(*grid()->navigationBar, true);
  pressTool(1);
  pressTool(3);
  EXPECT_TRUE(grid()->pictures()->empty());
  EXPECT_EQ(grid()->m_tableView->numberOfRows(0), 0);
  // Thumbnails made before the delete may still be on their way; they are not the chain.
  ASSERT_TRUE(runUntil(ui, [] { return ThumbnailThreads::running() == 0; }, 10));
  ui.pumpTurns(3);
  // A result of 0 means that the loop found nothing more to do. If dropping the date caused
  // another reload each time, the screens would keep each other busy and the turns would not run
  // dry.
  EXPECT_EQ(ui.pumpTurns(100), 0) << "the date list below drops the emptied date once and rests";

  press(*grid()->navigationBar, false);  // Back skips the date list
  EXPECT_EQ(nav->topViewController(), tabs.get());
  EXPECT_EQ(cameraRow(0)->labelName->text(), "Cam 0(0)");
  EXPECT_EQ(cameraRow(0)->imageView->imageName(), "picbk.png");

  // Opens the camera again to see that the date is gone from the index as well, not just from the
  // screen that was open.
  ui.selectRow(tab->m_tableView.get(), {0, 0});
  ui.pump();
  ui.pump();
  ASSERT_NE(dates(), nullptr);
  EXPECT_EQ(dates()->tableView->numberOfRows(0), 0);
  auto days = pictures->GetTotalPicDataArray(didOf(0));
  // An index with no dates for a camera may give either no array or an empty one, and both are
  // accepted.
  EXPECT_TRUE(!days || days->empty());
}

TEST_F(SnapshotBrowserTest, DeletingWithNothingSelectedTellsNobody) {
  makeStores();
  ASSERT_TRUE(cameras->AddCamera("Cam 0", didOf(0), "admin", "pw", nullptr));
  const std::string name = addPicture(didOf(0), kDay1, "08:00:00", 0);
  show();
  openGrid(0, 0);
  press(*grid()->navigationBar, true);
  // Remembers where the log stands, since opening the screens may have written the same line
  // already; only what follows the press is examined.
  const size_t before = ui.logLines().size();
  // Delete with no marks set must leave the list and the file alone, and must not start the reload
  // chain either, which would show up as the tab's log line.
  pressTool(3);
  EXPECT_EQ(grid()->pictures()->size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(fileOf(didOf(0), name)));
  const std::vector<std::string> lines = ui.logLines();
  for (size_t i = before; i < lines.size(); ++i)
    EXPECT_NE(lines[i], "PictureViewController....NotifyReloadData");
}

}  // namespace
