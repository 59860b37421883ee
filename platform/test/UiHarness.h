#pragma once

#include <functional>
#include <memory>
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

// Drives the application as a user would, on a virtual clock: every touch goes through hit
// testing, the responder chain and the gesture recognizers, and time moves only by advance().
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
  void advance(double seconds);

  // Touches, in window coordinates or at a view's centre.
  void tap(View* view);
  void tapAt(Point point);
  void touchDown(View* view);
  // Releases the finger put down by touchDown, over the view or away from it.
  void touchUp(View* view, bool inside);
  void doubleTap(View* view);
  void twoFingerTap(View* view);
  void longPress(View* view, double seconds = 0.6);
  void swipe(Point from, Point to, int steps = 5);
  void dragScroll(ScrollView* view, Point delta);

  void selectRow(TableView* table, IndexPath row);
  void tapAccessory(TableView* table, IndexPath row);
  bool swipeDelete(TableView* table, IndexPath row);
  void confirmDelete(TableView* table);
  // Focuses field with a tap and types text one character at a time.
  void type(TextField* field, const std::string& text);
  void pressReturn();
  void setSwitch(Switch* control, bool on);
  void selectSegment(SegmentedControl* control, int index);
  void releaseSlider(Slider* slider, double value);
  bool tapBack(NavigationBar* bar);
  void tapItem(BarButtonItem* item);
  void tapTab(TabBarController* tabs, int index);
  AlertView* alert() const;
  void tapAlertButton(int index);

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

  const std::vector<std::string>& logLines() const { return *m_log; }
  const std::vector<std::string>& openedURLs() const { return Application::shared().openedURLs(); }
  VirtualClock& clock() { return *m_clock; }

 private:
  static bool visit(const std::vector<std::shared_ptr<View>>* views,
                    const std::function<bool(View&)>& f);
  Point centreOf(View* view) const;
  std::shared_ptr<VirtualClock> m_clock;
  std::shared_ptr<std::vector<std::string>> m_log;
};

}  // namespace orvella
