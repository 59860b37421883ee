/*
 * Turns a test's requests into finger phases on the application's window, then runs the main loop
 * so the effects have happened when the helper returns. Helpers that name a view find a point
 * through reach(), rowPoint() or tapFirst(), which hit-test it first; those given bare points skip
 * that check. The points then go through tapAt(), stroke() or touch() to the window, and pump()
 * follows. The application, main loop, notification center and log sink are process-wide, so
 * construction resets them and destruction clears them again. A test calls launch() or show()
 * before touching anything.
 */
#include "platform/test/UiHarness.h"

#include "platform/render/PangoTextMeasurer.h"

#include <gtest/gtest.h>
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <typeinfo>

#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace orvella {

// The loop is reset before it gets this thread and the virtual clock, so nothing queued by an
// earlier test runs under them.
UiHarness::UiHarness() : m_clock(std::make_shared<VirtualClock>()), m_log(std::make_shared<Log>()) {
  MainLoop::main().reset();
  MainLoop::main().adoptCurrentThread();
  MainLoop::main().setClock(m_clock);
  Application::shared().reset();
  NotificationCenter::shared().removeAll();
  // The sink holds its own share of the log rather than this harness, so a call still running on
  // another thread while the harness is destroyed writes to live memory.
  setLogSink([log = m_log](const std::string& line) {
    std::lock_guard<std::mutex> g(log->lock);
    log->lines.push_back(line);
  });
  // Screens are sized with the metrics they are drawn with.
  installPangoTextMeasurer();
}

// The application goes first, while the loop still has the virtual clock. The sink is removed
// last, so lines logged during teardown still land in m_log.
UiHarness::~UiHarness() {
  Application::shared().reset();
  MainLoop::main().reset();
  MainLoop::main().setClock(nullptr);
  NotificationCenter::shared().removeAll();
  setLogSink(nullptr);
}

std::vector<std::string> UiHarness::logLines() const {
  std::lock_guard<std::mutex> g(m_log->lock);
  return m_log->lines;
}

// Counts whole lines equal to the text; a line that merely contains it does not count.
size_t UiHarness::timesLogged(const std::string& line) const {
  std::lock_guard<std::mutex> g(m_log->lock);
  return static_cast<size_t>(std::count(m_log->lines.begin(), m_log->lines.end(), line));
}

// Returns what the application's launch() reported. The window is shown and the loop pumped even
// when that is false.
bool UiHarness::launch(ApplicationDelegate& delegate, const std::string& url) {
  Application::shared().setDelegate(&delegate);
  bool ok = Application::shared().launch(url);
  window().makeKeyAndVisible();
  pump();
  return ok;
}

void UiHarness::show(std::shared_ptr<ViewController> controller) {
  window().setContent(std::move(controller));
  window().makeKeyAndVisible();
  pump();
}

void UiHarness::pump() {
  MainLoop::main().pump();
  // Layout comes after the queued work, because that work may have moved or added views whose
  // positions the next touch is computed from.
  window().layoutIfNeeded();
}

// Adds up what the turns report, laying out after each one. With zero or fewer turns nothing runs
// and the result is 0.
int UiHarness::pumpTurns(int turns) {
  int ran = 0;
  for (int i = 0; i < turns; ++i) {
    ran += MainLoop::main().pump();
    window().layoutIfNeeded();
  }
  return ran;
}

void UiHarness::advance(double seconds) {
  MainLoop::main().advance(seconds);
  window().layoutIfNeeded();
}

