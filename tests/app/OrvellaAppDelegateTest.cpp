// The application delegate on the harness: start-up order and init string, the splash screen's
// time, window switching, background and foreground against simulated cameras, the mode switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "app/CameraViewController.h"
#include "app/MoreViewPlayProtocol.h"
#include "app/MyTabBarViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "app/StartViewController.h"
#include "browser/PictureViewController.h"
#include "browser/PlaybackViewController.h"
#include "browser/RecordViewController.h"
#include "p2p/InitString.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "settings/AboutViewController.h"
#include "sim/CamSim.h"
#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "store/SqliteConnection.h"
#include "tests/app/RunUntil.h"
#include "tests/platform/PlistBytes.h"

namespace {

using orvella::Application;
using orvella::localized;
using orvella::MainLoop;
using orvella::PlistValue;
using Clock = std::chrono::steady_clock;

// Network detection held until the test lets it finish; every init string passed is kept.
struct HeldStartup {
  // Guards detectionDone and initStrings, which the start thread and the test thread both use.
  std::mutex lock;
  std::condition_variable changed;
  bool detectionDone = false;
  std::vector<std::string> initStrings;
  int deInitialized = 0;

  // Each lambda that keeps state captures this, so the HeldStartup has to outlive any delegate
  // given these services. The start thread hands over its init string before detection has ended,
  // which lets a test look at the string while detection is still held.
  AppServices services() {
    AppServices s;
    // Logged in hexadecimal without the leading zero: 0x02010902 appears as P2PVersion=2010902.
    s.getAPIVersion = [] { return 0x02010902; };
    s.initialize = [this](const char* text) {
      std::lock_guard g(lock);
      initStrings.emplace_back(text);
      changed.notify_all();
      return 0;
    };
    s.deInitialize = [this] { return ++deInitialized, 0; };
    s.networkDetect = [this](PPPP_NetInfo*, unsigned short) {
      // Blocks the delegate's start thread, not the test. The predicate is checked before
      // sleeping, so a finishDetection() that came first is not missed.
      std::unique_lock g(lock);
      changed.wait(g, [this] { return detectionDone; });
      return 0;
    };
    return s;
  }
  // For tests that launch several times. Without it detectionDone would stay true from the round
  // before and the next launch would not be held. Call it once the old delegate is gone.
  void reset() {
    std::lock_guard g(lock);
    detectionDone = false;
    initStrings.clear();
    deInitialized = 0;
  }
  // Stays in force until reset(), so calling it twice, as a test body and then TearDown do, does
  // no harm.
  void finishDetection() {
    std::lock_guard g(lock);
    detectionDone = true;
    changed.notify_all();
  }
  // What the start thread has passed to the library's start-up, once it has (bounded wait).
  std::vector<std::string> initStringsPassed() {
    std::unique_lock g(lock);
    // On timeout the list comes back empty, so the caller's comparison fails instead of the run
    // hanging.
    changed.wait_for(g, std::chrono::seconds(10), [this] { return !initStrings.empty(); });
    return initStrings;
  }
};

// Starts no stream: only its closing is watched.
struct StandInLiveView : PlayViewController {
  // One entry for each StopPlay call, holding its bForce, so a test can check both how often and
  // in which way the view was closed.
  std::vector<int> stops;
  // Left empty so that the base class's own loading does not run.
  void viewDidLoad() override {}
  // Hands the window back through the delegate, which is what makes it drop its
  // playViewController; the background test relies on this.
  void StopPlay(int bForce) override {
    stops.push_back(bForce);
    OrvellaAppDelegate::shared()->switchBack();
  }
};

struct StandInPlayer : PlaybackViewController {
  int stops = 0;
  void StopPlayback() override { ++stops; }
};

// The delegate is given this object's bare address, so whoever registers one has to take it back
// with setMoreViewPlayProtocol(nullptr) before the object goes.
struct StandInFourPaneLive : MoreViewPlayProtocol {
  int stops = 0;
  void stopMoreViewPlay() override { ++stops; }
};

class AppDelegateTest : public ::testing::Test {
 protected:
  // A fresh folder for each test, exported before anything is launched or seeded. mkdtemp writes
  // the final name into the array, hence a writable buffer rather than a literal; setenv copies
  // the text, so the local array may go out of scope.
  void SetUp() override {
    char folder[] = "/tmp/orvella-app-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    setenv("ORVELLA_HOME", folder, 1);
  }
  void TearDown() override {
    // A test may end, or fail early, with the start thread still waiting in networkDetect. It is
    // released before the delegate is destroyed, and the folder goes last, when the delegate no
    // longer uses files in it.
    held.finishDetection();
    delegate.reset();
    if (HasFailure())
      for (const std::string& line : ui.logLines()) fprintf(stderr, "log: %s\n", line.c_str());
    std::filesystem::remove_all(home);
  }

