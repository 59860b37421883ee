#include "app/OrvellaAppDelegate.h"

#include <cstdlib>

#include "app/CameraViewController.h"
#include "app/CaptureFileSweep.h"
#include "app/MoreViewPlayProtocol.h"
#include "app/MyTabBarViewController.h"
#include "app/PlayViewController.h"
#include "app/StartViewController.h"
#include "app/UncaughtExceptionHandler.h"
#include "browser/PictureViewController.h"
#include "browser/PlaybackViewController.h"
#include "browser/RecordViewController.h"
#include "browser/RemotePlaybackViewController.h"
#include "core/NetWorkUtiles.h"
#include "core/P2PLibrary.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Window.h"
#include "settings/AboutViewController.h"
#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "ui-common/ScreenChrome.h"

using orvella::Application;

namespace {

constexpr char kURLScheme[] = "quorlavex";

bool hasScheme(const std::string& url, const std::string& scheme) {
  return url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0 &&
         url[scheme.size()] == ':';
}

}  // namespace

OrvellaAppDelegate::OrvellaAppDelegate(AppServices services) : m_services(std::move(services)) {}

OrvellaAppDelegate::~OrvellaAppDelegate() {
  setCrashSecretsProvider(nullptr);
  if (m_startThread.joinable()) m_startThread.join();
  orvella::MainLoop::main().cancelAfter(this);
  if (m_window && m_window->content()) m_window->setContent(nullptr);
  m_window.reset();
  startViewController.reset();
  navigationController.reset();
  playViewController.reset();
  remotePlaybackViewController.reset();
  playbackViewController.reset();
  // The camera list destroys the channel manager, so every session ends before the library does.
  releaseGraph();
  netWorkUtile.reset();
  m_services.deInitialize();
}

OrvellaAppDelegate* OrvellaAppDelegate::shared() {
  return dynamic_cast<OrvellaAppDelegate*>(Application::shared().delegate());
}

bool OrvellaAppDelegate::didFinishLaunching(const std::string& launchURL) {
  if (hasScheme(launchURL, kURLScheme)) orvella::log("处理连接。。");
  Application& app = Application::shared();
  app.setStatusBarHidden(true);
  app.setStatusBarStyle(orvella::StatusBarStyle::BlackOpaque, true);
  startViewController =
      std::make_shared<StartViewController>(isiPhone() ? "StartView" : "StartView_Ipad");
  buildGraph(true);
  CaptureFileSweep::Sweep(*m_pPicPathMgt, *m_pRecPathMgt);
  m_window = app.windowPtr();
  m_window->setContent(startViewController);
  m_window->makeKeyAndVisible();

  const std::string initString = chooseInitString();
  orvella::log("===============P2PVersion=%0x============", m_services.getAPIVersion());
  // The library resolves the servers' host names, which can take seconds when one does not
  // resolve: the start thread does it, before the network detection that needs it.
  m_startThread = std::thread([this, initString] {
    m_services.initialize(initString.c_str());
    StartThread();
  });
  setCrashSecretsProvider([this] { return cameraPasswords(); });
  InstallUncaughtExceptionHandler();
  return true;
}

std::string OrvellaAppDelegate::chooseInitString() const {
  using orvella::PlistValue;
  // The about screen always writes a text and a flag; any other list is set aside.
  auto usable = [](const PlistValue& list) {
    const auto* items = list.get<PlistValue::Array>();
    return items && items->size() >= 2 && (*items)[0].is<std::string>() && (*items)[1].is<bool>();
  };
  // The longest init string the library takes, written as XML with its flag, fits well within
  // this; a larger file is no list of ours and is not parsed.
  constexpr size_t kMaxServerFile = 4096;
  PlistValue stored;
  if (readPropertyListOrSetAside(serverFilePath(), kMaxServerFile, stored, usable) !=
      orvella::PlistLoad::Read)
    return P2PLibrary::builtInInitString();
  const auto& items = *stored.get<PlistValue::Array>();
  if (*items[1].get<bool>()) return P2PLibrary::builtInInitString();
  const std::string& text = *items[0].get<std::string>();
  if (text.size() > P2PLibrary::kMaxInitString) {
    // The library would refuse it and no camera session could start.
    orvella::log(
        "the saved P2P server setting has %zu characters, more than %zu: the built-in "
        "one is used",
        text.size(), P2PLibrary::kMaxInitString);
    return P2PLibrary::builtInInitString();
  }
  orvella::log("使用更改的服务器地址");
  return text;
}

std::vector<std::string> OrvellaAppDelegate::cameraPasswords() const {
  std::vector<std::string> passwords;
  CameraListMgt* store = m_pCameraListMgt.get();
  for (int i = 0; store && i < store->GetCount(); ++i)
    if (CameraEntryPtr entry = store->GetCameraAtIndex(i)) passwords.push_back(entry->pwd);
  return passwords;
}

