#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppServices.h"
#include "browser/PlayerWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

class CameraListMgt;
class PicPathManagement;
class RecPathManagement;
class StartViewController;
class CameraViewController;
class PictureViewController;
class RecordViewController;
class AboutViewController;
class PlayViewController;
class PlaybackViewController;
class RemotePlaybackViewController;
class MoreViewPlayProtocol;
class MyTabBarViewController;
class CPPPPChannelManagement;
class NetWorkUtiles;

// The root object of the process: builds the stores, the channel manager and the tab screens,
// shows the splash screen while the network is detected, switches the window between the tabs and
// the full-screen players, stops the cameras in the background and rebuilds everything when the
// camera list changes between P2P cameras and cameras reached by address.
class OrvellaAppDelegate : public orvella::ApplicationDelegate, public PlayerWindow {
 public:
  explicit OrvellaAppDelegate(AppServices services = {});
  ~OrvellaAppDelegate() override;
  OrvellaAppDelegate(const OrvellaAppDelegate&) = delete;
  OrvellaAppDelegate& operator=(const OrvellaAppDelegate&) = delete;

  // The application's delegate, when it is this class.
  static OrvellaAppDelegate* shared();

  bool didFinishLaunching(const std::string& launchURL) override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  void willResignActive() override {}
  void didBecomeActive() override;
  void willTerminate() override;
  void didReceiveMemoryWarning() override;

  void switchView();
  void switchPlayView(std::shared_ptr<PlayViewController> screen);
  void switchPlaybackView(std::shared_ptr<PlaybackViewController> screen) override;
  void switchRemotePlaybackView(std::shared_ptr<RemotePlaybackViewController> screen) override;
  void switchBack() override;
  void changeP2PAndDDNS(bool isP2P);

  static std::string serverFilePath();
  void StartThread();

  static bool is43Version();
  static bool isIOS7Version();
  static bool isiPhone();

  void setMoreViewPlayProtocol(MoreViewPlayProtocol* receiver) { moreViewPlayProtocol = receiver; }

  orvella::Window* window() const { return m_window.get(); }
  std::shared_ptr<orvella::NavigationController> navigationController;
  std::shared_ptr<StartViewController> startViewController;
  std::shared_ptr<PlayViewController> playViewController;
  std::shared_ptr<CameraViewController> cameraViewController;
  std::shared_ptr<PlaybackViewController> playbackViewController;
  std::shared_ptr<PictureViewController> picViewController;
  std::shared_ptr<RecordViewController> recViewController;
  std::shared_ptr<RemotePlaybackViewController> remotePlaybackViewController;
  std::unique_ptr<CameraListMgt> m_pCameraListMgt;
  std::unique_ptr<PicPathManagement> m_pPicPathMgt;
  std::unique_ptr<RecPathManagement> m_pRecPathMgt;
  // Owned by the camera list once handed over; kept here only to hand to the screens.
  CPPPPChannelManagement* m_pPPPPChannelMgt = nullptr;
  std::shared_ptr<MyTabBarViewController> myTabViewController;
  MoreViewPlayProtocol* moreViewPlayProtocol = nullptr;
  // The HTTP client of cameras reached by address; made by the first mode switch.
  std::unique_ptr<NetWorkUtiles> netWorkUtile;

 private:
  // The tab controller's navigation as the window's content, with the status bar.
  void showTabs();
  void buildGraph(bool isP2P);
  void releaseGraph();
  std::string chooseInitString() const;
  std::vector<std::string> cameraPasswords() const;

  AppServices m_services;
  std::shared_ptr<orvella::Window> m_window;
  std::thread m_startThread;
};
