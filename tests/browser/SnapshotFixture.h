/*
 * Walks the snapshot screens from camera list to date list to thumbnail grid, with time moved on
 * by the harness. makeStores() has to run before addPicture() and show(), because the first writes
 * through the pictures pointer and the second hands both stores to the tab as raw pointers.
 * openGrid() then taps down to the grid. dates() and grid() both cast whichever controller is on
 * top, so each gives null unless its own screen is showing. Thumbnail threads may still be running
 * when a test ends, which is why TearDown() waits for them before it takes anything apart.
 */
#pragma once

// A temporary documents folder with a camera store and a snapshot index, real JPEG snapshots,
// and the snapshot tab inside a tab bar inside the application's navigation controller.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "browser/PicDirCell.h"
#include "browser/PictrueDateViewController.h"
#include "browser/PictureListViewController.h"
#include "browser/PictureViewController.h"
#include "browser/ThumbnailThreads.h"
#include "browser/VideoViewCell.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "tests/app/RunUntil.h"

namespace snapshots_test {

using orvella::localized;

constexpr const char* kDay1 = "2026-12-01";
constexpr const char* kDay2 = "2026-12-02";

// didOf(7) gives ORVL-200007-SNAPS; the added base keeps the number at six digits for i from 0 to
// 799999.
inline std::string didOf(int i) { return "ORVL-" + std::to_string(200000 + i) + "-SNAPS"; }

using orvella::test::runUntil;

class SnapshotFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/orvella-snapshots-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    setenv("ORVELLA_HOME", folder, 1);
    // The photo album lies in the user's pictures folder: the test's own here.
    setenv("HOME", folder, 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  }
  void TearDown() override {
    // Thumbnail threads read the documents folder: they end before it goes.
    EXPECT_TRUE(runUntil(
        ui, [] { return ThumbnailThreads::running() == 0; }, 10));
    // Screens go before stores: the tab holds raw pointers to cameras and pictures, which do not
    // keep them alive. The window lets go of its content first, as it was given nav too.
    ui.window().setContent(nullptr);
    ui.pump();
    nav.reset();
    tabs.reset();
    tab.reset();
    pictures.reset();
    cameras.reset();
    std::filesystem::remove_all(home);
  }