  void writeServerFile(const std::string& initString, bool useBuiltIn) {
    // The file is a list whose order matters: the init string first, then the flag, where true
    // means the built-in string is used instead.
    ASSERT_TRUE(orvella::writePropertyList(OrvellaAppDelegate::serverFilePath(),
                                           PlistValue::Array{initString, useBuiltIn}));
  }

  // The assignment builds the new delegate before it destroys an old one. Tests that launch in a
  // loop therefore call delegate.reset() at the end of each round, so that two never exist at
  // once.
  void launch(const std::string& url = "") {
    delegate = std::make_unique<OrvellaAppDelegate>(held.services());
    ASSERT_TRUE(ui.launch(*delegate, url));
  }

  // Lets detection end and waits (real time, bounded) until the start thread has asked for the
  // switch; the switch itself then waits for the virtual clock.
  void finishDetection() {
    held.finishDetection();
    // A non-empty main loop queue is taken as the sign that the switch was asked for, so call this
    // when nothing else is queued there. The ASSERT leaves this helper alone; the calling test
    // carries on.
    for (auto t0 = Clock::now(); MainLoop::main().pendingCount() == 0;) {
      ASSERT_LT(Clock::now() - t0, std::chrono::seconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void launchToTabs() {
    launch();
    finishDetection();
    // The switch comes three seconds after detection, in virtual time, so this costs no real
    // waiting.
    ui.advance(3.0);
    ASSERT_EQ(ui.window().content(), delegate->navigationController.get());
  }

  // The camera list's menu, opened with the bar's left button, and the entry with that title.
  void chooseFromMenu(const std::string& title) {
    // The menu has to be up before its entry can be found by title, hence the half second of
    // virtual time before the tap; the second one lets the choice take effect.
    ui.tapItem(delegate->cameraViewController->navigationBar->topItem()->leftItem());
    ui.advance(0.5);
    EXPECT_TRUE(ui.tapTitle(title));
    ui.advance(0.5);
  }
  // The window as it looks now, under <build>/screens/app/.
  void picture(const std::string& name) {
    // An unset and an empty variable both fall back to the current directory.
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    const std::string folder = std::string(build && *build ? build : ".") + "/screens/app";
    std::filesystem::create_directories(folder);
    // Lets pending work reach the views before they are drawn.
    ui.pump();
    orvella::ImagePtr image = orvella::Renderer::renderWindow(ui.window());
    ASSERT_TRUE(image);
    EXPECT_TRUE(orvella::Renderer::writePNG(*image, folder + "/" + name + ".png"));
  }

  // The log is not cleared between launches, so a test that launches more than once takes the
  // count before and after and compares the difference.
  long timesLogged(const std::string& line) const {
    return static_cast<long>(ui.timesLogged(line));
  }
  bool logged(const std::string& line) const { return timesLogged(line) > 0; }

  std::string home;
  HeldStartup held;
  orvella::UiHarness ui;
  // Declared after held and ui, so it is destroyed before them: its services point into held.
  std::unique_ptr<OrvellaAppDelegate> delegate;
};

const std::string kStoredInitString = encStr("1;127.0.0.9");

// Each case launches afresh, reads the string given to the library while detection is still held,
// and then tears the delegate down to count the library's shutdown.
TEST_F(AppDelegateTest, ServerFileChoosesTheInitStringOnlyWhenItsFlagIsNo) {
  struct Case {
    const char* name;
    bool writeFile;
    bool useBuiltIn;
    std::string expected;
  };
  const Case cases[] = {
      {"no file", false, false, P2P_DEFAULT_INIT_STRING},
      {"flag YES ignores the stored string", true, true, P2P_DEFAULT_INIT_STRING},
      {"flag NO uses it", true, false, kStoredInitString},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a file that does not exist is no error, so the first round needs no check.
    std::filesystem::remove(OrvellaAppDelegate::serverFilePath());
    if (c.writeFile) writeServerFile(kStoredInitString, c.useBuiltIn);
    held.reset();
    const long before = timesLogged("使用更改的服务器地址");
    launch();
    const std::vector<std::string> passed = held.initStringsPassed();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0], c.expected);
    // The log line appears once when the stored string is used and not at all otherwise. The
    // difference is needed because the rounds share one log.
    EXPECT_EQ(timesLogged("使用更改的服务器地址") - before,
              c.expected == kStoredInitString ? 1 : 0);
    EXPECT_TRUE(logged("===============P2PVersion=2010902============"));
    held.finishDetection();
    delegate.reset();
    // Read after the delegate is destroyed, since its destruction is what shuts the library down.
    // reset() has zeroed the count, so 1 means exactly once for this launch.
    EXPECT_EQ(held.deInitialized, 1);
  }
}

TEST_F(AppDelegateTest, StoredInitStringReachesTheLibrary) {
  // The library's own start-up: the server it will ask is the stored one, not a built-in one.
  writeServerFile(kStoredInitString, false);
  // The library's real functions stay in place except for the two replaced below.
  AppServices real;
  std::promise<std::string> initialized;
  real.initialize = [&](const char* text) {
    // The library is started before the promise is set, so once the future is ready the later
    // check for PPPP_ERR_ALREADY_INITIALIZED cannot run too early.
    const int result = PPPP_Initialize(text);
    initialized.set_value(text);
    return result;
  };
  // Detection returns at once, since this test needs only the start-up call.
  real.networkDetect = [](PPPP_NetInfo*, unsigned short) { return 0; };
  delegate = std::make_unique<OrvellaAppDelegate>(real);
  ASSERT_TRUE(ui.launch(*delegate));
  std::future<std::string> done = initialized.get_future();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const std::string passed = done.get();
  sockaddr_in servers[P2P_MAX_SERVERS]{};
  ASSERT_EQ(deal_initString(passed.c_str(), servers), 1);
  EXPECT_EQ(ntohl(servers[0].sin_addr.s_addr), 0x7F000009u);
  // A second start is refused, which shows that the delegate really started the library. After the
  // reset, a shutdown is refused too, which shows that the delegate had already done it.
  EXPECT_EQ(PPPP_Initialize(passed.c_str()), PPPP_ERR_ALREADY_INITIALIZED);
  delegate.reset();
  EXPECT_EQ(PPPP_DeInitialize(), PPPP_ERR_NOT_INITIALIZED);
}

// Also fixes when the three seconds begin: at the end of detection, not at launch.
TEST_F(AppDelegateTest, SplashStaysForDetectionPlusThreeSecondsThenTabsInOrder) {
  launch();
  auto* splash = dynamic_cast<StartViewController*>(ui.window().content());
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(Application::shared().isStatusBarHidden());
  EXPECT_EQ(Application::shared().statusBarStyle(), orvella::StatusBarStyle::BlackOpaque);
  EXPECT_TRUE(splash->versionLabel->isHidden());
  EXPECT_EQ(splash->versionLabel->text(), "Ver 1.1");
  EXPECT_EQ(splash->imgView->frame().size.width, 320);

  ui.advance(30);  // detection still running: the splash stays whatever the time
  EXPECT_EQ(ui.window().content(), splash);
  finishDetection();
  // 2.9 seconds is just short of the delay and the further 0.2 makes 3.1, so the switch is caught
  // between the two. The 30 seconds spent earlier do not count towards it.
  ui.advance(2.9);
  EXPECT_EQ(ui.window().content(), splash);
  ui.advance(0.2);
  ASSERT_EQ(ui.window().content(), delegate->navigationController.get());
  EXPECT_TRUE(logged("switchView...==========================="));
  EXPECT_FALSE(Application::shared().isStatusBarHidden());

  auto* tabs = delegate->myTabViewController.get();
  ASSERT_EQ(delegate->navigationController->topViewController(), tabs);
  EXPECT_EQ(tabs->tabBar()->backgroundImage(), "bottom.png");
  EXPECT_TRUE(delegate->navigationController->isNavigationBarHidden());
  // Images and titles are matched by index, so the two lists must stay in the same tab order.
  const std::vector<std::string> images{"ipc30.png", "picture30.png", "record30.png", "about"};
  const std::vector<std::string> titles{"Cameras", "Snapshots", "Recordings", "About"};
  ASSERT_EQ(tabs->viewControllers().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(tabs->viewControllers()[i]->tabBarItem().imageName, images[i]);
    EXPECT_EQ(tabs->viewControllers()[i]->tabBarItem().title, titles[i]);
  }
  EXPECT_EQ(tabs->selectedViewController(), delegate->cameraViewController.get());
}

TEST_F(AppDelegateTest, TabletSplashUsesItsOwnLayout) {
  // Set before launching, because the splash and its layout are made during launch.
  Application::shared().setDeviceKind(orvella::DeviceKind::Tablet);
  launch();
  auto* splash = dynamic_cast<StartViewController*>(ui.window().content());
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->layoutName(), "StartView_Ipad");
  EXPECT_EQ(splash->imgView->frame().size.width, 768);
  // Bottom edge 50 points above the screen's, centred.
  const auto label = splash->versionLabel->frame();
  EXPECT_EQ(label.maxY(), 1024 - 50);
  // Centring written without a division: twice the left edge plus the width is the screen's width.
  // A label 200 wide would start at 284, and 2 * 284 + 200 = 768.
  EXPECT_EQ(label.x() * 2 + label.width(), 768);
}

TEST_F(AppDelegateTest, LaunchURLOfTheSchemeOnlyLogs) {
  struct Case {
    const char* url;
    bool logs;
  };
  // The second URL only begins with the scheme's name and the third has the name in its host, so
  // neither a prefix match nor a search of the whole URL would pass.
  for (const Case& c : {Case{"quorlavex://camera?did=X", true}, Case{"quorlavexx://a", false},
                        Case{"https://quorlavex.example/", false}, Case{"", false}}) {
    SCOPED_TRACE(c.url);
    held.reset();
    const long before = timesLogged("处理连接。。");
    launch(c.url);
    EXPECT_EQ(timesLogged("处理连接。。") - before, c.logs ? 1 : 0);
    // Whatever the URL, nothing else may change: no URL is opened, the splash still shows and the
    // built-in string still goes to the library.
    EXPECT_TRUE(ui.openedURLs().empty());
    EXPECT_NE(dynamic_cast<StartViewController*>(ui.window().content()), nullptr);
    EXPECT_EQ(held.initStringsPassed(), std::vector<std::string>{P2P_DEFAULT_INIT_STRING});
    held.finishDetection();
    delegate.reset();
  }
}

TEST_F(AppDelegateTest, WindowSwitchingKeepsOnePlayerAndSwitchBackRestoresTheTabs) {
  // Detection stays held for the whole test, so the start thread's own switch cannot come between
  // the ones made here.
  launch();
  // Even with no player shown (here: the splash still up) switchBack brings the tabs.
  delegate->switchBack();
  EXPECT_EQ(ui.window().content(), delegate->navigationController.get());
  EXPECT_FALSE(Application::shared().isStatusBarHidden());

  auto player = std::make_shared<StandInPlayer>();
  delegate->switchPlaybackView(player);
  EXPECT_EQ(ui.window().content(), player.get());
  // The tabs are taken off the window, not covered by the player.
  EXPECT_EQ(ui.window().subviews().size(), 1u);
  EXPECT_TRUE(Application::shared().isStatusBarHidden());
  delegate->switchBack();
  EXPECT_EQ(ui.window().content(), delegate->navigationController.get());
  EXPECT_EQ(delegate->playbackViewController, nullptr);
  // The test's own pointer is the last one, so neither the delegate nor the window still holds the
  // player.
  EXPECT_EQ(player.use_count(), 1);

  auto live = std::make_shared<StandInLiveView>();
  delegate->switchPlayView(live);
  EXPECT_EQ(ui.window().content(), live.get());
  EXPECT_TRUE(Application::shared().isStatusBarHidden());
}

TEST_F(AppDelegateTest, ModeSwitchBuildsNewTabsInTheSameOrder) {
  {
    // One camera of each kind, so that each mode has exactly one to list. The inner scope closes
    // this store before the application opens its own.
    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera("Door", "ORVL-000001-PNCH", "admin", "", nullptr));
    seed.selectP2PAll(false);
    ASSERT_TRUE(seed.AddIpCamera("Garage", "127.0.0.1", "8081", "admin", ""));
  }
  launchToTabs();
  // Weak pointers watch the old screens without keeping them alive. If one has not expired after
  // the switch, something still owns a screen of the old mode.
  std::vector<std::weak_ptr<orvella::ViewController>> before;
  for (auto& tab : delegate->myTabViewController->viewControllers()) before.push_back(tab);
  std::weak_ptr<orvella::ViewController> oldTabBar = delegate->myTabViewController;
  EXPECT_EQ(delegate->m_pCameraListMgt->GetCameraAtIndex(0)->did, "ORVL-000001-PNCH");