namespace {

// "Button 'Done' (tag 3)", for failure messages.
std::string describe(View* view) {
  // Dereferencing gives the class of the object itself rather than View; how the name is spelled
  // depends on the implementation. The view must not be null.
  std::string text = typeid(*view).name();
  if (auto* button = dynamic_cast<Button*>(view))
    text += " '" + button->title(ControlState::Normal) + "'";
  else if (auto* label = dynamic_cast<Label*>(view))
    text += " '" + label->text() + "'";
  if (view->tag() != 0) text += " (tag " + std::to_string(view->tag()) + ")";
  return text;
}

// Climbs from the view to its window. A hidden or nearly transparent view anywhere on the way, the
// window included, makes it false, and so does a chain that ends without a window. Each alpha is
// tested on its own, not multiplied with those above it.
bool shownOnWindow(const View* view) {
  for (const View* v = view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
    if (dynamic_cast<const Window*>(v)) return true;
  }
  return false;
}

// Lets "done.png" and "done" compare equal; the suffix match is case-sensitive.
std::string withoutPng(const std::string& name) {
  return name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
}

// How far a finger moves per stroke at most when dragging across a view of this size.
constexpr double kStrokeMargin = 20;
// Bounds every drag-until-visible loop.
constexpr int kMaxStrokes = 40;

}  // namespace

// Checks in order that the view exists, is shown, has the point inside the window and is what a
// touch there would hit. The first check that fails records a test failure and gives nullopt, so
// callers just skip the touch.
std::optional<Point> UiHarness::reach(View* view, const std::string& what,
                                      std::optional<Point> local) {
  // Pending layout is applied first, or the point would be computed from an old frame.
  window().layoutIfNeeded();
  if (!view) {
    ADD_FAILURE() << "cannot touch " << what << ": there is none";
    return std::nullopt;
  }
  if (!shownOnWindow(view)) {
    ADD_FAILURE() << "cannot touch " << what << ": " << describe(view) << " is not shown";
    return std::nullopt;
  }
  // The local point is in the view's own coordinates; without one the centre of its bounds is
  // used.
  const Point at = view->convertToWindow(local.value_or(view->bounds().center()));
  if (!window().bounds().contains(at)) {
    ADD_FAILURE() << "cannot touch " << what << ": " << describe(view) << " lies off screen at "
                  << at.x << "," << at.y;
    return std::nullopt;
  }
  // A touch that lands on the view, inside it, or falls through it to what holds it reaches it;
  // one caught by another view does not.
  View* hit = window().hitTest(window().convertFromWindow(at));
  // Two directions are accepted: a hit on a label inside the wanted button, or a hit on the
  // container of a view that lets touches through. A sibling lying on top satisfies neither and
  // counts as a cover.
  if (!hit || !(hit->isDescendantOf(view) || view->isDescendantOf(hit))) {
    ADD_FAILURE() << "cannot touch " << what << ": " << describe(view) << " at " << at.x << ","
                  << at.y << " is covered by " << (hit ? describe(hit) : "nothing");
    return std::nullopt;
  }
  return at;
}

void UiHarness::touch(Window::Phase phase, const std::vector<Point>& fingers) {
  window().sendTouches(phase, fingers);
}

// Moves the fingers in a straight line in equal parts: from x 0 to 100 in 5 steps sends moves at
// 20, 40, 60, 80 and 100. Both lists need the same length, since the second is indexed by the
// first's size. The virtual clock is not advanced between moves.
void UiHarness::stroke(const std::vector<Point>& from, const std::vector<Point>& to, int steps) {
  window().layoutIfNeeded();
  touch(Window::Phase::Began, from);
  // At least one step keeps the division valid and ensures a move to the end point before the
  // fingers lift.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    const double f = static_cast<double>(i) / steps;
    std::vector<Point> at;
    for (size_t k = 0; k < from.size(); ++k)
      at.push_back({from[k].x + (to[k].x - from[k].x) * f, from[k].y + (to[k].y - from[k].y) * f});
    touch(Window::Phase::Moved, at);
  }
  touch(Window::Phase::Ended, to);
  pump();
}

void UiHarness::tap(View* view) {
  if (auto at = reach(view, "the view")) tapAt(*at);
}

// Makes no check of what lies at the point; whatever the window finds there gets the touch.
void UiHarness::tapAt(Point point) {
  window().layoutIfNeeded();
  touch(Window::Phase::Began, {point});
  touch(Window::Phase::Ended, {point});
  pump();
}

// Leaves the finger down, so a touchUp() has to follow before the next gesture.
void UiHarness::touchDown(View* view) {
  if (auto at = reach(view, "the view")) {
    touch(Window::Phase::Began, {*at});
    pump();
  }
}