void OrvellaAppDelegate::buildGraph(bool isP2P) {
  m_pCameraListMgt = std::make_unique<CameraListMgt>();
  m_pCameraListMgt->selectP2PAll(isP2P);
  m_pPicPathMgt = std::make_unique<PicPathManagement>();
  m_pRecPathMgt = std::make_unique<RecPathManagement>();
  auto manager = std::make_unique<CPPPPChannelManagement>();
  m_pPPPPChannelMgt = manager.get();

  picViewController = std::make_shared<PictureViewController>();
  picViewController->setM_pCameraListMgt(m_pCameraListMgt.get());
  picViewController->setM_pPicPathMgt(m_pPicPathMgt.get());
  picViewController->setIsP2P(isP2P);

  recViewController = std::make_shared<RecordViewController>();
  recViewController->setM_pCameraListMgt(m_pCameraListMgt.get());
  recViewController->setM_pRecPathMgt(m_pRecPathMgt.get());
  recViewController->setM_pPPPPChannelMgt(m_pPPPPChannelMgt);
  recViewController->setIsP2P(isP2P);

  cameraViewController = std::make_shared<CameraViewController>();
  cameraViewController->setIsP2P(isP2P);
  cameraViewController->setNetWorkUtile(netWorkUtile.get());
  cameraViewController->setCameraListMgt(m_pCameraListMgt.get());
  cameraViewController->setM_pPicPathMgt(m_pPicPathMgt.get());
  cameraViewController->setM_pRecPathMgt(m_pRecPathMgt.get());
  cameraViewController->setPicNotifyEventDelegate(picViewController.get());
  cameraViewController->setRecordNotifyEventDelegate(recViewController.get());
  cameraViewController->setPPPPPChannelMgt(std::move(manager));
  cameraViewController->setPicViewController(picViewController);
  cameraViewController->setRecViewController(recViewController);

  myTabViewController = std::make_shared<MyTabBarViewController>();
  myTabViewController->setViewControllers({cameraViewController, picViewController,
                                           recViewController,
                                           std::make_shared<AboutViewController>()});
  myTabViewController->tabBar()->setBackgroundImage("bottom.png");
  navigationController = std::make_shared<orvella::NavigationController>(myTabViewController);
}

void OrvellaAppDelegate::releaseGraph() {
  // Screens first: the camera list joins its start thread (which reads the camera store) and
  // destroys the channel manager before the stores it borrows go away.
  navigationController.reset();
  myTabViewController.reset();
  cameraViewController.reset();
  m_pPPPPChannelMgt = nullptr;
  picViewController.reset();
  recViewController.reset();
  m_pCameraListMgt.reset();
  m_pPicPathMgt.reset();
  m_pRecPathMgt.reset();
}

void OrvellaAppDelegate::StartThread() {
  PPPP_NetInfo info{};
  m_services.networkDetect(&info, 0);
  // The splash stays 3 s more; the wait runs on the main loop's clock so that it can be virtual.
  orvella::MainLoop::main().after(3.0, this, [this] { switchView(); });
}

void OrvellaAppDelegate::switchView() {
  orvella::log("switchView...===========================");
  showTabs();
}

void OrvellaAppDelegate::showTabs() {
  Application& app = Application::shared();
  app.setStatusBarHidden(false);
  m_window->setContent(navigationController);
  // Before system 7 a window's content lies below the status bar; from 7 on it takes the whole
  // screen and the camera list makes room for the bar itself.
  if (!isIOS7Version()) navigationController->view()->setFrame(app.applicationFrame());
}

void OrvellaAppDelegate::switchPlayView(std::shared_ptr<PlayViewController> screen) {
  playViewController = std::move(screen);
  playViewController->setM_pPicPathMgt(m_pPicPathMgt.get());
  playViewController->setM_pRecPathMgt(m_pRecPathMgt.get());
  playViewController->setPicNotifyDelegate(picViewController.get());
  playViewController->setRecNotifyDelegate(recViewController.get());
  Application::shared().setStatusBarHidden(true);
  m_window->setContent(playViewController);
}

void OrvellaAppDelegate::switchPlaybackView(std::shared_ptr<PlaybackViewController> screen) {
  playbackViewController = std::move(screen);
  Application::shared().setStatusBarHidden(true);
  m_window->setContent(playbackViewController);
}

void OrvellaAppDelegate::switchRemotePlaybackView(
    std::shared_ptr<RemotePlaybackViewController> screen) {
  remotePlaybackViewController = std::move(screen);
  Application::shared().setStatusBarHidden(true);
  m_window->setContent(remotePlaybackViewController);
}

void OrvellaAppDelegate::switchBack() {
  showTabs();
  playViewController.reset();
  playbackViewController.reset();
  remotePlaybackViewController.reset();
}

void OrvellaAppDelegate::changeP2PAndDDNS(bool isP2P) {
  orvella::log("OrvellaAppDelegate changeP2PAndDDNS()");
  m_window->setContent(nullptr);
  releaseGraph();
  // The old camera list has let go of the client: a new one goes with the new list.
  netWorkUtile = std::make_unique<NetWorkUtiles>();
  buildGraph(isP2P);
  showTabs();
}

std::string OrvellaAppDelegate::serverFilePath() { return AboutViewController::dataFilePath(); }

void OrvellaAppDelegate::didEnterBackground() {
  orvella::log("applicationDidEnterBackground");
  if (moreViewPlayProtocol) moreViewPlayProtocol->stopMoreViewPlay();
  if (playViewController) playViewController->StopPlay(1);
  if (playbackViewController) playbackViewController->StopPlayback();
  if (remotePlaybackViewController) remotePlaybackViewController->StopPlayback();
  if (cameraViewController) cameraViewController->StopPPPP();
}

void OrvellaAppDelegate::willEnterForeground() {
  orvella::log("applicationWillEnterForeground");
  if (cameraViewController) cameraViewController->StartPPPPThread();
}

void OrvellaAppDelegate::didBecomeActive() { orvella::log("applicationDidBecomeActive"); }
void OrvellaAppDelegate::willTerminate() { orvella::log("applicationWillTerminate"); }
void OrvellaAppDelegate::didReceiveMemoryWarning() {
  orvella::log("applicationDidReceiveMemoryWarning");
}

bool OrvellaAppDelegate::is43Version() { return ScreenChrome::is43Version(); }
bool OrvellaAppDelegate::isIOS7Version() { return ScreenChrome::isIOS7Version(); }
bool OrvellaAppDelegate::isiPhone() { return ScreenChrome::isiPhone(); }
