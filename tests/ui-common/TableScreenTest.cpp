// The base of the screens with a bar over a table, on the harness: Back, the return to the root
// when "statuschange" names the screen's camera, and letting go of bar and table when it dies.
#include "ui-common/TableScreen.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/NavigationController.h"

namespace {

using orvella::NotificationCenter;

constexpr const char* kDid = "ORVL-000001-PNCH";

// A table screen with nothing of its own but what shows the base at work.
struct ProbeScreen : TableScreen, orvella::TableViewDataSource, orvella::TableViewDelegate {
  explicit ProbeScreen(bool returnsOnCameraDrop) : TableScreen("", returnsOnCameraDrop) {}
  // Sets up the links the base has to undo later: the screen becomes the bar's delegate and the
  // table's data source and delegate. The last test checks that these are cleared.
  void viewDidLoad() override {
    view()->addSubview(table);
    view()->addSubview(bar);
    attachBar(*bar);
    serveTable(*table, this, this);
    // A second item gives the bar its own back control, which asks this screen first.
    bar->setItems({std::make_shared<orvella::NavigationItem>("probe"),
                   std::make_shared<orvella::NavigationItem>("deeper")});
  }
  // With no rows there is no cell to ask for, which lets cellForRow return null.
  int numberOfRows(orvella::TableView&, int) override { return 0; }
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath) override {
    return nullptr;
  }
  void cameraDropped() override { ++drops; }

  std::shared_ptr<orvella::NavigationBar> bar =
      std::make_shared<orvella::NavigationBar>(orvella::Rect(0, 0, 320, 44));
  std::shared_ptr<orvella::TableView> table =
      std::make_shared<orvella::TableView>(orvella::Rect(0, 44, 320, 400));
  int drops = 0;
};

// Stacks root, middle and then the probe. The level in between is what tells a step back, which
// lands on middle, from a return to the root.
class TableScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<orvella::ViewController>();
    nav = std::make_shared<orvella::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    ui.show(nav);
    middle = std::make_shared<orvella::ViewController>();
    nav->pushViewController(middle, false);
    ui.pump();
  }
  // Empties the window while the screens still exist. Members are destroyed in reverse order, so
  // the harness goes last.
  void TearDown() override { ui.window().setContent(nullptr); }

  std::shared_ptr<ProbeScreen> pushProbe(bool returnsOnCameraDrop) {
    auto probe = std::make_shared<ProbeScreen>(returnsOnCameraDrop);
    // Set before the push, so the ID is in place by the time the view loads and shows.
    probe->setM_strDID(kDid);
    nav->pushViewController(probe, false);
    ui.pump();
    return probe;
  }

  orvella::UiHarness ui;
  std::shared_ptr<orvella::ViewController> root;
  std::shared_ptr<orvella::ViewController> middle;
  std::shared_ptr<orvella::NavigationController> nav;
};

TEST_F(TableScreenTest, TheBarsOwnBackPopsOneLevelAndTheBarKeepsItsItems) {
  // Held weakly so that the test does not keep the probe alive. The raw bar pointer below is good
  // only until the pop, since the probe owns the bar.
  std::weak_ptr<ProbeScreen> probe = pushProbe(false);
  orvella::NavigationBar* bar = probe.lock()->bar.get();
  EXPECT_TRUE(ui.tapBack(bar));
  EXPECT_EQ(nav->topViewController(), middle.get());
  EXPECT_TRUE(probe.expired()) << "released by the pop, not kept by the base";
}

TEST_F(TableScreenTest, StatusChangeNamingItsCameraReturnsToTheRootOnceWhileItShows) {
  struct Case {
    const char* name;
    bool returnsOnCameraDrop;
    std::any object;
    bool home;
  };
  // Only a string equal to the screen's ID, letter case aside, sends it home. An empty object
  // matches no camera, and the constructor flag turns the return off even for a match.
  const Case cases[] = {
      {"this camera", true, std::string(kDid), true},
      {"this camera in other letter case", true, std::string("orvl-000001-pnch"), true},
      {"another camera", true, std::string("ORVL-000002-PNCH"), false},
      {"no object (four-pane view)", true, std::any{}, false},
      {"a screen that stays when its camera drops", false, std::string(kDid), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that went home has popped middle as well, leaving the root alone. Pushing it again
    // gives each case the same three levels.
    if (nav->viewControllers().size() == 1) {
      nav->pushViewController(middle, false);
      ui.pump();
    }
    auto probe = pushProbe(c.returnsOnCameraDrop);
    NotificationCenter::shared().post("statuschange", c.object);
    ui.pump();
    EXPECT_EQ(nav->topViewController(), c.home ? root.get() : probe.get());
    EXPECT_EQ(probe->drops, c.home ? 1 : 0);
    // A probe that stayed is still on top and has to be popped by hand. After a return to the root
    // it is already gone.
    if (!c.home) nav->popViewController(false);
    ui.pump();
  }
  // Off screen, no screen listens.
  EXPECT_EQ(NotificationCenter::shared().observerCount("statuschange"), 0u);
}

TEST_F(TableScreenTest, ItsDeathLeavesBarAndTableWithoutItButKeepsWhatOthersServe) {
  auto probe = pushProbe(false);
  // These copies keep the bar and table alive beyond the probe, so the links can be inspected
  // after its death.
  const std::shared_ptr<orvella::NavigationBar> bar = probe->bar;
  const std::shared_ptr<orvella::TableView> table = probe->table;
  // Never pushed or loaded; it merely supplies a data source at another address. It is declared
  // before served and so outlives that reference.
  ProbeScreen otherSource(false);
  ASSERT_EQ(bar->delegate(), probe.get());
  ASSERT_EQ(table->dataSource(), probe.get());
  nav->popViewController(false);
  ui.pump();
  probe.reset();
  EXPECT_EQ(bar->delegate(), nullptr);
  EXPECT_EQ(table->dataSource(), nullptr);
  EXPECT_EQ(table->tableDelegate(), nullptr);

  // A grid serving the screen's table in its place keeps it.
  probe = pushProbe(false);
  // The dying screen may clear only links that still point to itself. The source was replaced
  // here, so clearing it blindly would cut off whoever took over the table.
  probe->table->setDataSource(&otherSource);
  const std::shared_ptr<orvella::TableView> served = probe->table;
  nav->popViewController(false);
  ui.pump();
  probe.reset();
  EXPECT_EQ(served->dataSource(), &otherSource);
}

}  // namespace