void UiHarness::touchUp(View* view, bool inside) {
  const Rect b = view->bounds();
  // The outside point lies 60 past the lower right corner: for bounds of 100 x 40 starting at 0,0
  // it is 160,100.
  Point p = view->convertToWindow(inside ? b.center() : Point{b.maxX() + 60, b.maxY() + 60});
  // The move comes before the release so that the finger is seen to leave, or stay on, the view
  // before it lifts.
  touch(Window::Phase::Moved, {p});
  touch(Window::Phase::Ended, {p});
  pump();
}

void UiHarness::doubleTap(View* view) {
  tap(view);
  // The gap passes on the virtual clock, so timers due within it run. The second tap checks the
  // view again and fails if the first one hid or covered it.
  advance(0.1);
  tap(view);
}

void UiHarness::twoFingerTap(View* view) {
  if (auto c = reach(view, "the view")) {
    // The fingers land 5 points to either side of the centre, though the centre alone was checked.
    std::vector<Point> fingers{{c->x - 5, c->y}, {c->x + 5, c->y}};
    touch(Window::Phase::Began, fingers);
    touch(Window::Phase::Ended, fingers);
    pump();
  }
}

void UiHarness::longPress(View* view, double seconds) {
  if (auto c = reach(view, "the view")) {
    touch(Window::Phase::Began, {*c});
    // Time passes with the finger still down, so timers due during the hold run before it lifts.
    advance(seconds);
    touch(Window::Phase::Ended, {*c});
    pump();
  }
}

void UiHarness::swipe(Point from, Point to, int steps) { stroke({from}, {to}, steps); }

// The centre stays put while both fingers move: about x 160, going from span 100 to 200 takes them
// from 110 and 210 to 60 and 260.
void UiHarness::pinch(Point centre, double fromSpan, double toSpan, int steps) {
  stroke({{centre.x - fromSpan / 2, centre.y}, {centre.x + fromSpan / 2, centre.y}},
         {{centre.x - toSpan / 2, centre.y}, {centre.x + toSpan / 2, centre.y}}, steps);
}

// Splits a long drag into strokes that fit the view. In a view 480 tall a step is at most 460, so
// a delta of -1000 becomes -460, -460 and -80, the first running from 230 below the middle to 230
// above it.
void UiHarness::dragScroll(ScrollView* view, Point delta) {
  if (!view) {
    ADD_FAILURE() << "cannot drag: no scroll view";
    return;
  }
  // Strokes about the middle, none longer than the view is wide or tall less a margin.
  const Size size = view->bounds().size;
  // The floor of 1 keeps the clamp range valid in views no larger than the margin.
  const double stepX = std::max(1.0, size.width - kStrokeMargin);
  const double stepY = std::max(1.0, size.height - kStrokeMargin);
  for (int i = 0; i < kMaxStrokes && (delta.x != 0 || delta.y != 0); ++i) {
    const Point part{std::clamp(delta.x, -stepX, stepX), std::clamp(delta.y, -stepY, stepY)};
    // Read again for each stroke, because a scroll view's bounds move along with its content
    // offset.
    const Point middle = view->bounds().center();
    const Point from{middle.x - part.x / 2, middle.y - part.y / 2};
    if (!reach(view, "the scroll view", from)) return;
    const Point to{from.x + part.x, from.y + part.y};
    swipe(view->convertToWindow(from), view->convertToWindow(to));
    // Subtracts the distance asked for, not the distance scrolled, so the loop also ends when the
    // content has reached its limit.
    delta = delta - part;
  }
}

