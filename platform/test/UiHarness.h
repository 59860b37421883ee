#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace orvella {

// Drives the application as a user would, on a virtual clock: every helper touches the window at a
// screen position, through hit testing, the responder chain and the gesture recognizers, exactly
// as a finger would; nothing presses a control or calls an action directly. A helper that cannot
// reach what it was asked to touch (hidden, off screen, covered, not there) records a test
// failure saying what it looked for, and touches nothing. Time moves only by advance().
// One harness at a time; it resets the application, the main loop and the keyboard around itself.
class UiHarness {
 public:
  UiHarness();
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  Window& window() { return *Application::shared().window(); }
  // Launches delegate (which sets the window's content) and shows the window.
  bool launch(ApplicationDelegate& delegate, const std::string& url = "");
  // Puts controller on the window and shows it.
  void show(std::shared_ptr<ViewController> controller);

  // Runs what is queued and due now, then lays out the window.
  void pump();
  // Runs turns main-loop turns as pump() does; how many queued or due calls they ran.
  int pumpTurns(int turns);
  void advance(double seconds);

  // Touches at a view's visible centre, or at a point in window coordinates.
  void tap(View* view);
  void tapAt(Point point);
  void touchDown(View* view);
  // Releases the finger put down by touchDown, over the view or away from it.
  void touchUp(View* view, bool inside);
  void doubleTap(View* view);
  void twoFingerTap(View* view);
  void longPress(View* view, double seconds = 0.6);
  // One finger from one window point to another.
  void swipe(Point from, Point to, int steps = 5);
  // Two fingers side by side about centre, their distance going from one span to the other.
  void pinch(Point centre, double fromSpan, double toSpan, int steps = 5);
  // A finger drag across view by delta (in its own axes), in as many strokes as its size needs.
  void dragScroll(ScrollView* view, Point delta);

  // The helpers below drag a table until the row is wholly on screen first.
  void selectRow(TableView* table, IndexPath row);
  void tapAccessory(TableView* table, IndexPath row);
  // Drags the row to the left; true when its delete button shows.
  bool swipeDelete(TableView* table, IndexPath row);
  // Touches the delete button shown on the table.
  void confirmDelete(TableView* table);
  // Focuses field with a tap (unless it has the keyboard) and types text key by key.
  void type(TextField* field, const std::string& text);
  void pressReturn();
  // Touches the switch when it is not already on.
  void setSwitch(Switch* control, bool on);
  void selectSegment(SegmentedControl* control, int index);
  // Drags the thumb to where value lies and lets go.
  void releaseSlider(Slider* slider, double value);
  // Touches the bar's back control, or its first left item; false when it has neither.
  bool tapBack(NavigationBar* bar);
  void tapItem(BarButtonItem* item);
  // Touches the right or left item of the bar's top item.
  void tapBarItem(NavigationBar& bar, bool right);
  void tapTab(TabBarController* tabs, int index);
  AlertView* alert() const;
  // Touches button index (0 is the cancel button when there is one) of the front alert.
  void tapAlertButton(int index);

  // Find the front-most visible view with this title (a button's or a label's text), picture (a
  // button's image or background, an image view's; with or without ".png") or tag, and touch its
  // centre; false, with a test failure, when nothing visible and reachable matches.
  bool tapTitle(const std::string& title);
  bool tapImage(const std::string& name);
  bool tapTag(int tag);

  void enterBackground();
  void enterForeground();
  void memoryWarning();

  // The screen the user sees: the top of the presented chain, into stacks and tabs.
  ViewController* topController() const;
  ViewController* presented() const;
  std::vector<TableViewCell*> visibleCells(TableView* table) const { return table->visibleCells(); }

  // The first visible view of kind T (depth first, front to back) that passes match.
  template <typename T>
  T* find(const std::function<bool(T&)>& match = {}) const {
    T* found = nullptr;
    visit(&Application::shared().window()->subviews(), [&](View& v) {
      auto* t = dynamic_cast<T*>(&v);
      if (t && (!match || match(*t))) found = t;
      return found != nullptr;
    });
    return found;
  }
  Label* findLabel(const std::string& text) const {
    return find<Label>([&](Label& l) { return l.text() == text; });
  }

  // A copy of the lines logged so far: session threads keep logging while a test reads.
  std::vector<std::string> logLines() const;
  // Whether line was logged, and how often.
  bool logged(const std::string& line) const { return timesLogged(line) > 0; }
  size_t timesLogged(const std::string& line) const;
  const std::vector<std::string>& openedURLs() const { return Application::shared().openedURLs(); }
  VirtualClock& clock() { return *m_clock; }

 private:
  static bool visit(const std::vector<std::shared_ptr<View>>* views,
                    const std::function<bool(View&)>& f);
  // Where a finger touches view (its centre unless given), in window coordinates, once it is
  // checked that the touch reaches it; a failure naming what was wanted when it does not.
  std::optional<Point> reach(View* view, const std::string& what,
                             std::optional<Point> local = std::nullopt);
  bool tapFirst(const std::string& what, const std::function<bool(View&)>& match);
  void touch(Window::Phase phase, const std::vector<Point>& fingers);
  void stroke(const std::vector<Point>& from, const std::vector<Point>& to, int steps);
  // Drags table until row is wholly inside it; false (with a failure) when it cannot.
  bool bringIntoView(TableView* table, IndexPath row);
  // A point of the row's cell that a touch reaches without landing on a control in it.
  std::optional<Point> rowPoint(TableView* table, IndexPath row);
  std::shared_ptr<VirtualClock> m_clock;
  struct Log {
    mutable std::mutex lock;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Log> m_log;
};

}  // namespace orvella
