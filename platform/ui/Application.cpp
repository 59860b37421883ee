/*
 * Holds the process's single application object and turns system events into calls on the
 * delegate, the view controllers and the notification center. The window is created on first
 * request and then shared. m_background makes a repeated enterBackground or enterForeground do
 * nothing. The delegate may be null: its calls are then skipped, while the notifications still go
 * out.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace orvella {

Application& Application::shared() {
  static Application application;
  return application;
}

Rect Application::screenBounds() const {
  return m_device == DeviceKind::Tablet ? Rect{0, 0, 768, 1024} : Rect{0, 0, 320, 480};
}

Rect Application::applicationFrame() const {
  Rect screen = screenBounds();
  if (m_statusBarHidden) return screen;
  // With the status bar showing, a phone gives {0, 20, 320, 460}.
  return {0, 20, screen.width(), screen.height() - 20};
}

Window* Application::window() { return windowPtr().get(); }

std::shared_ptr<Window> Application::windowPtr() {
  if (!m_window) m_window = std::make_shared<Window>(screenBounds());
  return m_window;
}

bool Application::openURL(const std::string& url) {
  m_opened.push_back(url);
  log("open URL %s", url.c_str());
  // Without an opener the result is false, though the URL has already been recorded.
  return m_opener ? m_opener(url) : false;
}

bool Application::launch(const std::string& launchURL) {
  m_background = false;
  return m_delegate ? m_delegate->didFinishLaunching(launchURL) : true;
}

void Application::enterBackground() {
  if (m_background) return;
  m_background = true;
  if (m_delegate) m_delegate->willResignActive();
  if (m_delegate) m_delegate->didEnterBackground();
  NotificationCenter::shared().post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (!m_background) return;
  m_background = false;
  if (m_delegate) m_delegate->willEnterForeground();
  NotificationCenter::shared().post(kApplicationWillEnterForegroundNotification);
  if (m_delegate) m_delegate->didBecomeActive();
}

void Application::memoryWarning() {
  if (m_delegate) m_delegate->didReceiveMemoryWarning();
  std::vector<ViewController*> controllers;
  // Reads m_window directly because window() would create one just to handle the warning. The
  // controllers are gathered first, so the tree walk is over before their handlers run.
  if (m_window && m_window->content()) m_window->content()->collectAll(controllers);
  for (ViewController* c : controllers) c->didReceiveMemoryWarning();
  NotificationCenter::shared().post(kApplicationMemoryWarningNotification);
}

void Application::terminate() {
  if (m_delegate) m_delegate->willTerminate();
}

void Application::reset() {
  // The content is detached while the application's state is still in place; the assignment at the
  // end then returns the remaining fields, delegate and opener included, to their defaults.
  if (m_window) m_window->setContent(nullptr);
  m_window.reset();
  Keyboard::shared().reset();
  *this = Application();
}

}  // namespace orvella