  void makeStores(bool p2p = true) {
    cameras = std::make_unique<CameraListMgt>();
    cameras->selectP2PAll(p2p);
    pictures = std::make_unique<PicPathManagement>();
  }
  // A real snapshot file of camera id taken at time on date, tinted by shade, and its index row.
  std::string addPicture(const std::string& id, const std::string& date, const std::string& time,
                         int shade, bool withFile = true) {
    const std::string name = date + "_" + time + ".jpg";
    if (withFile) {
      const int w = 160, h = 120;
      std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
          // Shades 0 to 4 keep each channel in range: shade 4 gives red 40 + 180 = 220, while
          // shade 5 would reach 265 and wrap to 9, losing the steady rise in red.
          p[0] = static_cast<uint8_t>(40 + shade * 45);
          p[1] = static_cast<uint8_t>(80 + y);
          p[2] = static_cast<uint8_t>(220 - shade * 30 - x / 4);
          p[3] = 255;
        }
      const std::string folder = orvella::documentsPath() + "/" + id;
      EXPECT_TRUE(orvella::createFolder(folder));
      EXPECT_TRUE(orvella::writeFileAtomically(folder + "/" + name,
                                               orvella::Image(w, h, std::move(rgba)).toJPEG(0.9)));
    }
    // The index takes the bare file name, not the path. With withFile false the row is still
    // added, which gives a test an entry whose picture is absent from the disk.
    EXPECT_TRUE(pictures->InsertPicPath(id, date, name));
    return name;
  }
  std::string fileOf(const std::string& id, const std::string& name) const {
    return orvella::documentsPath() + "/" + id + "/" + name;
  }

  // The tab inside a tab bar inside the application's navigation controller.
  void show(bool p2p = true) {
    tab = std::make_shared<PictureViewController>();
    tab->setM_pCameraListMgt(cameras.get());
    tab->setM_pPicPathMgt(pictures.get());
    tab->setIsP2P(p2p);
    tabs = std::make_shared<orvella::TabBarController>();
    tabs->setViewControllers({tab});
    nav = std::make_shared<orvella::NavigationController>(tabs);
    nav->setNavigationBarHidden(true);
    ui.show(nav);
    // Below the status bar, where a system before 7 puts the window's content.
    nav->view()->setFrame(orvella::Application::shared().applicationFrame());
    ui.pump();
  }

  PicDirCell* cameraRow(int row) {
    return dynamic_cast<PicDirCell*>(tab->m_tableView->cellForRow({0, row}));
  }
  PictrueDateViewController* dates() {
    return dynamic_cast<PictrueDateViewController*>(nav->topViewController());
  }
  PicDirCell* dateRow(int row) {
    // Dereferences dates() unchecked, so the date list must be the top screen; tile() relies on
    // grid() in the same way.
    return dynamic_cast<PicDirCell*>(dates()->tableView->cellForRow({0, row}));
  }
  PictureListViewController* grid() {
    return dynamic_cast<PictureListViewController*>(nav->topViewController());
  }
  VideoPicView* tile(int index) {
    // Tiles lie four to a row and are numbered from 1 within it: index 5 is row 1, tile 2.
    auto* cell = dynamic_cast<VideoViewCell*>(grid()->m_tableView->cellForRow({0, index / 4}));
    return cell ? cell->tile(index % 4 + 1) : nullptr;
  }
  // Camera row, then date row, then the 1 s load of the grid and the 3 s loading prompt.
  void openGrid(int cameraRow, int dateRow) {
    ui.selectRow(tab->m_tableView.get(), {0, cameraRow});
    ui.pump();
    // A failed ASSERT leaves only this function, so the calling test runs on unless it checks for
    // a fatal failure itself.
    ASSERT_NE(dates(), nullptr);
    ui.selectRow(dates()->tableView.get(), {0, dateRow});
    ui.pump();
    ASSERT_NE(grid(), nullptr);
    ui.advance(1.0);
    ui.advance(2.0);
  }
  bool thumbnailsShown(int count) {
    for (int i = 0; i < count; ++i) {
      // A missing tile or image gives false and not a test failure, so this can be polled while
      // thumbnails are still loading.
      VideoPicView* t = tile(i);
      if (!t || !t->imageView->image()) return false;
    }
    return true;
  }
  static orvella::Button* barButton(orvella::NavigationBar& bar, bool right) {
    orvella::NavigationItem* item = bar.topItem();
    auto* entry = right ? item->rightItem() : item->leftItem();
    return dynamic_cast<orvella::Button*>(entry->customView().get());
  }
  void press(orvella::NavigationBar& bar, bool right) { ui.tapBarItem(bar, right); }
  // Tool-bar items: 1 select all, 2 invert, 3 delete.
  void pressTool(int item) { ui.tapItem(grid()->toolBar()->items()[item].get()); }
  static std::string titleOf(orvella::NavigationBar& bar) {
    auto* label = dynamic_cast<orvella::Label*>(bar.topItem()->titleView().get());
    return label ? label->text() : "";
  }
  void picture(const std::string& name) {
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    // An unset and an empty ORVELLA_BUILD_DIR both fall back to the current directory.
    const std::string folder = std::string(build && *build ? build : ".") + "/screens/browser";
    std::filesystem::create_directories(folder);
    ui.pump();
    orvella::ImagePtr image = orvella::Renderer::renderWindow(ui.window());
    ASSERT_TRUE(image);
    EXPECT_TRUE(orvella::Renderer::writePNG(*image, folder + "/" + name + ".png"));
  }

  std::string home;
  orvella::UiHarness ui;
  std::unique_ptr<CameraListMgt> cameras;
  std::unique_ptr<PicPathManagement> pictures;
  std::shared_ptr<PictureViewController> tab;
  std::shared_ptr<orvella::TabBarController> tabs;
  std::shared_ptr<orvella::NavigationController> nav;
};

}  // namespace snapshots_test