  chooseFromMenu(localized("addresscameras"));
  EXPECT_TRUE(logged("OrvellaAppDelegate changeP2PAndDDNS()"));
  EXPECT_EQ(ui.window().content(), delegate->navigationController.get());
  EXPECT_TRUE(oldTabBar.expired());
  const auto& after = delegate->myTabViewController->viewControllers();
  ASSERT_EQ(after.size(), 4u);
  for (const auto& old : before) EXPECT_TRUE(old.expired());
  EXPECT_NE(dynamic_cast<CameraViewController*>(after[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<PictureViewController*>(after[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<RecordViewController*>(after[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<AboutViewController*>(after[3].get()), nullptr);
  EXPECT_EQ(delegate->myTabViewController->tabBar()->backgroundImage(), "bottom.png");

  // Every screen lists cameras reached by address now, from the one new store.
  CameraListMgt* store = delegate->m_pCameraListMgt.get();
  EXPECT_FALSE(delegate->cameraViewController->isP2P());
  EXPECT_FALSE(delegate->picViewController->isP2P());
  EXPECT_FALSE(delegate->recViewController->isP2P());
  EXPECT_EQ(delegate->cameraViewController->cameraListMgt(), store);
  EXPECT_EQ(delegate->picViewController->cameraListMgt(), store);
  EXPECT_EQ(delegate->recViewController->cameraListMgt(), store);
  // Just the camera added by address; the P2P one is not listed in this mode but is still stored,
  // as the switch back at the end shows.
  ASSERT_EQ(store->GetCount(), 1);
  EXPECT_EQ(store->GetIpCameraAtIndex(0)->ipaddr, "127.0.0.1");
  // Neither the splash nor the library's start-up comes again.
  EXPECT_EQ(held.initStrings.size(), 1u);

  chooseFromMenu("P2P");
  EXPECT_EQ(delegate->m_pCameraListMgt->GetCameraAtIndex(0)->did, "ORVL-000001-PNCH");
}

// Gives a list's bytes exactly as writePropertyList lays them out, by way of a temporary folder,
// so the server file itself is not touched. Returns an empty string if the folder or the file
// cannot be made.
std::string xmlList(const PlistValue& value) {
  char folder[] = "/tmp/orvella-plist-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string path = std::string(folder) + "/list";
  std::string bytes;
  if (orvella::writePropertyList(path, value)) orvella::readFile(path, bytes);
  std::filesystem::remove_all(folder);
  return bytes;
}

TEST_F(AppDelegateTest, BadServerFilesGiveTheBuiltInStringAndAreKept) {
  // The longest string accepted. The encoded part is 22 characters, so 22 + 1 + 1000 = 1023; one
  // more letter gives the 1024 of the case that is refused.
  const std::string text1023 = encStr("1;127.0.0.9") + "-" + std::string(1000, 'A');
  ASSERT_EQ(text1023.size(), P2P_MAX_INIT_STRING);
  struct Case {
    const char* name;
    std::string bytes;
    // Whether the file is moved to the .damaged-1 name. One that cannot be read as text and flag
    // is; one that reads well but holds too long a string stays where it is, and both lead to the
    // built-in string.
    bool setAside;
    std::string expected;
    const char* logs;
  };
  const Case cases[] = {
      {"UTF-16 text holding U+0000", orvella::test::binaryListWithNulText(), true,
       P2P_DEFAULT_INIT_STRING, "cannot be read: set aside as"},
      {"cut short", "<?xml version=\"1.0\"?><plist><array><string>AB", true,
       P2P_DEFAULT_INIT_STRING, "cannot be read: set aside as"},
      {"text without its flag", xmlList(PlistValue::Array{kStoredInitString}), true,
       P2P_DEFAULT_INIT_STRING, "cannot be read: set aside as"},
      {"text of 1024 characters", xmlList(PlistValue::Array{text1023 + "A", false}), false,
       P2P_DEFAULT_INIT_STRING, "more than 1023: the built-in one is used"},
      {"text of 1023 characters", xmlList(PlistValue::Array{text1023, false}), false, text1023,
       "使用更改的服务器地址"},
      {"binary list of 200 KB", orvella::test::binaryArrayList(200'000), true,
       P2P_DEFAULT_INIT_STRING, "cannot be read: set aside as"},
  };
  const std::string server = OrvellaAppDelegate::serverFilePath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(server);
    // A copy left by the round before could otherwise pass for this round's.
    std::filesystem::remove(server + ".damaged-1");
    // Written as raw bytes, since most of these cases cannot be produced through writeServerFile.
    ASSERT_TRUE(orvella::writeFileAtomically(server, c.bytes));
    held.reset();
    launch();
    EXPECT_EQ(held.initStringsPassed(), std::vector<std::string>{c.expected});
    const std::vector<std::string> lines = ui.logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
      return line.find(c.logs) != std::string::npos;
    }));
    std::string kept;
    EXPECT_TRUE(orvella::readFile(c.setAside ? server + ".damaged-1" : server, kept));
    EXPECT_EQ(kept, c.bytes) << "the file is kept byte for byte";
    // Set aside means moved, not copied: the original path must then be empty.
    EXPECT_EQ(std::filesystem::exists(server), !c.setAside);
    held.finishDetection();
    delegate.reset();
  }
}

TEST_F(AppDelegateTest, ServerLookupRunsOffTheMainThread) {
  // The library's start-up resolving a host name that does not answer: held until released.
  struct Lookup {
    // Has to be declared before answered, which is initialised from it.
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    // Releasing in the destructor means that an ASSERT leaving the test early also frees the start
    // thread, before TearDown destroys the delegate.
    ~Lookup() { answer.set_value(); }
  };
  auto lookup = std::make_shared<Lookup>();
  AppServices services = held.services();
  // Holds its own copy of the shared future, so it does not depend on the Lookup, which is
  // destroyed while the start thread may still be inside wait().
  services.initialize = [answered = lookup->answered](const char*) {
    answered.wait();
    return 0;
  };
  delegate = std::make_unique<OrvellaAppDelegate>(services);
  ASSERT_TRUE(ui.launch(*delegate));  // returns while the lookup still waits
  // Well past the three seconds, yet the splash must remain, because the start thread has not got
  // through the library's start-up.
  ui.advance(10);
  EXPECT_NE(dynamic_cast<StartViewController*>(ui.window().content()), nullptr);
  // Answers the lookup. Detection is released next, and the usual three seconds follow.
  lookup.reset();
  finishDetection();
  ui.advance(3.0);
  EXPECT_EQ(ui.window().content(), delegate->navigationController.get());
}

// Each round stores one camera, damages the key or the database, launches, and checks the alert,
// where the damaged bytes went and whether the database was left alone.
TEST_F(AppDelegateTest, CameraListSaysWhatTheStoredDataLost) {
  const std::string docs = orvella::documentsPath();
  const std::string db = docs + "/ZEV_P2P_CAMERA_DB";
  const std::string key = db + ".key";
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* titleKey;  // of the alert, none for sound files
    // The file whose bytes are noted after the damage, and the path where the same bytes must be
    // found after launching. A bad key stays under its own name, while an unreadable database
    // moves to .damaged-1. Both are empty when there is no such file to follow.
    std::string damagedFile;
    std::string keptAs;
  };
  const Case cases[] = {
      {"sound files", [] {}, nullptr, "", ""},
      {"key removed", [&] { std::filesystem::remove(key); }, "PasswordsLockedTitle", "", ""},
      {"key cut short", [&] { orvella::writeFileAtomically(key, "0123456789"); },
       "PasswordsLockedTitle", key, key},
      {"another key", [&] { orvella::writeFileAtomically(key, std::string(32, 'k')); },
       "PasswordsLockedTitle", key, key},
      {"database of other bytes", [&] { orvella::writeFileAtomically(db, std::string(4096, 'x')); },
       "CameraListDamagedTitle", db, db + ".damaged-1"},
      {"database of a newer version",
       [&] {
         // Local to the lambda, so the connection is closed before the application opens the
         // database.
         orvella::SqliteConnection file;
         ASSERT_TRUE(file.open(db) && file.execute("PRAGMA user_version=2"));
       },
       "CameraListNewerTitle", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous round's database, key and set-aside copies, so that .damaged-1 is again
    // the first free name.
    std::filesystem::remove_all(docs);
    {
      // As the application leaves them: every table made, one camera with a sealed password.
      CameraListMgt cameras;
      // These two are made just for their tables. Were a table missing, the launch would add it
      // and the byte-for-byte comparison of the database would fail.
      PicPathManagement pictures;
      RecPathManagement recordings;
      // Has a password, unlike the other tests' cameras, so that a lost or wrong key leaves
      // something locked.
      ASSERT_TRUE(cameras.AddCamera("Door", "ORVL-000001-PNCH", "admin", "Kp4-kept", nullptr));
    }
    c.damage();
    std::string damaged, database;
    // Both files are read after the damage and before the launch, so a later difference can only
    // come from the application.
    orvella::readFile(c.damagedFile, damaged);
    orvella::readFile(db, database);
    held.reset();
    launchToTabs();
    orvella::AlertView* alert = ui.alert();
    if (!c.titleKey) {
      EXPECT_EQ(alert, nullptr);
    } else {
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->title(), orvella::localized(c.titleKey));
      picture(std::string("camera-list-alert-") + c.titleKey);
      // Looks for an OK button lying directly on the alert, so one belonging to another view is
      // not tapped by mistake.
      auto* ok = ui.find<orvella::Button>([&](orvella::Button& b) {
        return b.superview() == alert && b.title(orvella::ControlState::Normal) == "OK";
      });
      ASSERT_NE(ok, nullptr);
      ui.tap(ok);
      EXPECT_EQ(ui.alert(), nullptr);
    }
    if (!c.keptAs.empty()) {
      std::string kept;
      EXPECT_TRUE(orvella::readFile(c.keptAs, kept));
      EXPECT_EQ(kept, damaged) << "the damaged file is kept byte for byte";
    }
    // Holds for the sound, key and newer-version cases alike: the launch must not write to a
    // database it cannot fully use, nor change a good one.
    if (c.damagedFile != db) {
      // The sealed password stays as stored, for the right key to open again.
      std::string after;
      orvella::readFile(db, after);
      EXPECT_EQ(after, database);
    }
    held.finishDetection();
    delegate.reset();
  }
}

// The real library, the real channel manager and a simulated camera reached by hole punching.
class AppDelegateSessionTest : public AppDelegateTest {
 protected:
  static constexpr const char* kDid = "ORVL-000001-PNCH";

  // The order matters: the base class sets the home folder that the seeded camera is stored in,
  // and both the simulator and the camera must be there before a test launches.
  void SetUp() override {
    AppDelegateTest::SetUp();
    orvella::SimConfig config;
    config.servers.resize(3);
    orvella::DeviceConfig device;
    device.did = kDid;
    device.punch = true;
    config.devices.push_back(device);
    sim = std::make_unique<orvella::CamSim>(config);
    ASSERT_TRUE(sim->ok());
    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera("Door", kDid, "admin", "", nullptr));
  }
  void TearDown() override {
    // The delegate goes first, so its sessions end while the simulated camera still exists. The
    // base class then resets a pointer that is already empty, which does nothing.
    delegate.reset();
    sim.reset();
    AppDelegateTest::TearDown();
  }

  bool waitFor(const std::function<bool()>& pred, double seconds) {
    return orvella::test::runUntil(ui, pred, seconds);
  }
  // The device's side alone; online() adds the client's side.
  bool connected() { return sim->device(kDid)->connected(); }
  // Both ends: the camera list has heard the session come on line (the device may count itself
  // connected while the client's connect is still finishing).
  bool online() {
    // The one seeded camera. The entry is checked for null before its status is read.
    CameraEntryPtr entry = delegate->m_pCameraListMgt->GetCameraAtIndex(0);
    return connected() && entry && entry->ppppstatus == 2;
  }

  std::unique_ptr<orvella::CamSim> sim;
};

TEST_F(AppDelegateSessionTest, BackgroundClosesTheLiveViewAndStopsSessionsForegroundRestarts) {
  // Built without held's services, so detection is not held and the library's own start-up runs.
  delegate = std::make_unique<OrvellaAppDelegate>();
  ASSERT_TRUE(ui.launch(*delegate));
  ASSERT_TRUE(
      waitFor([&] { return ui.window().content() == delegate->navigationController.get(); }, 20));
  // Waits for both ends, so that going to the background meets a finished session and not a
  // connect still under way.
  ASSERT_TRUE(waitFor([&] { return online(); }, 20)) << "the camera list started no session";

  auto live = std::make_shared<StandInLiveView>();
  StandInFourPaneLive fourPaneLive;
  // Both kinds of live view are in place at once, so that one trip to the background has to stop
  // each of them.
  delegate->switchPlayView(live);
  delegate->setMoreViewPlayProtocol(&fourPaneLive);
  ui.enterBackground();
  EXPECT_TRUE(logged("applicationDidEnterBackground"));
  EXPECT_EQ(live->stops, std::vector<int>{1});  // closed without the disconnect toast
  EXPECT_EQ(fourPaneLive.stops, 1);
  EXPECT_EQ(ui.window().content(), delegate->navigationController.get());
  EXPECT_EQ(delegate->playViewController, nullptr);
  // The library's force-close sends no close: the device forgets the client when its heartbeats
  // stop, six seconds on this path.
  EXPECT_TRUE(waitFor([&] { return !connected(); }, 15)) << "the session outlived the background";

  // fourPaneLive is a local and is gone before TearDown destroys the delegate, so its address must
  // not stay registered.
  delegate->setMoreViewPlayProtocol(nullptr);
  ui.enterForeground();
  EXPECT_TRUE(logged("applicationWillEnterForeground"));
  EXPECT_TRUE(waitFor([&] { return connected(); }, 20)) << "no session after the foreground";
  // The live view is not reopened.
  EXPECT_EQ(ui.window().content(), delegate->navigationController.get());
  // Still the single stop from the background; coming back does not close the view a second time.
  EXPECT_EQ(live->stops.size(), 1u);
}

}  // namespace
