/*
 * Exercises the toolkit's controllers, hit testing, gestures, text fields, scrolling and
 * animation, with UiHarness supplying the touches and moving the clock. A typical test shows a
 * Screen, adds views to its root view, acts through the harness and compares what the callbacks
 * recorded. Screens write to one shared log, which takeCalls empties, so a comparison covers only
 * the calls since the last take. FieldRecorder does the like for text fields and can also refuse a
 * change. Time passes through advance(), which lets delays be checked just before and just after
 * they run out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

namespace orvella {
namespace {

// Shared by every Screen in the process and not cleared between tests, so a test that compares the
// log needs it empty at its start.
std::vector<std::string> g_calls;

// Records its appearance calls as "name:willAppear" and so on.
class Screen : public ViewController {
 public:
  explicit Screen(std::string name) : m_name(std::move(name)) {}
  void viewWillAppear(bool) override { g_calls.push_back(m_name + ":willAppear"); }
  void viewDidAppear(bool) override { g_calls.push_back(m_name + ":didAppear"); }
  void viewWillDisappear(bool) override { g_calls.push_back(m_name + ":willDisappear"); }
  void viewDidDisappear(bool) override { g_calls.push_back(m_name + ":didDisappear"); }
  void didReceiveMemoryWarning() override { g_calls.push_back(m_name + ":memory"); }

 private:
  std::string m_name;
};

// Swapping with an empty list returns the log and clears it in one step. Calling it without using
// the result discards the calls of a setup step.
std::vector<std::string> takeCalls() {
  std::vector<std::string> calls;
  calls.swap(g_calls);
  return calls;
}

using Calls = std::vector<std::string>;

TEST(TabBarTest, AFingerOnATabsSlotChoosesThatTab) {
  UiHarness ui;
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({std::make_shared<ViewController>(), std::make_shared<ViewController>(),
                            std::make_shared<ViewController>(),
                            std::make_shared<ViewController>()});
  ui.show(tabs);
  const Rect screen = Application::shared().screenBounds();
  // Half the bar's height up from the bottom edge, the middle of the bar.
  const double y = screen.height() - TabBarController::kBarHeight / 2;
  const double slot = screen.width() / 4;
  // On a screen 320 points wide a slot is 80, so this touches x = 200, the middle of the third
  // slot, index 2.
  ui.tapAt({slot * 2 + slot / 2, y});
  EXPECT_EQ(tabs->selectedIndex(), 2);
  ui.tapAt({slot - 1, y});  // the last point of the first slot
  EXPECT_EQ(tabs->selectedIndex(), 0);
  // At x = 241 this is over the fourth slot but five points above the bar, so the first tab stays
  // chosen.
  ui.tapAt({slot * 3 + 1, screen.height() - TabBarController::kBarHeight - 5});  // above the bar
  EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST(AppearanceTest, PassesThroughNavigationTabsModalsAndWindowSwitches) {
  UiHarness ui;
  auto list = std::make_shared<Screen>("list");
  auto pictures = std::make_shared<Screen>("pictures");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({list, pictures});
  auto nav = std::make_shared<NavigationController>(tabs);
  nav->setNavigationBarHidden(true);
  ui.show(nav);
  // Only the selected tab's screen hears of it; pictures is held but not shown.
  EXPECT_EQ(takeCalls(), (Calls{"list:willAppear", "list:didAppear"}));

  // In a switch both "will" calls come before both "did" calls, the leaving screen first in each
  // pair. The pushes, modals and window switches below keep the same order.
  ui.tapTab(tabs.get(), 1);
  EXPECT_EQ(takeCalls(), (Calls{"list:willDisappear", "pictures:willAppear", "list:didDisappear",
                                "pictures:didAppear"}));
  ui.tapTab(tabs.get(), 0);
  takeCalls();

  auto form = std::make_shared<Screen>("form");
  // list sits in the tab controller, not directly in nav, so its navigationController() has to
  // look up through its parents. The push covers the whole tab controller, which passes the calls
  // on to list.
  list->navigationController()->pushViewController(form, true);
  EXPECT_EQ(takeCalls(), (Calls{"list:willDisappear", "form:willAppear", "list:didDisappear",
                                "form:didAppear"}));
  EXPECT_EQ(ui.topController(), form.get());
  nav->popViewController(true);
  EXPECT_EQ(takeCalls(), (Calls{"form:willDisappear", "list:willAppear", "form:didDisappear",
                                "list:didAppear"}));
  // The local pointer keeps form alive after the pop, so its cleared parent can be checked.
  EXPECT_EQ(form->parent(), nullptr);

  // A modal over a tab: the tab screen disappears and comes back when it is dismissed.
  auto fourPane = std::make_shared<Screen>("four");
  list->presentViewController(fourPane, true);
  EXPECT_EQ(takeCalls(), (Calls{"list:willDisappear", "four:willAppear", "list:didDisappear",
                                "four:didAppear"}));
  EXPECT_EQ(ui.presented(), fourPane.get());
  // list made the call, but the outermost container, nav, counts as the presenter.
  EXPECT_EQ(fourPane->presentingViewController(), nav.get());
  auto settings = std::make_shared<Screen>("settings");
  fourPane->presentViewController(settings, true);
  takeCalls();
  ui.memoryWarning();
  // Every screen held hears it, shown or not; the popped form is gone.
  EXPECT_EQ(takeCalls(),
            (Calls{"list:memory", "pictures:memory", "four:memory", "settings:memory"}));
  fourPane->dismissViewController(true);  // drops settings, leaves four up
  EXPECT_EQ(takeCalls(), (Calls{"settings:willDisappear", "four:willAppear",
                                "settings:didDisappear", "four:didAppear"}));
  // With nothing presented over it any more, the same call now takes four itself down.
  fourPane->dismissViewController(true);
  EXPECT_EQ(takeCalls(), (Calls{"four:willDisappear", "list:willAppear", "four:didDisappear",
                                "list:didAppear"}));
  EXPECT_EQ(ui.presented(), nullptr);

  // Switching the window to a player and back.
  auto player = std::make_shared<Screen>("player");
  // The calls reach list through nav and the tab controller, though neither records anything
  // itself.
  ui.window().setContent(player);
  EXPECT_EQ(takeCalls(), (Calls{"list:willDisappear", "player:willAppear", "list:didDisappear",
                                "player:didAppear"}));
  // The old content's view has left the window and only the player's remains.
  EXPECT_EQ(ui.window().subviews().size(), 1u);
  ui.window().setContent(nav);
  EXPECT_EQ(takeCalls(), (Calls{"player:willDisappear", "list:willAppear", "player:didDisappear",
                                "list:didAppear"}));

  // Pushing twice then popping to root: only the one shown and the root hear of it.
  nav->pushViewController(std::make_shared<Screen>("a"), false);
  nav->pushViewController(std::make_shared<Screen>("b"), false);
  takeCalls();
  nav->popToRootViewController(false);
  EXPECT_EQ(takeCalls(),
            (Calls{"b:willDisappear", "list:willAppear", "b:didDisappear", "list:didAppear"}));
}

TEST(HitTestTest, HiddenAndTouchIgnoringViewsPassTouchesBelow) {
  UiHarness ui;
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  View* root = screen->view();
  // The views added after this one lie over it at the same place, and each has its own reason to
  // let the touch through.
  auto below = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 100, 100});
  auto glView = std::make_shared<View>(Rect{0, 0, 100, 100});
  // Ignoring touches covers the view's children too: the enabled button added to it below must not
  // take the tap.
  glView->setUserInteractionEnabled(false);
  auto hiddenOverlay = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 100, 100});
  hiddenOverlay->setHidden(true);
  auto faded = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 100, 100});
  // Not hidden, but fully transparent, which is enough to be passed over.
  faded->setAlpha(0.0);
  root->addSubview(below);
  root->addSubview(glView);
  glView->addSubview(std::make_shared<Button>(ButtonType::Custom,
                                              Rect{0, 0, 100, 100}));  // inside an ignoring view
  root->addSubview(hiddenOverlay);
  root->addSubview(faded);
  int taps = 0;
  below->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
  EXPECT_EQ(ui.window().hitTest({50, 50}), below.get());
  ui.tapAt({50, 50});
  EXPECT_EQ(taps, 1);

  // A plain view's touches go up the chain to its controller.
  struct Catcher : Screen {
    using Screen::Screen;
    int began = 0;
    void touchesBegan(const TouchSet&) override { ++began; }
  };
  auto catcher = std::make_shared<Catcher>("c");
  ui.show(catcher);
  auto plain = std::make_shared<View>(Rect{10, 200, 50, 50});
  catcher->view()->addSubview(plain);
  // The point lies inside plain, which spans (10, 200) to (60, 250) and handles no touches itself.
  ui.tapAt({20, 210});
  EXPECT_EQ(catcher->began, 1);
  // Where no subview lies the controller's own view is hit; outside the window the answer is null.
  EXPECT_EQ(ui.window().hitTest({5, 5}), catcher->view());
  EXPECT_EQ(ui.window().hitTest({-5, 5}), nullptr);
}

// A 20-point square at the top left of a 100 x 50 view at (50, 50), under the view's transform and
// its own; touches and conversions find it where it is drawn.
TEST(HitTestTest, TouchesAndConversionsFollowEveryTransform) {
  struct Case {
    const char* name;
    Transform outer, inner;
    Point scrolled;  // the outer view's bounds origin
    Point centre;    // where the square's centre is drawn, in the root's space
  };
  // The outer view turns about its centre (100, 75). Unturned, the square's centre is drawn at
  // (60, 60), which is (-40, -15) from there; a quarter turn makes that (15, -40), hence (115,
  // 35). With the inner move of 5 it starts at (-35, -15) and lands at (115, 40). The second of
  // two nested turns is about the square's own centre and so leaves that point in place.
  const Case cases[] = {
      {"none", {}, {}, {}, {60, 60}},
      {"quarter turn", {90}, {}, {}, {115, 35}},
      {"half turn", {180}, {}, {}, {140, 90}},
      {"quarter turn back", {-90}, {}, {}, {85, 115}},
      {"scaled twice", {0, 2}, {}, {}, {70, 70}},
      {"moved", {0, 1, {10, -20}}, {}, {}, {70, 40}},
      {"scrolled", {}, {}, {0, 5}, {60, 55}},
      {"nested turn and move", {90}, {0, 1, {5, 0}}, {}, {115, 40}},
      {"nested turns", {90}, {90}, {}, {115, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto outer = std::make_shared<View>(Rect{50, 50, 100, 50});
    auto square = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 20, 20});
    outer->setTransform(c.outer);
    outer->setBoundsOrigin(c.scrolled);
    square->setTransform(c.inner);
    outer->addSubview(square);
    root->addSubview(outer);
    const Point local = square->bounds().center();
    // root is in no window, so the conversion ends in root's own space, where the expected centres
    // are given.
    const Point drawn = square->convertToWindow(local);
    EXPECT_NEAR(drawn.x, c.centre.x, 1e-9);
    EXPECT_NEAR(drawn.y, c.centre.y, 1e-9);
    // The way back has to undo each transform, so the drawn centre must give the square's local
    // centre again.
    const Point back = square->convertFromWindow(c.centre);
    EXPECT_NEAR(back.x, local.x, 1e-9);
    EXPECT_NEAR(back.y, local.y, 1e-9);
    EXPECT_EQ(root->hitTest(c.centre), square.get());
    // Only the centre is compared, as a turn or a scale may change the box's size.
    const Rect box = square->convertRect(square->bounds(), root.get());
    EXPECT_NEAR(box.center().x, c.centre.x, 1e-9);
    EXPECT_NEAR(box.center().y, c.centre.y, 1e-9);
  }
}

TEST(HitTestTest, ButtonSendsTouchUpInsideOnlyWhenReleasedOverIt) {
  UiHarness ui;
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{10, 10, 80, 40});
  screen->view()->addSubview(button);
  std::vector<std::string> events;
  button->addAction(ControlEvent::TouchDown, [&](Control&) { events.push_back("down"); });
  button->addAction(ControlEvent::TouchUpInside, [&](Control&) { events.push_back("up"); });
  ui.touchDown(button.get());
  EXPECT_TRUE(button->isHighlighted());
  // The false releases the finger away from the button, so no touch up inside is sent.
  ui.touchUp(button.get(), false);
  EXPECT_EQ(events, (std::vector<std::string>{"down"}));
  ui.tap(button.get());
  EXPECT_EQ(events, (std::vector<std::string>{"down", "down", "up"}));
  button->setEnabled(false);
  // A disabled button sends neither event, so the count stays at three.
  ui.tap(button.get());
  EXPECT_EQ(events.size(), 3u);
}

TEST(GestureTest, SingleTapWaitsForDoubleTapToFail) {
  UiHarness ui;
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  auto picture = std::make_shared<View>(Rect{0, 0, 320, 400});
  screen->view()->addSubview(picture);
  std::vector<std::string> seen;
  auto single =
      std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { seen.push_back("single"); });
  auto twice =
      std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { seen.push_back("double"); });
  twice->setNumberOfTapsRequired(2);
  auto twoFinger =
      std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { seen.push_back("two"); });
  twoFinger->setNumberOfTouchesRequired(2);
  // One finger tapping once is also how a double tap begins, so single may act only after the
  // other two recognizers have failed.
  single->requireGestureRecognizerToFail(twice);
  single->requireGestureRecognizerToFail(twoFinger);
  picture->addGestureRecognizer(single);
  picture->addGestureRecognizer(twice);
  picture->addGestureRecognizer(twoFinger);

  ui.tap(picture.get());
  EXPECT_TRUE(seen.empty());  // the double tap may still come
  // The wait ends between 0.3 and 0.4 seconds after the tap: nothing has come at 0.3, and single
  // has come at 0.4.
  ui.advance(0.3);
  EXPECT_TRUE(seen.empty());
  ui.advance(0.1);
  EXPECT_EQ(seen, (std::vector<std::string>{"single"}));

  seen.clear();
  ui.doubleTap(picture.get());
  // Long enough for a late single to show up, which would make the list differ.
  ui.advance(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"double"}));

  seen.clear();
  ui.twoFingerTap(picture.get());
  ui.advance(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"two"}));

  seen.clear();  // two taps too far apart in time are two single taps
  ui.tap(picture.get());
  ui.advance(0.5);
  ui.tap(picture.get());
  ui.advance(0.5);
  EXPECT_EQ(seen, (std::vector<std::string>{"single", "single"}));

  seen.clear();  // a finger that slides is no tap
  ui.swipe({100, 100}, {200, 100});
  ui.advance(1);
  EXPECT_TRUE(seen.empty());
}

TEST(GestureTest, LongPressActsWhenItBegins) {
  UiHarness ui;
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  auto pane = std::make_shared<View>(Rect{0, 0, 160, 120});
  screen->view()->addSubview(pane);
  std::vector<GestureRecognizer::State> states;
  // Each call logs the state the recognizer is in, so the beginning and the end of a press can be
  // told apart.
  pane->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>(
      [&](GestureRecognizer& g) { states.push_back(g.state()); }));
  ui.tap(pane.get());
  EXPECT_TRUE(states.empty());
  // Sent to the window directly so that the finger stays down while the clock moves on.
  ui.window().sendTouches(Window::Phase::Began, {{80, 60}});
  ui.advance(0.49);
  EXPECT_TRUE(states.empty());
  // Brings the hold to 0.51 seconds. The press begins between 0.49 and there, with the finger
  // still down.
  ui.advance(0.02);
  EXPECT_EQ(states, (std::vector<GestureRecognizer::State>{GestureRecognizer::State::Began}));
  ui.window().sendTouches(Window::Phase::Ended, {{80, 60}});
  EXPECT_EQ(states.back(), GestureRecognizer::State::Ended);
}

struct FieldRecorder : TextFieldDelegate {
  // Holds each offer made, refused ones included, with its range in UTF-16 units.
  std::vector<std::pair<TextRange, std::string>> changes;
  size_t maxUnits = 100;
  int returns = 0, began = 0, ended = 0;
  // Works out the length the text would have after the change and refuses it above maxUnits. With
  // three units in the field and the two of "😀" offered at no range, 3 - 0 + 2 = 5 is refused at a
  // limit of 4.
  bool shouldChangeCharacters(TextField& field, TextRange range, const std::string& text) override {
    changes.push_back({range, text});
    return utf16Length(field.text()) - range.length + utf16Length(text) <= maxUnits;
  }
  // Giving up first responder ends the editing, so one press of return also raises ended.
  bool textFieldShouldReturn(TextField& field) override {
    ++returns;
    field.resignFirstResponder();
    return true;
  }
  void textFieldDidBeginEditing(TextField&) override { ++began; }
  void textFieldDidEndEditing(TextField&) override { ++ended; }
};

TEST(TextFieldTest, DelegateRangesCountUtf16UnitsWithChineseText) {
  UiHarness ui;
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
  screen->view()->addSubview(field);
  FieldRecorder recorder;
  recorder.maxUnits = 4;
  field->setDelegate(&recorder);

  // Typing offers a character at a time, so four characters make four changes, the last one
  // refused.
  ui.type(field.get(), "摄像a😀");
  EXPECT_EQ(field->text(), "摄像a");  // the emoji's two units would make five
  ASSERT_EQ(recorder.changes.size(), 4u);
  EXPECT_EQ(recorder.changes[0].first, (TextRange{0, 0}));
  EXPECT_EQ(recorder.changes[1].first, (TextRange{1, 0}));
  EXPECT_EQ(recorder.changes[2].first, (TextRange{2, 0}));
  EXPECT_EQ(recorder.changes[3].first, (TextRange{3, 0}));
  EXPECT_EQ(recorder.changes[3].second, "😀");

  recorder.maxUnits = 10;
  // At the higher limit the same emoji fits, making five units, and gives the next Backspace a
  // surrogate pair to remove.
  ui.type(field.get(), "😀");
  Keyboard::shared().backspace();
  EXPECT_EQ(recorder.changes.back().first, (TextRange{3, 2}));  // the whole surrogate pair
  EXPECT_EQ(field->text(), "摄像a");
  Keyboard::shared().backspace();
  Keyboard::shared().backspace();
  // The first of these two takes "a" at {2, 1}, the second "像" at {1, 1}.
  EXPECT_EQ(recorder.changes.back().first, (TextRange{1, 1}));
  EXPECT_EQ(field->text(), "摄");
  ui.pressReturn();
  EXPECT_EQ(recorder.returns, 1);
  EXPECT_EQ(recorder.ended, 1);
  EXPECT_FALSE(field->isEditing());
}

// A name from a LAN search answer may hold bytes that are not UTF-8; editing it must not throw.
TEST(TextFieldTest, EditsTextHoldingInvalidBytes) {
  UiHarness ui;
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
  screen->view()->addSubview(field);
  // A lone byte that announces a longer sequence without the bytes to follow it.
  field->setText("\xE9");
  ui.type(field.get(), "x");
  EXPECT_EQ(field->text(), "\xE9x");
  // Two presses empty the field: one takes "x", and one takes the stray byte, which counts as a
  // character.
  Keyboard::shared().backspace();
  Keyboard::shared().backspace();
  EXPECT_EQ(field->text(), "");
}

// The arrow keys, Home and End move the caret a character at a time (a surrogate pair is one);
// typing, Backspace and Delete work where it stands and offer that range to the delegate.
TEST(TextFieldTest, TheCaretMovesAndTheKeysEditWhereItStands) {
  FieldRecorder recorder;  // outlives the window, whose field is still editing at the end
  UiHarness ui;
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
  screen->view()->addSubview(field);
  field->setDelegate(&recorder);
  // Six UTF-16 units: one for "摄", two for the emoji and three for "cam". The caret numbers below
  // count these units, not characters or bytes.
  field->setText("摄😀cam");
  ui.tap(field.get());
  Keyboard& keys = Keyboard::shared();
  const auto left = [&] { keys.moveCaret(CaretMove::Left); };
  const auto right = [&] { keys.moveCaret(CaretMove::Right); };
  // The steps share one field, and each begins where the last one left it, so their order matters.
  // From 6, two lefts reach 4, and "X" goes in there, leaving the caret at 5. Three more go to 4,
  // 3 and then 1, the last over both units of the emoji, which Delete then offers as {1, 2}.
  const struct {
    const char* name;
    std::function<void()> keys;
    std::string text;
    size_t caret;
    // A step that offers nothing repeats the range of the step before it.
    TextRange offered;  // the last range the delegate saw
  } steps[] = {
      {"editing starts at the end", [] {}, "摄😀cam", 6, {}},
      {"two left, a letter",
       [&] { left(), left(), ui.type(field.get(), "X"); },
       "摄😀cXam",
       5,
       {4, 0}},
      {"left over the pair, Delete takes it whole",
       [&] { left(), left(), left(), keys.deleteForward(); },
       "摄cXam",
       1,
       {1, 2}},
      {"Backspace before the caret", [&] { keys.backspace(); }, "cXam", 0, {0, 1}},
      {"nothing left of the start", [&] { left(), keys.backspace(); }, "cXam", 0, {0, 1}},
      {"right, then End and a letter",
       [&] { right(), keys.moveCaret(CaretMove::End), ui.type(field.get(), "9"); },
       "cXam9",
       5,
       {4, 0}},
      {"nothing right of the end", [&] { right(), keys.deleteForward(); }, "cXam9", 5, {4, 0}},
      {"Home and Delete",
       [&] { keys.moveCaret(CaretMove::Start), keys.deleteForward(); },
       "Xam9",
       0,
       {0, 1}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.keys();
    EXPECT_EQ(field->text(), step.text);
    EXPECT_EQ(field->caret(), step.caret);
    // The first step makes no change, so there is no last entry to read yet.
    if (!recorder.changes.empty()) EXPECT_EQ(recorder.changes.back().first, step.offered);
  }

  // A refused change leaves the caret where it was.
  recorder.maxUnits = 4;
  // Moves the caret from 0 to 1. The field already holds four units, so "Z" would make five and is
  // refused.
  right();
  ui.type(field.get(), "Z");
  EXPECT_EQ(field->text(), "Xam9");
  EXPECT_EQ(field->caret(), 1u);

  // The caret is drawn where it stands, and a touch while editing puts it at the nearest character.
  const double atOne = field->caretRect().x();
  keys.moveCaret(CaretMove::End);
  EXPECT_GT(field->caretRect().x(), atOne);
  const Rect text = field->textRect();
  // One point inside the text's left edge is nearest to the place before the first character; one
  // inside the right edge is nearest to the end.
  ui.tapAt(field->convertToWindow({text.x() + 1, text.center().y}));
  EXPECT_EQ(field->caret(), 0u);
  ui.tapAt(field->convertToWindow({text.maxX() - 1, text.center().y}));
  EXPECT_EQ(field->caret(), 4u);
}

TEST(TextFieldTest, KeyboardAnnouncesShowAndHideOnceAcrossFieldChanges) {
  UiHarness ui;
  Application::shared().setDeviceKind(DeviceKind::Phone);
  auto screen = std::make_shared<Screen>("s");
  ui.show(screen);
  auto name = std::make_shared<TextField>(Rect{10, 10, 200, 30});
  auto password = std::make_shared<TextField>(Rect{10, 50, 200, 30});
  // A different type from the first field's, so the change of field must also change the keyboard.
  password->setKeyboardType(KeyboardType::NumberPad);
  screen->view()->addSubview(name);
  screen->view()->addSubview(password);
  std::vector<std::pair<std::string, Rect>> posts;
  double duration = 0;
  for (const char* n : {kKeyboardWillShowNotification, kKeyboardWillHideNotification})
    NotificationCenter::shared().addObserver(&posts, n, [&](const Notification& note) {
      // any_cast throws unless the value was stored as exactly this type, so the test also fixes
      // the types posted under both keys.
      posts.push_back({note.name, std::any_cast<Rect>(note.userInfo.at(kKeyboardFrameEndKey))});
      duration = std::any_cast<double>(note.userInfo.at(kKeyboardAnimationDurationKey));
    });
  ui.tap(name.get());
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].first, kKeyboardWillShowNotification);
  // The keyboard fills the bottom of a 320 x 480 screen: 264 + 216 = 480.
  EXPECT_EQ(posts[0].second, (Rect{0, 264, 320, 216}));
  EXPECT_GT(duration, 0);
  // Moving straight to another field keeps the keyboard up, so neither notification is posted
  // again.
  ui.tap(password.get());
  EXPECT_EQ(posts.size(), 1u);
  EXPECT_TRUE(password->isEditing());
  EXPECT_EQ(Keyboard::shared().type(), KeyboardType::NumberPad);
  EXPECT_TRUE(screen->view()->endEditing());
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].first, kKeyboardWillHideNotification);
  EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST(ScrollViewTest, PagingSettlesOnWholePages) {
  UiHarness ui;
  ScrollView pager(Rect{0, 0, 320, 480});
  pager.setContentSize({320 * 5, 480});
  pager.setPagingEnabled(true);
  // Two hundred points are more than half of a 320-point page, so the pager goes on to the second
  // page.
  pager.drag({-200, 0});
  EXPECT_EQ(pager.contentOffset(), (Point{320, 0}));
  // This reaches 420, which is nearer to 320 than to 640, so it falls back.
  pager.drag({-100, 0});
  EXPECT_EQ(pager.contentOffset(), (Point{320, 0}));
  pager.drag({5000, 0});
  EXPECT_EQ(pager.contentOffset(), (Point{0, 0}));
  // The last page starts at 4 x 320 = 1280; the offset stops there, not at the content's full
  // width of 1600.
  pager.drag({-99999, 0});
  EXPECT_EQ(pager.contentOffset(), (Point{1280, 0}));
}

TEST(AnimationTest, EndValuesAtOnceCompletionAfterTheDuration) {
  UiHarness ui;
  View toast(Rect{0, 0, 100, 30});
  toast.setAlpha(0);
  bool done = false;
  // The changes are made during the call, so alpha reads 1 at once and only the completion waits.
  // done takes the completion's argument, so it turns true only if the animation reports that it
  // finished.
  View::animate(
      0.8, [&] { toast.setAlpha(1); }, [&](bool finished) { done = finished; });
  EXPECT_EQ(toast.alpha(), 1);
  ui.advance(0.79);
  EXPECT_FALSE(done);
  // Brings the time to 0.81 seconds, just past the duration of 0.8.
  ui.advance(0.02);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace orvella