// Measures again after each drag instead of trusting one to land exactly, and succeeds once
// neither edge of the row sticks out.
bool UiHarness::bringIntoView(TableView* table, IndexPath row) {
  const std::string what = "row " + std::to_string(row.section) + "," + std::to_string(row.row);
  if (!table || row.row < 0 || row.row >= table->numberOfRows(row.section)) {
    ADD_FAILURE() << "cannot reach " << what << ": the table has no such row";
    return false;
  }
  for (int i = 0; i < kMaxStrokes; ++i) {
    // Row and bounds share the table's content coordinates, and delta is the finger's movement.
    // With 0 to 400 visible and a row from 440 to 484, delta is -84: the finger goes up and later
    // rows come in.
    const Rect rect = table->rectForRow(row), visible = table->bounds();
    Point delta;
    if (rect.maxY() > visible.maxY()) delta.y = visible.maxY() - rect.maxY();
    if (rect.y() < visible.y()) delta.y = visible.y() - rect.y();
    if (delta.y == 0) return true;
    const Point before = table->contentOffset();
    dragScroll(table, delta);
    // An unchanged offset means the table will not scroll further, so more strokes would not help.
    if (table->contentOffset() == before) break;
  }
  ADD_FAILURE() << "cannot drag " << what << " into view";
  return false;
}

// Expects the row to be on screen already, which its callers see to with bringIntoView(), and the
// table not to be null.
std::optional<Point> UiHarness::rowPoint(TableView* table, IndexPath row) {
  TableViewCell* cell = table->cellForRow(row);
  const std::string what = "row " + std::to_string(row.section) + "," + std::to_string(row.row);
  if (!cell) {
    ADD_FAILURE() << "cannot touch " << what << ": it has no cell on screen";
    return std::nullopt;
  }
  // Across the row's middle until a touch lands on the row and not on a control in it.
  const Rect b = cell->bounds();
  // In a cell 320 wide these try x at 160, 96, 48 and 224. A control under the finger would take
  // the touch instead of the row, so such points are passed over.
  for (double f : {0.5, 0.3, 0.15, 0.7}) {
    const Point at = cell->convertToWindow({b.x() + b.width() * f, b.center().y});
    View* hit = window().hitTest(window().convertFromWindow(at));
    if (hit && hit->isDescendantOf(cell) && !dynamic_cast<Control*>(hit)) return at;
  }
  ADD_FAILURE() << "cannot touch " << what << ": controls or other views cover it";
  return std::nullopt;
}

void UiHarness::selectRow(TableView* table, IndexPath row) {
  if (!bringIntoView(table, row)) return;
  if (auto at = rowPoint(table, row)) tapAt(*at);
}

void UiHarness::tapAccessory(TableView* table, IndexPath row) {
  if (!bringIntoView(table, row)) return;
  // Fetched after the scrolling, since a row off screen may have no cell. The accessory button is
  // preferred to the accessory view, and having neither leaves null, which reach() reports.
  TableViewCell* cell = table->cellForRow(row);
  View* accessory = nullptr;
  if (cell)
    accessory = cell->accessoryButton() ? cell->accessoryButton() : cell->accessoryView().get();
  if (auto at = reach(accessory, "the accessory of row " + std::to_string(row.row))) tapAt(*at);
}

bool UiHarness::swipeDelete(TableView* table, IndexPath row) {
  if (!bringIntoView(table, row)) return false;
  TableViewCell* cell = table->cellForRow(row);
  // The point itself is not used; the call checks that the row can be touched at all before
  // swiping.
  if (!cell || !rowPoint(table, row)) return false;
  const Rect b = cell->bounds();
  // Runs from 80% to 20% of the width, which in a cell 320 wide is from 256 to 64.
  swipe(cell->convertToWindow({b.x() + b.width() * 0.8, b.center().y}),
        cell->convertToWindow({b.x() + b.width() * 0.2, b.center().y}));
  return table->deleteConfirmationRow() == row;
}

void UiHarness::confirmDelete(TableView* table) {
  // A null table and a table with no delete button both become a null view, which reach() records
  // as a failure.
  if (auto at = reach(table ? table->deleteButton() : nullptr, "the delete button")) tapAt(*at);
}

void UiHarness::type(TextField* field, const std::string& text) {
  if (!field->isFirstResponder()) tap(field);
  // Asked again because the tap may have missed or the field may have refused focus; the keys
  // would then go to another responder.
  if (!field->isFirstResponder()) {
    ADD_FAILURE() << "cannot type into " << describe(field) << ": it did not take the keyboard";
    return;
  }
  Keyboard::shared().type(text);
  pump();
}

