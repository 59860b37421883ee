#pragma once

#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace orvella {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  // A button tapped by the user (0 is the cancel button when there is one).
  virtual void clickedButtonAtIndex(AlertView&, int /*index*/) {}
  virtual void didDismissWithButtonIndex(AlertView&, int /*index*/) {}
};

// A centred box over the window with a title, a message and buttons (cancel first). One with no
// buttons holds whatever the screen adds (a spinner) until dismissed from code.
class AlertView : public View {
 public:
  AlertView(std::string title, std::string message, AlertViewDelegate* delegate,
            std::string cancelTitle, std::vector<std::string> otherTitles = {});

  const std::string& title() const { return m_title; }
  const std::string& message() const { return m_message; }
  std::vector<std::string> buttonTitles() const;
  int cancelButtonIndex() const { return m_cancel.empty() ? -1 : 0; }
  bool isVisible() const { return m_visible; }

  // Adds the alert on top of the application's window.
  void show();
  // Shows a button-less alert holding a large white spinner, centred 40 points above its bottom
  // edge: the "please wait" prompt the screens dismiss from a timer.
  static std::shared_ptr<AlertView> showWithSpinner(std::string title, AlertViewDelegate* delegate);
  // A tap on button index: the delegate hears the click, then the dismissal.
  void tapButton(int index);
  void dismissWithClickedButtonIndex(int index, bool animated);

  // Every alert on screen, oldest first.
  static std::vector<AlertView*> visibleAlerts();

 private:
  std::string m_title, m_message, m_cancel;
  std::vector<std::string> m_others;
  AlertViewDelegate* m_delegate;
  bool m_visible = false;
};

}  // namespace orvella
