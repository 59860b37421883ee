// The about tab: its version rows, the P2P server setting written as the "server" list and read
// back by the next launch, refused when it is no init string, and the keyboard's sliding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/MyTabBarViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "p2p/InitString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NavigationController.h"
#include "settings/AboutCell.h"
#include "settings/AboutViewController.h"
#include "settings/ServerCell.h"
#include "settings/SettingViewController.h"
#include "tests/app/RunUntil.h"
#include "tests/settings/SettingsTestSupport.h"
#include "ui-common/mytoast.h"

namespace {

using orvella::localized;
using orvella::PlistValue;

// Start-up with the library's calls kept: the init string each launch passes, no network.
struct Startup {
  // Guards initStrings, so initialize may be called on a different thread from the one that reads
  // last().
  std::mutex lock;
  std::vector<std::string> initStrings;
  AppServices services() {
    AppServices s;
    s.getAPIVersion = [] { return 0x02010902; };
    // Captures this, so the Startup has to outlive the delegate that holds these services.
    s.initialize = [this](const char* text) {
      std::lock_guard g(lock);
      initStrings.emplace_back(text);
      return 0;
    };
    s.deInitialize = [] { return 0; };
    s.networkDetect = [](PPPP_NetInfo*, unsigned short) { return 0; };
    return s;
  }
  // Returns a copy made under the lock, or an empty string when no launch has called initialize
  // yet.
  std::string last() {
    std::lock_guard g(lock);
    return initStrings.empty() ? "" : initStrings.back();
  }
};

class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home.ok()); }
  void TearDown() override {
    // The window lets go of the delegate's navigation controller before the delegate itself is
    // destroyed.
    ui.window().setContent(nullptr);
    delegate.reset();
    if (HasFailure())
      for (const std::string& line : ui.logLines()) fprintf(stderr, "log: %s\n", line.c_str());
  }

  // Launches the application and opens its about tab.
  AboutViewController& launchToAbout() {
    delegate = std::make_unique<OrvellaAppDelegate>(startup.services());
    // The function returns a reference, so ASSERT cannot be used here.
    EXPECT_TRUE(ui.launch(*delegate));
    // Start-up goes on after launch() returns; the tabs can be tapped once the navigation
    // controller has become the window's content.
    EXPECT_TRUE(orvella::test::runUntil(
        ui, [&] { return ui.window().content() == delegate->navigationController.get(); }, 20));
    ui.tapTab(delegate->myTabViewController.get(), 3);
    auto* about = dynamic_cast<AboutViewController*>(ui.topController());
    EXPECT_NE(about, nullptr);
    return *about;
  }
  // home and startup are kept, so the new launch finds the saved file and adds its init string to
  // the same list. References to controllers and cells of the previous launch must not be used
  // afterwards.
  void relaunch() {
    ui.window().setContent(nullptr);
    delegate.reset();
    launchToAbout();
  }
  ServerCell* serverCell(AboutViewController& about) {
    // The row is scrolled into view and the interface pumped before its cell is asked for. The
    // result is null if the cell is of another type, so callers that go on to use it check it.
    about.tableView->scrollToRow({AboutViewController::kServerSection, 0}, false);
    ui.pump();
    return dynamic_cast<ServerCell*>(
        about.tableView->cellForRow({AboutViewController::kServerSection, 0}));
  }
  // Types text into the server field and presses its Done button.
  void saveServer(AboutViewController& about, const std::string& text) {
    // The tests compare the whole list of toasts, so one left from an earlier save would make the
    // next comparison fail.
    ui.advance(3);  // earlier toasts fade away
    ServerCell* cell = serverCell(about);
    ASSERT_NE(cell, nullptr);
    // Cleared first so that the typed text does not join what the field already held.
    cell->tf->setText("");
    ui.type(cell->tf.get(), text);
    auto* done = dynamic_cast<orvella::Button*>(cell->accessoryView().get());
    // A failed ASSERT ends just this helper; the calling test carries on.
    ASSERT_NE(done, nullptr);
    ui.tap(done);
  }
  std::vector<std::string> toasts() { return orvella::test::toasts(ui); }

  // Declaration order matters: home is built first and destroyed last, and startup outlives the
  // delegate whose services point into it.
  orvella::test::TempHome home;
  orvella::UiHarness ui;
  Startup startup;
  std::unique_ptr<OrvellaAppDelegate> delegate;
};