void UiHarness::pressReturn() {
  Keyboard::shared().pressReturn();
  pump();
}

// Taps when the state differs in either direction, so it also turns a switch off. The resulting
// state is not checked.
void UiHarness::setSwitch(Switch* control, bool on) {
  if (control->isOn() != on) tap(control);
}

void UiHarness::selectSegment(SegmentedControl* control, int index) {
  size_t n = control->titles().size();
  // Also refuses a control with no segments, which keeps the division below from having a zero
  // divisor.
  if (index < 0 || static_cast<size_t>(index) >= n) {
    ADD_FAILURE() << "cannot touch segment " << index << " of " << n;
    return;
  }
  // Treats the segments as equally wide: with 3 segments in 300 points, index 1 is touched at 100
  // + 50 = 150.
  double w = control->bounds().width() / n;
  if (auto at = reach(control, "segment " + std::to_string(index),
                      Point{w * index + w / 2, control->bounds().height() / 2}))
    tapAt(*at);
}

// Starts at the thumb's place for the current value, where a drag can pick it up. The end point is
// not hit-tested.
void UiHarness::releaseSlider(Slider* slider, double value) {
  auto from = reach(slider, "the slider's thumb", slider->thumbCentre(slider->value()));
  if (from) swipe(*from, slider->convertToWindow(slider->thumbCentre(value)));
}

bool UiHarness::tapBack(NavigationBar* bar) {
  // Laid out here as well as in reach(), because which control the bar holds is read before
  // reach() runs.
  window().layoutIfNeeded();
  View* back = nullptr;
  // The back button counts only while it sits in the bar; otherwise the top item's left item
  // stands in for it. A true result means the control was touched, not that a screen was popped.
  if (bar && bar->backButton()->superview() == bar)
    back = bar->backButton();
  else if (bar && bar->topItem() && bar->topItem()->leftItem())
    back = bar->topItem()->leftItem()->view().get();
  auto at = reach(back, "the back control");
  if (at) tapAt(*at);
  return at.has_value();
}

void UiHarness::tapItem(BarButtonItem* item) {
  window().layoutIfNeeded();
  if (auto at = reach(item ? item->view().get() : nullptr, "the bar item")) tapAt(*at);
}

void UiHarness::tapBarItem(NavigationBar& bar, bool right) {
  NavigationItem* item = bar.topItem();
  // A missing top item is passed on as null, so it ends as a recorded failure in reach().
  tapItem(item == nullptr ? nullptr : right ? item->rightItem() : item->leftItem());
}

void UiHarness::tapTab(TabBarController* tabs, int index) {
  const int count = static_cast<int>(tabs->viewControllers().size());
  if (index < 0 || index >= count) {
    ADD_FAILURE() << "cannot touch tab " << index << " of " << count;
    return;
  }
  TabBar* bar = tabs->tabBar();
  // Tabs share the bar's width equally: with 5 tabs in 320 points each slot is 64, and tab 2 is
  // touched at 128 + 32 = 160.
  const double slot = bar->bounds().width() / count;
  if (auto at = reach(bar, "tab " + std::to_string(index),
                      Point{slot * index + slot / 2, bar->bounds().height() / 2}))
    tapAt(*at);
}

// Takes the last of the visible alerts as the front one; null when none is showing.
AlertView* UiHarness::alert() const {
  auto alerts = AlertView::visibleAlerts();
  return alerts.empty() ? nullptr : alerts.back();
}

// Finds the button by its tag among the alert's direct subviews. With no alert or no such tag, the
// button stays null and reach() records the failure.
void UiHarness::tapAlertButton(int index) {
  AlertView* front = alert();
  Button* button = nullptr;
  if (front)
    for (const ViewPtr& child : front->subviews())
      if (auto* b = dynamic_cast<Button*>(child.get()); b && b->tag() == index) button = b;
  if (auto at = reach(button, "alert button " + std::to_string(index))) tapAt(*at);
}

