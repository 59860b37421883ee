#include "platform/test/UiHarness.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace orvella {

UiHarness::UiHarness()
    : m_clock(std::make_shared<VirtualClock>()),
      m_log(std::make_shared<std::vector<std::string>>()) {
  MainLoop::main().reset();
  MainLoop::main().adoptCurrentThread();
  MainLoop::main().setClock(m_clock);
  Application::shared().reset();
  NotificationCenter::shared().removeAll();
  setLogSink([log = m_log](const std::string& line) { log->push_back(line); });
}

UiHarness::~UiHarness() {
  Application::shared().reset();
  MainLoop::main().reset();
  MainLoop::main().setClock(nullptr);
  NotificationCenter::shared().removeAll();
  setLogSink(nullptr);
}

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
  window().layoutIfNeeded();
}

void UiHarness::advance(double seconds) {
  MainLoop::main().advance(seconds);
  window().layoutIfNeeded();
}

Point UiHarness::centreOf(View* view) const {
  return view->convertToWindow(view->bounds().center());
}

void UiHarness::tap(View* view) { tapAt(centreOf(view)); }

void UiHarness::tapAt(Point point) {
  window().sendTouches(Window::Phase::Began, {point});
  window().sendTouches(Window::Phase::Ended, {point});
  pump();
}

void UiHarness::touchDown(View* view) {
  window().sendTouches(Window::Phase::Began, {centreOf(view)});
  pump();
}

void UiHarness::touchUp(View* view, bool inside) {
  Point p =
      inside ? centreOf(view)
             : view->convertToWindow({view->bounds().width() + 60, view->bounds().height() + 60});
  window().sendTouches(Window::Phase::Moved, {p});
  window().sendTouches(Window::Phase::Ended, {p});
  pump();
}

void UiHarness::doubleTap(View* view) {
  tap(view);
  advance(0.1);
  tap(view);
}

void UiHarness::twoFingerTap(View* view) {
  Point c = centreOf(view);
  std::vector<Point> fingers{{c.x - 5, c.y}, {c.x + 5, c.y}};
  window().sendTouches(Window::Phase::Began, fingers);
  window().sendTouches(Window::Phase::Ended, fingers);
  pump();
}

void UiHarness::longPress(View* view, double seconds) {
  Point c = centreOf(view);
  window().sendTouches(Window::Phase::Began, {c});
  advance(seconds);
  window().sendTouches(Window::Phase::Ended, {c});
  pump();
}

void UiHarness::swipe(Point from, Point to, int steps) {
  window().sendTouches(Window::Phase::Began, {from});
  for (int i = 1; i <= steps; ++i) {
    double f = static_cast<double>(i) / steps;
    window().sendTouches(Window::Phase::Moved,
                         {{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}});
  }
  window().sendTouches(Window::Phase::Ended, {to});
  pump();
}

void UiHarness::dragScroll(ScrollView* view, Point delta) {
  view->drag(delta);
  pump();
}

void UiHarness::selectRow(TableView* table, IndexPath row) {
  table->scrollToRow(row, false);
  if (TableViewCell* cell = table->cellForRow(row)) {
    tap(cell);
  } else {
    table->selectRow(row);
    pump();
  }
}

void UiHarness::tapAccessory(TableView* table, IndexPath row) {
  table->scrollToRow(row, false);
  TableViewCell* cell = table->cellForRow(row);
  if (cell && cell->accessoryButton())
    tap(cell->accessoryButton());
  else
    table->tapAccessory(row);
  pump();
}

bool UiHarness::swipeDelete(TableView* table, IndexPath row) {
  bool shown = table->swipeToDelete(row);
  pump();
  return shown;
}

void UiHarness::confirmDelete(TableView* table) {
  table->confirmDelete();
  pump();
}

void UiHarness::type(TextField* field, const std::string& text) {
  if (!field->isFirstResponder()) tap(field);
  Keyboard::shared().type(text);
  pump();
}

void UiHarness::pressReturn() {
  Keyboard::shared().pressReturn();
  pump();
}

void UiHarness::setSwitch(Switch* control, bool on) {
  if (control->isOn() != on) tap(control);
}

void UiHarness::selectSegment(SegmentedControl* control, int index) {
  size_t n = control->titles().size();
  if (index < 0 || static_cast<size_t>(index) >= n) return;
  double w = control->bounds().width() / n;
  tapAt(control->convertToWindow({w * index + w / 2, control->bounds().height() / 2}));
}

void UiHarness::releaseSlider(Slider* slider, double value) {
  slider->setValue(value);
  slider->sendActions(ControlEvent::ValueChanged);
  slider->sendActions(ControlEvent::TouchUpInside);
  pump();
}

bool UiHarness::tapBack(NavigationBar* bar) {
  bool popped = bar->popItem(true);
  pump();
  return popped;
}

void UiHarness::tapItem(BarButtonItem* item) {
  if (item->customView())
    tap(item->customView().get());
  else
    item->tap();
  pump();
}

void UiHarness::tapTab(TabBarController* tabs, int index) {
  tabs->tapTab(index);
  pump();
}

AlertView* UiHarness::alert() const {
  auto alerts = AlertView::visibleAlerts();
  return alerts.empty() ? nullptr : alerts.back();
}

void UiHarness::tapAlertButton(int index) {
  if (AlertView* a = alert()) a->tapButton(index);
  pump();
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
  return top == content ? nullptr : top;
}

ViewController* UiHarness::topController() const {
  ViewController* content = Application::shared().window()->content();
  ViewController* c = content ? content->topPresented() : nullptr;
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