TEST_F(AboutTest, VersionRows) {
  AboutViewController& about = launchToAbout();
  EXPECT_EQ(about.titleLabel()->text(), localized("About"));
  // The about tab is the root of its navigation, so there is no back button.
  EXPECT_EQ(about.navigationBar->topItem()->leftItem(), nullptr);
  const std::pair<std::string, std::string> rows[] = {
      {localized("about_version"), "1.1"},
      {localized("about_internalversion"), "0.1.1.1"},
      {"P2P", "2.1.9.2"},
      {"P2PAPI", "1.0.0.0"},
  };
  // An ASSERT, because the loop below indexes rows with the same count.
  ASSERT_EQ(about.tableView->numberOfRows(AboutViewController::kVersionSection), 4);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    auto* cell = dynamic_cast<AboutCell*>(
        about.tableView->cellForRow({AboutViewController::kVersionSection, row}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->labelItem->text(), rows[row].first);
    EXPECT_EQ(cell->labelVersion->text(), rows[row].second);
    EXPECT_EQ(cell->selectionStyle(), orvella::CellSelectionStyle::None);
  }
  EXPECT_EQ(serverCell(about)->tf->placeholder(), localized("about_server_prompt"));
}

TEST_F(AboutTest, ServerIsSavedWholeAndAtomicallyAndUsedByTheNextLaunch) {
  AboutViewController& first = launchToAbout();
  EXPECT_EQ(startup.last(), P2P_DEFAULT_INIT_STRING);  // no "server" yet
  const std::string path = AboutViewController::dataFilePath();
  // One class writes the file and the other reads it at launch, so both must name the same path.
  EXPECT_EQ(path, OrvellaAppDelegate::serverFilePath());
  // Nothing edited yet: Done saves nothing.
  ui.tap(serverCell(first)->accessoryView().get());
  EXPECT_FALSE(std::filesystem::exists(path));

  // Two encoded pieces joined by a hyphen: the first holds a server count and a host, the second a
  // key. The next text has a count of 2 and two hosts, so both forms are saved.
  const std::string one = encStr("1;127.0.0.2") + "-" + encStr("KEY");
  const std::string two = encStr("2;127.0.0.3;cam.example");
  saveServer(first, one);
  EXPECT_EQ(toasts(), std::vector<std::string>{localized("about_server_finish")});
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(before.st_mode & 0777, 0600u);
  saveServer(first, two);

  // Replaced by a new file, never rewritten in place; only the second text is kept.
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // Rewriting in place would keep the inode. A different one shows that a new file took the old
  // one's name, so a reader meets either the old text or the new one, not a half-written mix.
  EXPECT_NE(after.st_ino, before.st_ino);
  PlistValue stored;
  ASSERT_TRUE(orvella::readPropertyList(path, stored));
  // A single text in the array shows that the second save replaced the first instead of being
  // added to it.
  EXPECT_EQ(stored, PlistValue(PlistValue::Array{two, false}));
  // No working copy may stay in the folder. The check covers the saved file too, so its own name
  // must not contain "server." either.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("server."), std::string::npos) << entry.path();

  relaunch();
  EXPECT_EQ(startup.last(), two);
}

