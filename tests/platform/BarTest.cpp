/*
 * Drives a navigation bar, a toolbar and the UI test harness itself with simulated touches. The
 * bar tests show a screen, set its items, pump the harness and then compare frames or tap views.
 * Custom buttons and item actions append a word to a shared list, so one comparison checks both
 * which control was reached and in what order. The last two tests turn to the harness: its finders
 * must fail with a message that tells what they missed, and its pinch must move two fingers apart.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/test/UiHarness.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"

namespace orvella {
namespace {

// A screen with a bar at the top and a toolbar at the bottom.
struct BarScreen : ViewController {
  // Both bars exist from construction, so a test can reach them through the screen; viewDidLoad
  // only places them in the view.
  std::shared_ptr<NavigationBar> bar = std::make_shared<NavigationBar>(Rect{0, 0, 320, 44});
  std::shared_ptr<Toolbar> tools = std::make_shared<Toolbar>(Rect{0, 416, 320, 44});
  void viewDidLoad() override {
    view()->addSubview(bar);
    view()->addSubview(tools);
  }
};

// The action keeps a reference to taps but its own copy of the title, so the list must outlive
// every tap on the button.
std::shared_ptr<Button> customButton(const std::string& title, double width,
                                     std::vector<std::string>& taps) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, width, 30});
  button->setTitle(title);
  button->addAction(ControlEvent::TouchUpInside,
                    [&taps, title](Control&) { taps.push_back(title); });
  return button;
}

// Every kind of item is a view on its bar that a finger at its centre reaches.
TEST(BarTest, EveryItemIsAViewAFingerReaches) {
  UiHarness ui;
  auto screen = std::make_shared<BarScreen>();
  ui.show(screen);
  std::vector<std::string> taps;
  // Items are listed from the bottom of the stack up: the last one is shown, and the one under it
  // gives the back control its title.
  auto below = std::make_shared<NavigationItem>("Cameras");
  auto top = std::make_shared<NavigationItem>("Front door");
  top->setRightItems(
      {std::make_shared<BarButtonItem>(SystemItem::Done, [&] { taps.push_back("done"); }),
       std::make_shared<BarButtonItem>(customButton("menu", 40, taps))});
  screen->bar->setItems({below, top});
  screen->tools->setItems(
      {std::make_shared<BarButtonItem>(SystemItem::FlexibleSpace),
       std::make_shared<BarButtonItem>("Select all", [&] { taps.push_back("all"); }),
       std::make_shared<BarButtonItem>(SystemItem::FlexibleSpace),
       std::make_shared<BarButtonItem>("Delete", [&] { taps.push_back("delete"); })});
  // Pumped before any view is located, since the checks below depend on positions.
  ui.pump();

  // taps is not cleared between cases, so each case lists everything tapped up to and including
  // its own tap, and the order of the cases matters.
  struct Case {
    const char* name;
    View* view;
    std::vector<std::string> taps;
  };
  // The plain pointers stay valid because the items own the views. In the toolbar, indexes 0 and 2
  // are the flexible spaces, so the tappable items are 1 and 3.
  const Case cases[] = {
      {"done", top->rightItems()[0]->view().get(), {"done"}},
      {"custom", top->rightItems()[1]->view().get(), {"done", "menu"}},
      {"toolbar", screen->tools->items()[1]->view().get(), {"done", "menu", "all"}},
      {"toolbar last", screen->tools->items()[3]->view().get(), {"done", "menu", "all", "delete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.view, nullptr);
    // Hit testing and tapping take window coordinates, so the centre is converted from the view's
    // own.
    const Point centre = c.view->convertToWindow(c.view->bounds().center());
    // The hit must be the item's view itself; a view lying over it would be returned instead.
    EXPECT_EQ(ui.window().hitTest(centre), c.view);
    ui.tapAt(centre);
    EXPECT_EQ(taps, c.taps);
  }
  // The toolbar's flexible spaces push the last item to the right edge.
  EXPECT_EQ(screen->tools->items()[3]->view()->frame().maxX(), 315);

  // The back control names the item below and pops the top one.
  BarItemButton* back = screen->bar->backButton();
  ASSERT_EQ(back->superview(), screen->bar.get());
  EXPECT_EQ(back->title(ControlState::Normal), "Cameras");
  ui.tapAt(back->convertToWindow(back->bounds().center()));
  EXPECT_EQ(screen->bar->topItem(), below.get());
  // With a single item left there is nothing to go back to, so the control leaves the bar. It is
  // still read here, so the bar has to keep the button alive after taking it off.
  EXPECT_EQ(back->superview(), nullptr);
  EXPECT_EQ(screen->bar->titleLabel()->text(), "Cameras");
}

// A title takes the room its bar's items leave, centred on the bar when its text fits there.
TEST(BarTest, TitlesUseTheRoomBetweenTheItems) {
  UiHarness ui;
  auto screen = std::make_shared<BarScreen>();
  ui.show(screen);
  std::vector<std::string> taps;
  struct Case {
    const char* title;
    double left, right;  // widths of custom items; 0 for none
    bool centred;
  };
  // In the last case the items leave 69 to 191, whose middle is 130 and not the bar's 160, so that
  // title cannot be both centred and as wide as the room.
  const Case cases[] = {{"Front door", 60, 50, true},
                        {"Cam 0 Snapshots", 60, 0, true},
                        {"A title far too long to stand centred", 60, 120, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto item = std::make_shared<NavigationItem>();
    // As the screens make it: a label of text 80 points wide.
    auto label = std::make_shared<Label>(Rect{0, 0, 80, 20});
    label->setText(c.title);
    item->setTitleView(label);
    if (c.left > 0)
      item->setLeftItem(std::make_shared<BarButtonItem>(customButton("l", c.left, taps)));
    if (c.right > 0)
      item->setRightItem(std::make_shared<BarButtonItem>(customButton("r", c.right, taps)));
    // Replaces the item of the case before. A single item has none below it, so no back control
    // takes room on the left.
    screen->bar->setItems({item});
    ui.pump();
    const Rect title = label->frame();
    EXPECT_EQ(label->superview(), screen->bar.get());
    // Items start 5 points in from either edge of the 320 point bar, hence 5 on the left and 315
    // on the right.
    EXPECT_GE(title.x(), 5 + c.left);
    EXPECT_LE(title.maxX(), 315 - c.right);
    if (c.centred) {
      EXPECT_EQ(title.center().x, 160);
      // The label must have been widened to its text where needed, whatever width it came with.
      EXPECT_GE(title.width(), measureText(c.title, label->font()).width);
    } else {
      // A gap of 4 points separates the title from each item: with 60 and 120 that is (315 - 120 -
      // 4) - (5 + 60 + 4) = 191 - 69 = 122.
      EXPECT_EQ(title.width(), (315 - c.right - 4) - (5 + c.left + 4));  // all the room
    }
  }
}

TEST(HarnessTest, FindersTouchWhatIsShownAndSayWhatTheyMissed) {
  UiHarness ui;
  auto screen = std::make_shared<BarScreen>();
  ui.show(screen);
  std::vector<std::string> taps;
  auto item = std::make_shared<NavigationItem>("Form");
  auto done = customButton("Done", 50, taps);
  // The button carries both a title and a picture so that it can be found either way; the picture
  // is later sought without its extension.
  done->setBackgroundImage("done_normal.png");
  item->setRightItem(std::make_shared<BarButtonItem>(done));
  screen->bar->setItems({item});
  auto tagged = customButton("tagged", 100, taps);
  tagged->setFrame({20, 200, 100, 40});
  tagged->setTag(7);
  auto hidden = customButton("hidden", 100, taps);
  hidden->setFrame({20, 300, 100, 40});
  hidden->setHidden(true);
  auto covered = customButton("covered", 100, taps);
  covered->setFrame({150, 200, 100, 40});
  screen->view()->addSubview(tagged);
  screen->view()->addSubview(hidden);
  screen->view()->addSubview(covered);
  // Added last, so it lies on top. It spans 140 to 260 by 190 to 250 and encloses the covered
  // button entirely, while the tagged one ends at x = 120 and stays free.
  screen->view()->addSubview(std::make_shared<Button>(ButtonType::Custom, Rect{140, 190, 120, 60}));
  ui.pump();

  EXPECT_TRUE(ui.tapTitle("Done"));
  EXPECT_TRUE(ui.tapImage("done_normal"));
  EXPECT_TRUE(ui.tapTag(7));
  // The first button is tapped twice, once by title and once by picture, and the tagged one once.
  EXPECT_EQ(taps, (std::vector<std::string>{"Done", "Done", "tagged"}));

  // says is only a fragment that the failure message must contain, so the rest of the wording may
  // change.
  struct Case {
    const char* name;
    std::function<void()> touch;
    const char* says;
  };
  const Case cases[] = {
      {"no such title", [&] { ui.tapTitle("Save"); }, "title 'Save'"},
      {"hidden title", [&] { ui.tapTitle("hidden"); }, "title 'hidden'"},
      {"covered title", [&] { ui.tapTitle("covered"); }, "title 'covered'"},
      {"no such picture", [&] { ui.tapImage("cancel.png"); }, "picture 'cancel.png'"},
      {"no such tag", [&] { ui.tapTag(99); }, "tag 99"},
      {"covered view", [&] { ui.tap(covered.get()); }, "is covered by"},
      {"hidden view", [&] { ui.tap(hidden.get()); }, "is not shown"},
      {"no back control", [&] { ui.tapBack(screen->bar.get()); }, "the back control"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestPartResultArray failures;
    {
      // While this object lives, failures raised on this thread go into the array instead of
      // failing the test. Its scope ends before the checks, so that their own failures are
      // reported normally.
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      c.touch();
    }
    // Asserted rather than expected, because the next check reads the first result.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(c.says), std::string::npos)
        << failures.GetTestPartResult(0).message();
  }
  // Still the three taps from before: a touch that fails must not reach any button.
  EXPECT_EQ(taps.size(), 3u);
}

// A pinch is two fingers on the view under the first, their distance going from one span to the
// other.
TEST(HarnessTest, PinchSpreadsTwoFingers) {
  // Records the distance between the fingers at each move; moves with a single finger have no
  // distance and are skipped.
  struct Spans : View {
    using View::View;
    std::vector<double> spans;
    void touchesMoved(const TouchSet& touches) override {
      if (touches.size() == 2)
        spans.push_back(std::hypot(touches[1].location.x - touches[0].location.x,
                                   touches[1].location.y - touches[0].location.y));
    }
  };
  UiHarness ui;
  auto screen = std::make_shared<ViewController>();
  ui.show(screen);
  auto target = std::make_shared<Spans>(Rect{0, 100, 320, 300});
  screen->view()->addSubview(target);
  // The centre is the middle of the target, so even at a span of 120, 60 points either side, both
  // fingers stay inside it.
  ui.pinch({160, 250}, 40, 120);
  // Guards the call to back() below, which is undefined on an empty vector.
  ASSERT_FALSE(target->spans.empty());
  EXPECT_DOUBLE_EQ(target->spans.back(), 120);
  // The distance may repeat but never shrink on the way from 40 to 120; the number of steps is
  // left open.
  EXPECT_TRUE(std::is_sorted(target->spans.begin(), target->spans.end()));
}

}  // namespace
}  // namespace orvella
