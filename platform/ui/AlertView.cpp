/*
 * Builds a fixed-width alert box with its row of buttons and tracks it from showing to dismissal.
 * show records it in g_alerts and puts it on the application's window. A button's action calls
 * tapButton, which reports the click and then passes to dismissWithClickedButtonIndex to take the
 * alert down. m_visible guards both ends, so a repeated show or dismissal does nothing.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace orvella {

namespace {
// Non-owning pointers in the order shown: show appends, dismissal erases.
std::vector<AlertView*> g_alerts;
}

AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate,
                     std::string cancelTitle, std::vector<std::string> otherTitles)
    : m_title(std::move(title)),
      m_message(std::move(message)),
      m_cancel(std::move(cancelTitle)),
      m_others(std::move(otherTitles)),
      m_delegate(delegate) {
  bool buttons = !buttonTitles().empty();
  Rect screen = Application::shared().screenBounds();
  double height = buttons ? 160 : 120;
  setFrame({(screen.width() - 284) / 2, (screen.height() - height) / 2, 284, height});
  setBackgroundColor(Color::fromRGB255(0, 20, 60, 0.9));
  setCornerRadius(8);
  std::vector<std::string> titles = buttonTitles();
  // Equal widths with 12-point gaps between and outside the buttons: two titles give (284 - 36) /
  // 2 = 124, placed at x = 12 and x = 148.
  double width = titles.empty() ? 0 : (284 - 12.0 * (titles.size() + 1)) / titles.size();
  for (size_t i = 0; i < titles.size(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::RoundedRect,
                                           Rect{12 + i * (width + 12), height - 56, width, 44});
    button->setTitle(titles[i]);
    button->setTag(static_cast<int>(i));
    button->addAction(ControlEvent::TouchUpInside,
                      [this, i](Control&) { tapButton(static_cast<int>(i)); });
    addSubview(button);
  }
}

std::vector<std::string> AlertView::buttonTitles() const {
  std::vector<std::string> titles;
  if (!m_cancel.empty()) titles.push_back(m_cancel);
  titles.insert(titles.end(), m_others.begin(), m_others.end());
  return titles;
}

void AlertView::show() {
  if (m_visible) return;
  m_visible = true;
  g_alerts.push_back(this);
  // shared_from_this needs a shared_ptr that already owns the alert, so create alerts with
  // make_shared and never show one from its constructor.
  Application::shared().window()->addSubview(shared_from_this());
}

std::shared_ptr<AlertView> AlertView::showWithSpinner(std::string title,
                                                      AlertViewDelegate* delegate) {
  auto alert = std::make_shared<AlertView>(std::move(title), "", delegate, "");
  alert->show();
  auto spinner = std::make_shared<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
  const Rect bounds = alert->bounds();
  const Rect frame = spinner->frame();
  spinner->setFrame(Rect(bounds.width() / 2 - frame.width() / 2,
                         bounds.height() - 40 - frame.height() / 2, frame.width(), frame.height()));
  alert->addSubview(spinner);
  spinner->startAnimating();
  return alert;
}

void AlertView::tapButton(int index) {
  if (!m_visible) return;
  // Keeps the alert alive if the delegate drops its own reference during the click callback.
  auto self = shared_from_this();
  if (m_delegate) m_delegate->clickedButtonAtIndex(*this, index);
  // If the delegate already dismissed the alert while handling the click, m_visible is false and
  // this returns at once, so the dismissal is reported only once.
  dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  if (!m_visible) return;
  auto self = shared_from_this();
  m_visible = false;
  std::erase(g_alerts, this);
  removeFromSuperview();
  if (m_delegate) m_delegate->didDismissWithButtonIndex(*this, index);
}

std::vector<AlertView*> AlertView::visibleAlerts() { return g_alerts; }

}  // namespace orvella