TEST_F(AboutTest, TextsThatAreNoInitStringAreRefused) {
  AboutViewController& about = launchToAbout();
  // A valid text is saved first, so the end of the test can show that no refused text replaced it.
  const std::string kept = encStr("1;127.0.0.1");
  saveServer(about, kept);
  struct Case {
    const char* name;
    std::string text;
  };
  // From "no servers" on, the texts go through encStr, so their letters are valid and the refusal
  // has to come from the content or the length. Counts 0 and 4 lie just outside the accepted
  // range.
  const Case cases[] = {
      {"lower case", "ihezogoxcndisewy"},
      {"letters outside the code", "HELLOWORLD"},
      {"empty first piece", "-" + encStr("1;127.0.0.1")},
      {"no servers", encStr("0;127.0.0.1")},
      {"more than three", encStr("4;a;b;c;d")},
      {"no host", encStr("1;")},
      {"no count", encStr("127.0.0.1")},
      {"too long", encStr("1;" + std::string(600, 'h'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule is checked directly and then through the field and its Done button, so a save that
    // skips the check is noticed as well.
    EXPECT_FALSE(AboutViewController::isUsableInitString(c.text));
    saveServer(about, c.text);
    EXPECT_EQ(toasts(), std::vector<std::string>{localized("about_server_invalid")});
  }
  // The built-in default has to pass the same rule, which also shows that the check does not
  // refuse everything.
  EXPECT_TRUE(AboutViewController::isUsableInitString(P2P_DEFAULT_INIT_STRING));
  PlistValue stored;
  ASSERT_TRUE(orvella::readPropertyList(AboutViewController::dataFilePath(), stored));
  EXPECT_EQ(stored, PlistValue(PlistValue::Array{kept, false}));
}

TEST_F(AboutTest, KeyboardShownAndHiddenTwiceLeavesTheTableWhereItWas) {
  AboutViewController& about = launchToAbout();
  const orvella::Rect original = about.tableView->frame();
  // A second round catches errors that add up, such as a frame restored from an already shortened
  // one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ServerCell* cell = serverCell(about);
    ASSERT_NE(cell, nullptr);
    ui.tap(cell->tf.get());
    ASSERT_TRUE(orvella::Keyboard::shared().isVisible());
    // Gives the sliding animation time to finish, so the final frames are compared.
    ui.advance(1);
    const orvella::Rect keyboard = orvella::Keyboard::shared().frame();
    const orvella::Rect frame = about.tableView->frame();
    // The table's frame is relative to its superview, while the keyboard's is compared in window
    // coordinates, so the origin is converted first. Half a point of slack allows for rounding.
    const orvella::Point top = about.tableView->superview()->convertToWindow(frame.origin);
    EXPECT_LE(top.y + frame.height(), keyboard.y() + 0.5);
    // The table must become shorter; merely moving it up would push its top rows out of reach.
    EXPECT_LT(about.tableView->frame().height(), original.height());
    ui.pressReturn();
    ui.advance(1);
    EXPECT_FALSE(orvella::Keyboard::shared().isVisible());
    EXPECT_EQ(about.tableView->frame(), original);
  }
}

TEST_F(AboutTest, PicturesOfTheAboutTabAndTheSettingsMenu) {
  AboutViewController& about = launchToAbout();
  ServerCell* cell = serverCell(about);
  ASSERT_NE(cell, nullptr);
  // Set directly without pressing Done, so the picture shows a filled field and nothing is saved.
  cell->tf->setText(encStr("1;127.0.0.1"));
  ui.pump();
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  // An unset or empty variable falls back to the current folder. The pictures are not compared
  // with stored ones; the test checks that they can be rendered and written.
  const std::string folder = std::string(build && *build ? build : ".") + "/screens/settings";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(orvella::Renderer::writePNG(*orvella::Renderer::renderWindow(ui.window()),
                                          folder + "/AboutViewController.png"));

  ui.tapTab(delegate->myTabViewController.get(), 0);
  auto menu = std::make_shared<SettingViewController>();
  // The camera's values are set before the push, so they are in place when the menu is first
  // shown.
  menu->setM_strDID("ORVL-000001-PNCH");
  menu->setMName("Front door");
  menu->setIsP2P(true);
  delegate->navigationController->pushViewController(menu, false);
  ui.pump();
  EXPECT_TRUE(orvella::Renderer::writePNG(*orvella::Renderer::renderWindow(ui.window()),
                                          folder + "/SettingViewController.png"));
  // Choosing the restart row brings up an alert, which is pictured before button 0 dismisses it.
  ui.selectRow(menu->mTableView.get(), {0, SettingViewController::kRestartRow});
  EXPECT_TRUE(orvella::Renderer::writePNG(*orvella::Renderer::renderWindow(ui.window()),
                                          folder + "/SettingViewController-restart.png"));
  ui.tapAlertButton(0);
}

}  // namespace
