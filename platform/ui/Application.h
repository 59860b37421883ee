#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace orvella {

class Window;

enum class DeviceKind { Phone, Tablet };
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };

// What the application's delegate hears from the system.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // launchURL: the URL the application was opened with, empty when none.
  virtual bool didFinishLaunching(const std::string& /*launchURL*/) { return true; }
  virtual void willResignActive() {}
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}
  virtual void didBecomeActive() {}
  virtual void willTerminate() {}
  virtual void didReceiveMemoryWarning() {}
  virtual bool openURL(const std::string& /*url*/) { return false; }
};

// The process's application object: the window, the status bar, the screen and the device's kind
// and system version (settings here, since there is no phone to ask).
class Application {
 public:
  static Application& shared();

  DeviceKind deviceKind() const { return m_device; }
  void setDeviceKind(DeviceKind kind) { m_device = kind; }
  double systemVersion() const { return m_version; }
  void setSystemVersion(double version) { m_version = version; }
  bool isFrontCameraAvailable() const { return m_frontCamera; }
  void setFrontCameraAvailable(bool available) { m_frontCamera = available; }

  // Portrait, in points: 320 x 480 on a phone, 768 x 1024 on a tablet.
  Rect screenBounds() const;
  // The screen less the status bar's 20 points when it shows.
  Rect applicationFrame() const;
  bool isStatusBarHidden() const { return m_statusBarHidden; }
  void setStatusBarHidden(bool hidden, bool /*animated*/ = false) { m_statusBarHidden = hidden; }
  StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
  void setStatusBarStyle(StatusBarStyle style, bool /*animated*/ = false) {
    m_statusBarStyle = style;
  }

  // The window, made at the screen's size on first use.
  Window* window();
  std::shared_ptr<Window> windowPtr();

  ApplicationDelegate* delegate() const { return m_delegate; }
  void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }

  // Hands url to the opener (the desktop's, or a test's); every URL is kept for tests to read.
  bool openURL(const std::string& url);
  void setURLOpener(std::function<bool(const std::string&)> opener) {
    m_opener = std::move(opener);
  }
  const std::vector<std::string>& openedURLs() const { return m_opened; }

  // System events.
  bool launch(const std::string& launchURL = "");
  void enterBackground();
  void enterForeground();
  void memoryWarning();
  void terminate();
  bool isInBackground() const { return m_background; }

  // Back to a fresh phone with no window (between tests).
  void reset();

 private:
  DeviceKind m_device = DeviceKind::Phone;
  double m_version = 6.1;
  bool m_frontCamera = false;
  bool m_statusBarHidden = false;
  bool m_background = false;
  StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
  std::shared_ptr<Window> m_window;
  ApplicationDelegate* m_delegate = nullptr;
  std::function<bool(const std::string&)> m_opener;
  std::vector<std::string> m_opened;
};

}  // namespace orvella