// Gathers the matches front to back, then taps the first whose centre a touch reaches. A covered
// or off-screen match is passed over without a failure, which is recorded only when none can be
// touched.
bool UiHarness::tapFirst(const std::string& what, const std::function<bool(View&)>& match) {
  window().layoutIfNeeded();
  std::vector<View*> found;
  visit(&window().subviews(), [&](View& v) {
    if (v.alpha() >= 0.01 && match(v)) found.push_back(&v);
    // Returning false keeps the walk going, so matches further back are there to fall back on.
    return false;
  });
  for (View* v : found) {
    const Point at = v->convertToWindow(v->bounds().center());
    View* hit =
        window().bounds().contains(at) ? window().hitTest(window().convertFromWindow(at)) : nullptr;
    if (hit && (hit->isDescendantOf(v) || v->isDescendantOf(hit))) {
      // Tapping can change the view tree, so it happens after the walk and is followed by an
      // immediate return; the collected pointers are not used again.
      tapAt(at);
      return true;
    }
  }
  ADD_FAILURE() << "nothing visible to touch with " << what << " (" << found.size()
                << " hidden, covered or off screen)";
  return false;
}

// A button matches by its normal title or by the one it shows now, so one whose title changes with
// its state is found by either.
bool UiHarness::tapTitle(const std::string& title) {
  return tapFirst("title '" + title + "'", [&](View& v) {
    if (auto* button = dynamic_cast<Button*>(&v))
      return button->title(ControlState::Normal) == title || button->currentTitle() == title;
    if (auto* label = dynamic_cast<Label*>(&v)) return label->text() == title;
    return false;
  });
}

bool UiHarness::tapImage(const std::string& name) {
  const std::string wanted = withoutPng(name);
  return tapFirst("picture '" + name + "'", [&](View& v) {
    if (auto* button = dynamic_cast<Button*>(&v))
      return withoutPng(button->image(ControlState::Normal)) == wanted ||
             withoutPng(button->backgroundImage(ControlState::Normal)) == wanted;
    if (auto* image = dynamic_cast<ImageView*>(&v)) return withoutPng(image->imageName()) == wanted;
    return false;
  });
}

bool UiHarness::tapTag(int tag) {
  return tapFirst("tag " + std::to_string(tag), [&](View& v) { return v.tag() == tag; });
}

void UiHarness::enterBackground() {
  Application::shared().enterBackground();
  pump();
}

void UiHarness::enterForeground() {
  Application::shared().enterForeground();
  pump();
}

void UiHarness::memoryWarning() {
  Application::shared().memoryWarning();
  pump();
}

ViewController* UiHarness::presented() const {
  ViewController* content = Application::shared().window()->content();
  ViewController* top = content ? content->topPresented() : nullptr;
  // With nothing presented the chain's top is the content itself, which is reported as null.
  return top == content ? nullptr : top;
}

ViewController* UiHarness::topController() const {
  ViewController* content = Application::shared().window()->content();
  ViewController* c = content ? content->topPresented() : nullptr;
  // Goes down through containers, for instance from tabs to the selected stack to its top screen,
  // for at most 16 levels. An empty container gives null, which ends the loop and is returned.
  for (int i = 0; c && i < 16; ++i) {
    if (auto* nav = dynamic_cast<NavigationController*>(c))
      c = nav->topViewController();
    else if (auto* tabs = dynamic_cast<TabBarController*>(c))
      c = tabs->selectedViewController();
    else
      break;
  }
  return c;
}

// Walks the list backwards because later subviews lie in front, and offers a view to f before its
// children. A hidden view is skipped with everything inside it. True from f stops the whole walk
// and is passed up.
bool UiHarness::visit(const std::vector<std::shared_ptr<View>>* views,
                      const std::function<bool(View&)>& f) {
  for (auto it = views->rbegin(); it != views->rend(); ++it) {
    View& v = **it;
    if (v.isHidden()) continue;
    if (f(v) || visit(&v.subviews(), f)) return true;
  }
  return false;
}

}  // namespace orvella
