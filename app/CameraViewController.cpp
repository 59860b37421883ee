/*
 * Runs the main camera list: stored cameras appear as table rows, and taps open the play,
 * settings, form and four-pane screens. m_isP2P chooses between cameras reached through the
 * session manager and cameras reached by address through netWorkUtile. Session reports update the
 * store where they arrive, then post a table reload that reads the rows back from it. Two helper
 * threads use the manager, one starting sessions and one asking for user data, so both are joined
 * before it is destroyed. Other screens only borrow the manager as a raw pointer.
 */
#include "app/CameraViewController.h"

#include <chrono>
#include <cstring>

#include "app/AddCameraCell.h"
#include "app/CameraEditViewController.h"
#include "app/CameraListCell.h"
#include "app/CameraStatus.h"
#include "app/MoreViewController.h"
#include "app/MySetDialog.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "app/SlideAnimation.h"
#include "browser/NotifyEventProtocol.h"
#include "core/APICommon.h"
#include "core/CommandTypes.h"
#include "core/InitAudioSession.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPStatusKey.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "settings/SettingViewController.h"
#include "store/CameraFolder.h"
#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

using orvella::Color;
using orvella::IndexPath;
using orvella::localized;
using orvella::log;
using orvella::Rect;
using orvella::TableView;

namespace {

using namespace std::chrono_literals;

constexpr char kStatusChange[] = "statuschange";
constexpr double kThumbnailJpegQuality = 0.0001;
constexpr double kMenuSlide = 194;
// A menu of two entries is 5 + 2 * (50 + 5) = 115 high, so at y -120 it ends 5 above the top edge.
// A third entry would make it 170 high and leave 50 of it in view.
constexpr double kMenuHiddenY = -120;
constexpr double kMenuWidth = 190;
constexpr double kMenuMargin = 5;
constexpr double kMenuEntryHeight = 50;
// A fixed display time, not tied to the sessions: the alert goes after it whether or not a camera
// has come online.
constexpr double kRestartAlertSeconds = 3.0;
constexpr double kSpinnerSeconds = 10.0;

// Sleeps in small steps so that the list's destruction need not wait out a whole pause.
bool pauseUnlessStopped(const std::atomic<bool>& stop, std::chrono::milliseconds total) {
  const auto step = 20ms;
  // A pause of 1000 ms is 50 steps and one of 100 ms is 5. The flag is read before each step, so a
  // stop request is noticed after about 20 ms instead of at the end of the pause.
  for (auto waited = 0ms; waited < total; waited += step) {
    if (stop) return false;
    std::this_thread::sleep_for(step);
  }
  // Read once more, so that a request made during the last step still counts.
  return !stop;
}

// For fixed-size character fields: the text ends at the first zero byte, or at size when the field
// is filled to its last byte and has no terminator.
std::string fixedText(const char* text, size_t size) {
  return std::string(text, strnlen(text, size));
}

}  // namespace

CameraViewController::CameraViewController()
    : TableScreen("CameraViewController", /*returnsOnCameraDrop=*/false) {
  CameraListCell::registerClass();
  AddCameraCell::registerClass();
  setTitle(localized("IPCamera"));
  tabBarItem() = {title(), "ipc30.png"};
}

// The order matters. Both helper threads use the manager, so they end first; then the callbacks
// that hold this object are cut off; the manager goes last.
CameraViewController::~CameraViewController() {
  joinStarter();
  {
    // The flag is set under the mutex because authorityLoop tests it and begins its wait under the
    // same mutex. Set without it, the flag could change between test and wait, and the wake-up
    // would be missed.
    std::lock_guard g(m_authorityMutex);
    m_closing = true;
  }
  m_authorityWake.notify_all();
  if (m_authorityThread.joinable()) m_authorityThread.join();
  // Drops the delayed hideLoadingIndicator call that UpdateCameraSnapshot registers under this
  // object.
  orvella::MainLoop::main().cancelAfter(this);
  orvella::NotificationCenter::shared().removeObserver(this);
  if (timer) timer->invalidate();
  if (netWorkUtile) netWorkUtile->setNetworkProtocol(nullptr);
  // The four-pane view is held weakly and may outlive this screen. It was given raw pointers to
  // this object and to the manager, and both are about to become invalid.
  if (auto more = m_moreView.lock()) {
    more->setMoreViewExitDelegate(nullptr);
    more->setPPPPPChannelMgt(nullptr);
  }
  // Cleared before the reset, so that the manager holds no pointer to a half-destroyed screen
  // while it ends its sessions.
  if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->pCameraViewController = nullptr;
  // Destroying the manager stops and deletes every session.
  m_pPPPPChannelMgt.reset();
}

orvella::OutletTable CameraViewController::outlets() {
  return {orvella::outlet("cameraList", cameraList),
          orvella::outlet("navigationBar", navigationBar),
          orvella::outlet("btnAddCamera", btnAddCamera)};
}

orvella::ActionTable CameraViewController::actions() {
  return {{"btnAddCameraTouchDown:", [this](orvella::Control&) { btnAddCameraTouchDown(); }},
          {"btnAddCameraTouchUp:", [this](orvella::Control&) { btnAddCameraTouchUp(); }}};
}

// Takes ownership; the assignment destroys a manager set earlier. The starter thread may be in the
// middle of a call on that one, so it is joined first.
void CameraViewController::setPPPPPChannelMgt(std::unique_ptr<CPPPPChannelManagement> manager) {
  joinStarter();
  m_pPPPPChannelMgt = std::move(manager);
}

// The mode must be set before the view loads, since both the menu's entries and the way cameras
// are started are chosen here from m_isP2P.
void CameraViewController::viewDidLoad() {
  orvella::Application& app = orvella::Application::shared();
  mainScreen = app.screenBounds();
  isFirstLoad = true;
  isSetDialogShow = false;
  isMoreViewLoad = false;

  buildMenu();

  bEditMode = false;
  ScreenChrome::styleBar(*navigationBar);
  setNavigationBarItem(false);
  // The table is served before the reload at the end, which asks this object for sections, rows
  // and cells; bEditMode has to be set by then too.
  serveTable(*cameraList, this, this);
  cameraList->registerLayout("CameraListCell", "CameraListCell");
  cameraList->registerLayout("AddCameraCell", "AddCameraCell");
  cameraList->setSeparatorStyle(orvella::SeparatorStyle::None);
  btnAddCamera->setBackgroundColor(Color::fromRGB255(230, 230, 230));

  if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->pCameraViewController = this;
  if (netWorkUtile) netWorkUtile->setNetworkProtocol(this);
  // In P2P mode this returns at once and the sessions start on their own thread after a pause. In
  // address mode the snapshot requests are issued right here, one for each camera.
  if (m_isP2P)
    StartPPPPThread();
  else
    StartCamera();

  isIOS7 = OrvellaAppDelegate::isIOS7Version();
  if (isIOS7) {
    ScreenChrome::moveBelowStatusBar(*view(), {navigationBar.get(), cameraList.get()});
    // The list ends where the add bar begins, so that its last row can be scrolled into view;
    // a plain table has no grouped header gap for a negative top inset to take back.
    Rect list = cameraList->frame();
    // With the list at y 64 and the add bar at y 430, for example, the height becomes 366. The
    // frames are read after moveBelowStatusBar, because that call shifts the list.
    list.size.height = btnAddCamera->frame().y() - list.y();
    cameraList->setFrame(list);
  }
  InitAudioSession();
  auto background = std::make_shared<orvella::ImageView>();
  background->setImageNamed("background.png");
  cameraList->setBackgroundView(background);
  // A table fills itself when it is first shown.
  cameraList->reloadData();
}

void CameraViewController::buildMenu() {
  struct Choice {
    int index;
    std::string title;
  };
  // The mode switch is an entry of its own, so that cameras reached by address can be reached;
  // in address mode it is the only entry, titled as the mode it leads back to.
  const std::vector<Choice> choices =
      m_isP2P ? std::vector<Choice>{{kMenuFourViews, localized("fourviews")},
                                    {kMenuSwitchMode, localized("addresscameras")}}
              : std::vector<Choice>{{kMenuSwitchMode, "P2P"}};
  const int count = static_cast<int>(choices.size());
  // The height follows the number of entries: 60 for the single entry of address mode, 115 for the
  // two of P2P mode.
  setDialog = std::make_shared<MySetDialog>(
      Rect(0, kMenuHiddenY, kMenuWidth, kMenuMargin + count * (kMenuEntryHeight + kMenuMargin)),
      count);
  for (int i = 0; i < count; ++i) {
    setDialog->setBtnTitle(choices[static_cast<size_t>(i)].title, i);
    // Over the white list the entries take the bar's blue, so their white titles read.
    setDialog->setBtnBackgroundColor(Color::fromRGB255(0, 78, 147), i);
    // The tag carries the choice's constant and not its position, because the position differs by
    // mode: kMenuSwitchMode is at position 1 in P2P mode and at 0 in address mode.
    setDialog->btnArr()[static_cast<size_t>(i)]->setTag(choices[static_cast<size_t>(i)].index);
  }
  view()->addSubview(setDialog);
  setDialog->setDiaDelegate(this);
  setDialog->setBackgroundColor(Color{0.5, 0.5, 0.5, 0.8});
}

void CameraViewController::viewDidAppear(bool /*animated*/) {
  // Once the list is on screen: an alert put up before would go with the screen it covered.
  if (m_storeTroublesTold) return;
  // The view appears again after each screen that covered it; the flag keeps the alerts to the
  // first time.
  m_storeTroublesTold = true;
  alertStoreTroubles();
}

void CameraViewController::alertStoreTroubles() {
  if (!m_pCameraListMgt) return;
  // Each its own alert; the later lies on top and goes first.
  auto alert = [](const char* titleKey, const char* messageKey) {
    std::make_shared<orvella::AlertView>(localized(titleKey), localized(messageKey), nullptr,
                                         localized("OK"))
        ->show();
  };
  // The three conditions are independent. If all hold, the user meets the password alert first and
  // the one about the damaged list last.
  if (!m_pCameraListMgt->DamagedFileCopy().empty())
    alert("CameraListDamagedTitle", "CameraListDamaged");
  if (m_pCameraListMgt->NewerDatabase()) alert("CameraListNewerTitle", "CameraListNewer");
  if (m_pCameraListMgt->PasswordsLocked()) alert("PasswordsLockedTitle", "PasswordsLocked");
}

// Builds a new item on each call, so whatever stood on the left, such as the spinner, gives way to
// the menu button. The mode comes as an argument; btnEdit therefore flips bEditMode before it
// calls this.
void CameraViewController::setNavigationBarItem(bool editMode) {
  auto item = std::make_shared<orvella::NavigationItem>();
  item->setTitleView(ScreenChrome::titleLabel(localized("IPCamera")));
  item->setRightItem(std::make_shared<orvella::BarButtonItem>(
      ScreenChrome::barButton(50, "done_normal.png", "done_pressed.png",
                              localized(editMode ? "Done" : "Edit"), [this] { btnEdit(); })));

  auto menu = std::make_shared<orvella::Button>(orvella::ButtonType::Custom, Rect(0, 0, 40, 40));
  menu->setImage("homemenu.png");
  menu->addAction(orvella::ControlEvent::TouchUpInside,
                  [this](orvella::Control&) { btnChangeP2PAndDDNS(); });
  item->setLeftItem(std::make_shared<orvella::BarButtonItem>(menu));
  navigationBar->setItems({item});
}

void CameraViewController::viewWillAppear(bool /*animated*/) {
  log("Camera viewWillAppear");
  isFirstLoad = false;
  if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->pCameraViewController = this;
  // True only on the way back from the four-pane view, since openMoreView alone sets the flag. The
  // observer added in viewDidDisappear goes first, because from here on the sessions report to
  // this screen directly and each change would reload the list twice.
  if (isMoreViewLoad) {
    log("isMoreViewLoad");
    orvella::NotificationCenter::shared().removeObserver(this, kStatusChange);
    isMoreViewLoad = false;
    takeBackStatusReports();
  }
}

void CameraViewController::viewDidDisappear(bool /*animated*/) {
  // The form, the settings and the play view leave the flag false, so covering the list with one
  // of them adds no observer.
  if (!isMoreViewLoad) return;
  // While the four-pane view is up, its status reports and ours both reload this list.
  orvella::NotificationCenter::shared().addObserver(
      this, kStatusChange, [this](const orvella::Notification&) { statusChanged(); });
}

void CameraViewController::statusChanged() {
  log("CameraViewController...statusChanged..");
  if (cameraList) cameraList->reloadData();
}

// The return from the four-pane view can pass through here and through viewWillAppear. Running
// twice does no more than set the same delegates again.
void CameraViewController::moreViewExit() { takeBackStatusReports(); }

// Points the manager and each listed session back at this screen. Without it PPPPStatus would not
// be called for sessions whose delegate another screen had replaced.
void CameraViewController::takeBackStatusReports() {
  if (!m_pPPPPChannelMgt) return;
  m_pPPPPChannelMgt->pCameraViewController = this;
  const int count = cameraCount();
  for (int i = 0; i < count; ++i) {
    if (CameraEntryPtr entry = entryAt(i))
      m_pPPPPChannelMgt->SetStatusDelegate(entry->did.c_str(), this);
  }
}

// ---- Sessions ----

void CameraViewController::joinStarter() {
  // The starter sees the flag at its next pause step, so the join lasts little longer than the
  // manager call it may be in. It must not be called from the starter thread itself, which cannot
  // join itself.
  m_stopStarting = true;
  if (m_starter.joinable()) m_starter.join();
  // Lowered again, or the next starter would give up in its first pause without starting a camera.
  m_stopStarting = false;
}

void CameraViewController::StartPPPPThread() {
  // Lets reStart serve both modes: cameras reached by address have no session to start, only a
  // snapshot to fetch.
  if (!m_isP2P) {
    StartCamera();
    return;
  }
  log("StartPPPPThread");
  std::lock_guard g(ppppChannelMgntCondition);
  if (!m_pPPPPChannelMgt || !m_pCameraListMgt) return;
  // A start still running is ended first: one starter at a time, joined before the list dies.
  joinStarter();
  // Assigning to a std::thread that is still joinable ends the program, which is a second reason
  // for the join just above.
  m_starter = std::thread([this] { StartPPPP(); });
}

// Runs on the starter thread. After one second it takes the cameras one by one: stop, wait 100 ms,
// start. With four cameras the last one starts after about 1.4 seconds.
void CameraViewController::StartPPPP() {
  if (!pauseUnlessStopped(m_stopStarting, 1000ms)) return;
  const int count = m_pCameraListMgt->GetCount();
  for (int i = 0; i < count; ++i) {
    CameraEntryPtr entry = m_pCameraListMgt->GetCameraAtIndex(i);
    // The count was read once, before the loop, while the list can change on another thread; a
    // missing entry or one without a did is passed over.
    if (!entry || entry->did.empty()) continue;
    m_pPPPPChannelMgt->Stop(entry->did.c_str());
    // Giving up here leaves this camera stopped and the later ones untouched. That is enough,
    // because the callers of joinStarter go on to restart, stop or replace all sessions.
    if (!pauseUnlessStopped(m_stopStarting, 100ms)) return;
    m_pPPPPChannelMgt->Start(entry->did.c_str(), entry->user.c_str(), entry->pwd.c_str());
  }
}

// Works on the caller's thread and returns only when the loop is done. It takes at least 100 ms
// for each list entry, so four cameras hold the caller for 0.4 seconds.
void CameraViewController::StopPPPP() {
  // A starter still running could otherwise start a camera again just after the loop below had
  // stopped it.
  joinStarter();
  if (!m_pPPPPChannelMgt || !m_pCameraListMgt) return;
  const int count = m_pCameraListMgt->GetCount();
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(100ms);
    CameraEntryPtr entry = m_pCameraListMgt->GetCameraAtIndex(i);
    if (entry && !entry->did.empty()) m_pPPPPChannelMgt->Stop(entry->did.c_str());
  }
}

// The address-mode counterpart of StartPPPP. It opens no session; the pictures come back through
// snapShotResult, which finds the camera by its address.
void CameraViewController::StartCamera() {
  if (!netWorkUtile || !m_pCameraListMgt) return;
  const int count = m_pCameraListMgt->GetCount();
  for (int i = 0; i < count; ++i) {
    CameraEntryPtr entry = m_pCameraListMgt->GetIpCameraAtIndex(i);
    if (!entry) continue;
    log("StartCamera ip: %s, port: %s, user: %s", entry->ipaddr.c_str(), entry->port.c_str(),
        entry->user.c_str());
    // Set again before the request because StartPlayView clears this delegate, and the reply would
    // then have no receiver.
    netWorkUtile->setNetworkProtocol(this);
    netWorkUtile->downloadSnapshot(entry->ipaddr, entry->port, entry->user, entry->pwd,
                                   HTTP_PARAM_SNAPSHOT);
  }
}

void CameraViewController::reStart() {
  InitCameraProcess();
  StartPPPPThread();
}

void CameraViewController::InitCameraProcess() {
  // With no cameras there is nothing to wait for, so no alert is shown.
  if (cameraCount() == 0) return;
  alertView = orvella::AlertView::showWithSpinner(localized("ingInitCamera"), this);
  // A timer from an earlier tap would close the new alert too soon: with taps at 0 and 2 seconds,
  // the first timer would fire at 3, only one second after the second alert appeared.
  if (timer) timer->invalidate();
  timer = orvella::MainLoop::main().scheduleTimer(kRestartAlertSeconds, false,
                                                  [this](orvella::Timer&) { AlertDismiss(); });
}

void CameraViewController::AlertDismiss() {
  if (!alertView) return;
  alertView->dismissWithClickedButtonIndex(0, false);
  // Dropping the pointer turns a later call into a no-op through the test at the top.
  alertView.reset();
}

// Takes the sessions' reports. The store is updated at once in the caller, while work on the
// screen or on the session is posted through Hop. A connect timeout, for example, updates the
// store, posts the notification and the reload, and then posts the stop.
void CameraViewController::PPPPStatus(const char* did, int statusType, int status) {
  if (!m_pCameraListMgt || !did) return;
  // Copied because the posted functions run later, when the caller's buffer may be gone.
  const std::string strDID = did;
  if (statusType == MSG_NOTIFY_TYPE_PPPP_STATUS) {
    // A negative index means that the store has no camera with this did, so there is no row to
    // reload and no authority to ask for.
    const int index = m_pCameraListMgt->UpdatePPPPStatus(strDID, status);
    if (index >= 0) {
      if (status == PPPP_STATUS_ON_LINE)
        updateAuthority(strDID);
      else
        Hop::post(*this,
                  [strDID](CameraViewController& self) { self.notifyCameraStatusChange(strDID); });
      Hop::post(*this, [](CameraViewController& self) { self.ReloadCameraTableView(); });
    }
    // Posted instead of called, so that a session is not stopped from inside its own report. This
    // does not depend on the index: a session whose camera has left the list is stopped as well.
    if (CameraStatus::stopsSession(status))
      Hop::post(*this, [strDID](CameraViewController& self) { self.StopPPPPByDID(strDID); });
    if (RecordNotifyEventDelegate) RecordNotifyEventDelegate->NotifyReloadData();
  } else if (statusType == MSG_NOTIFY_TYPE_PPPP_MODE) {
    // The stored mode is read by StartPlayView, which treats relay sessions differently.
    m_pCameraListMgt->UpdatePPPPMode(strDID, status);
  }
}

void CameraViewController::notifyCameraStatusChange(const std::string& did) {
  orvella::NotificationCenter::shared().post(kStatusChange, did);
}

void CameraViewController::ReloadCameraTableView() {
  if (cameraList) cameraList->reloadData();
}

void CameraViewController::StopPPPPByDID(const std::string& did) {
  if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->Stop(did.c_str());
}

// Queues a request for the camera's user data, due one second from now. As each check gets the
// same delay and is added under the lock, the queue stays in order of due time and the front is
// always the next one.
void CameraViewController::updateAuthority(const std::string& did) {
  std::lock_guard g(m_authorityMutex);
  // Once closing has begun no thread may be created, because the destructor may already be past
  // its join.
  if (m_closing) return;
  m_authorityChecks.push_back({std::chrono::steady_clock::now() + 1s, did});
  if (!m_authorityThread.joinable()) m_authorityThread = std::thread([this] { authorityLoop(); });
  m_authorityWake.notify_all();
}

// A camera that came online at 0 s and another at 0.4 s are asked at 1.0 s and 1.4 s. The second
// entry wakes this thread early, but the predicate sends it back to waiting for the first.
void CameraViewController::authorityLoop() {
  std::unique_lock g(m_authorityMutex);
  while (!m_closing) {
    if (m_authorityChecks.empty()) {
      m_authorityWake.wait(g);
      continue;
    }
    const AuthorityCheck next = m_authorityChecks.front();
    // Returns true only when the screen is closing; reaching the due time gives false and the
    // check goes ahead. Checks still queued at closing are dropped.
    if (m_authorityWake.wait_until(g, next.due, [this] { return m_closing; })) break;
    m_authorityChecks.pop_front();
    // The manager is called without the lock. Otherwise PPPPStatus, which enters updateAuthority,
    // would have to wait for these calls to finish.
    g.unlock();
    // The receiver is set before the question is sent, so that even a quick answer reaches
    // UserProtocolResult.
    m_pPPPPChannelMgt->SetUserPwdParamDelegate(next.did.c_str(), this);
    m_pPPPPChannelMgt->PPPPSetSystemParams(next.did.c_str(), MSG_TYPE_GET_PARAMS, nullptr, 0);
    g.lock();
  }
}

void CameraViewController::UserProtocolResult(tag_STRU_USER_INFO users) {
  // The same callback has two meanings. In address mode it answers a tap on a row's detail button;
  // in P2P mode it answers authorityLoop, and the store works out the authority that
  // accessoryButtonTapped reads later.
  if (!m_isP2P) {
    openAddressSettings(users);
    return;
  }
  if (!m_pCameraListMgt) return;
  m_pCameraListMgt->UpdateCameraAuthority(fixedText(users.DID, sizeof users.DID),
                                          fixedText(users.user3, sizeof users.user3),
                                          fixedText(users.pwd3, sizeof users.pwd3));
}

// ---- Thumbnails ----

orvella::ImagePtr CameraViewController::imageWithImage(const orvella::ImagePtr& image) {
  return APICommon::imageWithImage(image, kThumbnailWidth, kThumbnailHeight, kThumbnailJpegQuality);
}

bool CameraViewController::saveSnapshot(const orvella::ImagePtr& image, const std::string& id) {
  const std::string path = orvella::cameraFilePath(id, "snapshot.jpg");
  if (!image || path.empty()) return false;
  // The folder comes first, as the file cannot be written without it. The atomic write means a
  // reader finds either the old picture or the new one, not half a file.
  return orvella::createFolder(orvella::cameraFolderPath(id)) &&
         orvella::writeFileAtomically(path, image->toJPEG(1.0));
}

orvella::ImagePtr CameraViewController::snapshotPicture(const uint8_t* jpeg, int length) {
  // Shown only as a thumbnail: decoded no larger than one needs.
  return orvella::Image::fromJPEG(std::string(reinterpret_cast<const char*>(jpeg), length),
                                  kThumbnailWidth, kThumbnailHeight);
}

bool CameraViewController::keepThumbnail(CameraListMgt& store, const std::string& did,
                                         const orvella::ImagePtr& picture) {
  orvella::ImagePtr thumbnail = imageWithImage(picture);
  // The store is asked before anything goes to disk: a negative index means the camera is not
  // listed, and no folder is then created for it.
  if (!thumbnail || store.UpdateCamereaImage(did, thumbnail) < 0) return false;
  // The result is not used. If the file cannot be written, the thumbnail is still in the store and
  // the list can show it.
  saveSnapshot(thumbnail, did);
  return true;
}

void CameraViewController::SnapshotNotify(const char* did, const uint8_t* jpeg, int length) {
  log("CameraViewController SnapshotNotify... strDID: %s, length: %d", did ? did : "", length);
  // Data shorter than kSnapshotMinLength is dropped before it is decoded, which leaves the
  // previous thumbnail in place.
  if (!did || !jpeg || length < kSnapshotMinLength || !m_pCameraListMgt) return;
  if (!keepThumbnail(*m_pCameraListMgt, did, snapshotPicture(jpeg, length))) return;
  log("UpdateCamereaImage success!");
  Hop::post(*this, [](CameraViewController& self) { self.ReloadCameraTableView(); });
}

void CameraViewController::snapShotResult(const std::string& ip, orvella::ImagePtr img) {
  // False selects the lookup by address, since a reply from netWorkUtile names the camera by its
  // ip.
  keepThumbnailLater(ip, std::move(img), false);
}

void CameraViewController::playViewExitResultImg(orvella::ImagePtr img, const std::string& did) {
  log("CameraViewController playViewExitResultImg did: %s", did.c_str());
  // The id is looked up by the current mode, so in address mode the parameter named did has to
  // hold the camera's address.
  keepThumbnailLater(did, std::move(img), m_isP2P);
}

void CameraViewController::keepThumbnailLater(const std::string& id, orvella::ImagePtr picture,
                                              bool p2p) {
  if (!m_pCameraListMgt) return;
  keepThumbnailLater(m_thumbnailWorker, *m_pCameraListMgt, id, std::move(picture), p2p,
                     [this] { ReloadCameraTableView(); });
}

// Scaling a camera's picture down takes long for a large one (some 0.4 s for 8192 x 2560): the
// worker makes the thumbnail, and the main thread stores it.
void CameraViewController::keepThumbnailLater(CPictureWorker& worker, CameraListMgt& store,
                                              const std::string& id, orvella::ImagePtr picture,
                                              bool p2p, std::function<void()> kept) {
  if (!picture) return;
  worker.Make([picture] { return imageWithImage(picture); },
              [&store, id, p2p, kept = std::move(kept)](orvella::ImagePtr thumbnail) {
                if (!thumbnail) return;
                const int index = p2p ? store.UpdateCamereaImage(id, thumbnail)
                                      : store.UpdateIpCameraImage(id, thumbnail);
                // The camera can be deleted while its thumbnail is being made. Then no file is
                // written and the list is not reloaded.
                if (index < 0) return;
                saveSnapshot(thumbnail, id);
                kept();
              });
}

void CameraViewController::refresh() { UpdateCameraSnapshot(); }

void CameraViewController::UpdateCameraSnapshot() {
  const int count = cameraCount();
  if (count == 0) {
    hideLoadingIndicator();
    return;
  }
  for (int i = 0; i < count; ++i) {
    CameraEntryPtr entry = entryAt(i);
    if (!entry) return;
    // Only sessions that are online are asked; the pictures arrive one by one through
    // SnapshotNotify.
    if (entry->ppppstatus == PPPP_STATUS_ON_LINE && m_pPPPPChannelMgt)
      m_pPPPPChannelMgt->Snapshot(entry->did.c_str());
  }
  showLoadingIndicator();
  // The spinner runs for a fixed ten seconds, however many pictures arrive. The call is registered
  // under this object so that the destructor can cancel it.
  orvella::MainLoop::main().after(kSpinnerSeconds, this, [this] { hideLoadingIndicator(); });
}

void CameraViewController::showLoadingIndicator() {
  auto spinner =
      std::make_shared<orvella::ActivityIndicator>(orvella::ActivityIndicatorStyle::White);
  spinner->setFrame(Rect(0, 0, 24, 24));
  spinner->startAnimating();
  if (orvella::NavigationItem* item = navigationBar->topItem())
    item->setLeftItem(std::make_shared<orvella::BarButtonItem>(spinner), true);
}

void CameraViewController::hideLoadingIndicator() {
  orvella::NavigationItem* item = navigationBar ? navigationBar->topItem() : nullptr;
  if (!item) return;
  if (orvella::BarButtonItem* left = item->leftItem()) {
    // The left item may be the menu button or a refresh button instead of a spinner; the cast
    // leaves those alone.
    if (auto* spinner = dynamic_cast<orvella::ActivityIndicator*>(left->customView().get()))
      spinner->stopAnimating();
  }
  item->setLeftItem(std::make_shared<orvella::BarButtonItem>(orvella::SystemItem::Refresh,
                                                             [this] { refresh(); }));
}

// ---- Address-mode replies ----

void CameraViewController::checkUserResult(const std::string& ip, const std::string& port,
                                           const std::string& user, const std::string& pwd,
                                           int result, int /*type*/) {
  // Only the value 1 counts as an accepted login, which is followed by fetching a picture with the
  // same login. Any other value shows the message about a wrong user or password.
  if (result == 1) {
    if (netWorkUtile) netWorkUtile->downloadSnapshot(ip, port, user, pwd, HTTP_PARAM_SNAPSHOT);
  } else {
    mytoast::showWithText(localized("PPPPStatusInvalidUserPwd"));
  }
}

void CameraViewController::connectFailed(const std::string& /*ip*/) {
  mytoast::showWithText(localized("ddnscameraisofflineornolan"));
}

// ---- Table ----

CameraEntryPtr CameraViewController::entryAt(int row) const {
  // The row serves directly as the index, because the cameras always fill a section of their own:
  // section 0 in edit mode, section 1 otherwise. Null comes back without a store, so callers test
  // the result.
  if (!m_pCameraListMgt) return nullptr;
  return m_isP2P ? m_pCameraListMgt->GetCameraAtIndex(row)
                 : m_pCameraListMgt->GetIpCameraAtIndex(row);
}

int CameraViewController::cameraCount() const {
  return m_pCameraListMgt ? m_pCameraListMgt->GetCount() : 0;
}

// With three cameras the normal list has one add row in section 0 and three rows in section 1;
// edit mode shows only the three, in section 0.
int CameraViewController::numberOfSections(TableView&) { return bEditMode ? 1 : 2; }

int CameraViewController::numberOfRows(TableView&, int section) {
  if (!bEditMode && section == 0) return 1;
  return cameraCount();
}

double CameraViewController::heightForRow(TableView&, IndexPath at) {
  if (bEditMode) return 50;
  return at.section == 0 ? 44 : 74;
}

orvella::EditingStyle CameraViewController::editingStyle(TableView&, IndexPath) {
  // Rows can be deleted in edit mode only, which also keeps the add row out of reach, as edit mode
  // does not show it.
  return bEditMode ? orvella::EditingStyle::Delete : orvella::EditingStyle::None;
}

std::string CameraViewController::titleForDeleteConfirmation(TableView&, IndexPath) {
  return localized("Delete");
}

orvella::TableViewCellPtr CameraViewController::cellForRow(TableView& table, IndexPath at) {
  if (bEditMode) {
    orvella::TableViewCellPtr cell = table.dequeueReusableCell("CameraListEditCell");
    // This plain cell has no registered layout, so the first ones are created here under the
    // identifier that later dequeues ask for.
    if (!cell)
      cell = std::make_shared<orvella::TableViewCell>(orvella::CellStyle::Subtitle,
                                                      "CameraListEditCell");
    CameraEntryPtr entry = entryAt(at.row);
    cell->textLabel()->setText(entry ? entry->name : "");
    cell->detailTextLabel()->setText(entry ? entry->did : "");
    cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
    return cell;
  }
  if (at.section == 0) {
    auto cell =
        std::dynamic_pointer_cast<AddCameraCell>(table.dequeueReusableCell("AddCameraCell"));
    // The table needs a cell for each row, so an empty one stands in if the layout gives none of
    // the expected class.
    if (!cell) return std::make_shared<orvella::TableViewCell>();
    cell->labelAddCamera->setText(localized("TouchAddCamera"));
    cell->setAccessoryType(orvella::CellAccessory::None);
    // The add row also carries the button that restarts the cameras in both modes, by way of
    // reStart.
    auto refreshButton =
        std::make_shared<orvella::Button>(orvella::ButtonType::Custom, Rect(0, 0, 40, 40));
    refreshButton->setImage("refresh.png");
    refreshButton->addAction(orvella::ControlEvent::TouchUpInside,
                             [this](orvella::Control&) { reStart(); });
    cell->setAccessoryView(refreshButton);
    return cell;
  }
  auto cell =
      std::dynamic_pointer_cast<CameraListCell>(table.dequeueReusableCell("CameraListCell"));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setAccessoryType(orvella::CellAccessory::DetailDisclosureButton);
  CameraEntryPtr entry = entryAt(at.row);
  if (!entry) return cell;
  cell->showCamera(*entry, m_isP2P);
  if (isIOS7) {
    auto background = std::make_shared<orvella::View>(cell->bounds());
    // Outside edit mode the table's own separators are off, so the line is drawn into the
    // background. In a cell 74 high it lies at y 73 and is one high.
    auto line = std::make_shared<orvella::View>(
        Rect(0, cell->bounds().height() - 1, mainScreen.width(), 1));
    line->setBackgroundColor(Color::fromRGB255(220, 220, 220));
    background->addSubview(line);
    cell->setBackgroundView(background);
  }
  return cell;
}

void CameraViewController::didSelectRow(TableView& table, IndexPath at) {
  table.deselectRow(at, true);
  if (bEditMode) {
    if (CameraEntryPtr entry = entryAt(at.row)) openCameraForm(entry);
    return;
  }
  if (at.section == 0) {
    openCameraForm(nullptr);
    return;
  }
  CameraEntryPtr entry = entryAt(at.row);
  if (!entry) return;
  // A camera reached by address has no session whose status could be checked, so the play view
  // opens straight away.
  if (!m_isP2P) {
    StartPlayView(at.row);
    return;
  }
  switch (entry->ppppstatus) {
    // A tap does nothing here: an invalid ID would fail again, and a connection under way would
    // only be interrupted.
    case PPPP_STATUS_INVALID_ID:
    case PPPP_STATUS_CONNECTING:
      return;
    case PPPP_STATUS_ON_LINE:
      StartPlayView(at.row);
      return;
    default:
      if (!m_pPPPPChannelMgt) return;
      // In every other state a tap means a retry. This is how a session that PPPPStatus stopped,
      // for instance after a timeout, is started again without restarting the other cameras.
      m_pPPPPChannelMgt->Stop(entry->did.c_str());
      m_pPPPPChannelMgt->Start(entry->did.c_str(), entry->user.c_str(), entry->pwd.c_str());
  }
}

// A null entry opens the form empty for a new camera, any other fills it for editing. The form
// reports back through EditR2ODoderaInfo, and only there does the store change.
void CameraViewController::openCameraForm(const CameraEntryPtr& entry) {
  auto form = std::make_shared<CameraEditViewController>();
  form->setEditCameraDelegate(this);
  form->setBAddCamera(!entry);
  form->setIsP2P(m_isP2P);
  form->setCameraListMgt(m_pCameraListMgt);
  if (entry) {
    form->setStrCameraName(entry->name);
    if (m_isP2P) {
      form->setStrCameraID(entry->did);
    } else {
      form->setStrCameraIp(entry->ipaddr);
      form->setStrCameraPort(entry->port);
    }
    form->setStrUser(entry->user);
    form->setStrPwd(entry->pwd);
  }
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(form, true);
}

void CameraViewController::StartPlayView(int row) {
  CameraEntryPtr entry = entryAt(row);
  if (!entry) return;
  auto play = makePlayViewController(OrvellaAppDelegate::isiPhone() ? "PlayView" : "PlayView_Ipad");
  // Replies to address requests stop coming here before the play view is handed the same object.
  // The methods that send requests from this screen set the delegate again themselves.
  if (netWorkUtile) netWorkUtile->setNetworkProtocol(nullptr);
  play->setM_pPPPPChannelMgt(m_pPPPPChannelMgt.get());
  play->setM_pPicPathMgt(m_pPicPathMgt);
  play->setM_pRecPathMgt(m_pRecPathMgt);
  play->setPicNotifyDelegate(PicNotifyEventDelegate);
  play->setRecNotifyDelegate(RecordNotifyEventDelegate);
  play->setIsP2P(m_isP2P);
  play->setCameraName(entry->name);
  // Only the fields of the current mode are filled: the did for a session, or the address, port
  // and login for a camera reached directly. The others stay empty.
  play->setStrDID(m_isP2P ? entry->did : "");
  // The session's real mode, so that relay sessions get their time limit.
  play->setM_nP2PMode(m_isP2P && entry->ppppmode == PPPP_MODE_RELAY ? PPPP_MODE_RELAY
                                                                    : PPPP_MODE_P2P);
  play->setM_strUser(m_isP2P ? "" : entry->user);
  play->setM_strPwd(m_isP2P ? "" : entry->pwd);
  play->setM_strIp(m_isP2P ? "" : entry->ipaddr);
  play->setM_strPort(m_isP2P ? "" : entry->port);
  play->setPlayViewResultDelegate(this);
  play->setNetUtiles(netWorkUtile);
  if (OrvellaAppDelegate* app = OrvellaAppDelegate::shared()) app->switchPlayView(std::move(play));
}

void CameraViewController::accessoryButtonTapped(TableView&, IndexPath at) {
  CameraEntryPtr entry = entryAt(at.row);
  if (!entry) return;
  if (!m_isP2P) {
    if (!netWorkUtile) return;
    netWorkUtile->setUserProtocol(this);
    netWorkUtile->setNetworkProtocol(this);
    // Kept before the request goes out, because the reply carries no list entry and
    // openAddressSettings needs to know which camera was tapped.
    m_settingsAsked = entry;
    netWorkUtile->getCameraParam(entry->ipaddr, entry->port, entry->user, entry->pwd,
                                 HTTP_PARAM_USER);
    log("accessoryButton...ParamType:3");
    return;
  }
  if (entry->ppppstatus == PPPP_STATUS_INVALID_USER_PWD) {
    mytoast::showWithText(localized("PPPPStatusInvalidUserPwd"));
  } else if (entry->ppppstatus == PPPP_STATUS_ON_LINE) {
    // The authority is empty until the camera has answered the request from updateAuthority. Until
    // then the user is treated as having no administrator rights.
    if (entry->authority.value_or(false))
      openSettings(entry);
    else
      mytoast::showWithText(localized("noadmin"));
  } else {
    mytoast::showWithText(localized("CameraIsNotOnline"));
  }
}

void CameraViewController::openSettings(const CameraEntryPtr& entry) {
  auto settings = std::make_shared<SettingViewController>();
  settings->setM_pPPPPChannelMgt(m_pPPPPChannelMgt.get());
  settings->setM_strDID(entry->did);
  settings->setMName(entry->name);
  settings->setIsP2P(true);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(std::move(settings), true);
}

void CameraViewController::openAddressSettings(const tag_STRU_USER_INFO& users) {
  // Taken out of the member, so one tap opens the settings at most once; a further reply finds
  // nothing here and is ignored.
  const CameraEntryPtr entry = std::move(m_settingsAsked);
  m_settingsAsked.reset();
  if (!entry) return;
  // The settings open only when the stored login equals the user3 and pwd3 pair of the reply. Both
  // parts must match exactly, including letter case.
  if (fixedText(users.user3, sizeof users.user3) != entry->user ||
      fixedText(users.pwd3, sizeof users.pwd3) != entry->pwd) {
    mytoast::showWithText(localized("noadmin"));
    return;
  }
  auto settings = std::make_shared<SettingViewController>();
  settings->setM_pPPPPChannelMgt(m_pPPPPChannelMgt.get());
  settings->setM_strDID(entry->ipaddr);  // the camera's name in "statuschange"
  settings->setMName(entry->name);
  settings->setIsP2P(false);
  settings->setM_strIp(entry->ipaddr);
  settings->setM_strPort(entry->port);
  settings->setM_strUser(entry->user);
  settings->setM_strPwd(entry->pwd);
  settings->setNetUtiles(netWorkUtile);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(std::move(settings), true);
}

void CameraViewController::commitDelete(TableView& table, IndexPath at) {
  std::string did;
  if (m_isP2P) {
    CameraEntryPtr entry = entryAt(at.row);
    // Read before the removal, since the row no longer leads to this camera afterwards, and the
    // cleanup below still needs the did.
    if (entry) did = entry->did;
    if (!m_pCameraListMgt->RemoveCameraAtIndex(at.row)) return;
  } else if (!m_pCameraListMgt->RemoveIpCameraAtIndex(at.row)) {
    return;
  }
  const bool empty = cameraCount() == 0;
  // The store has shrunk by now, so the row count the table gets from cameraCount agrees with the
  // deletion. If the removal failed, the method has already returned and the row stays.
  table.deleteRows({at}, empty ? orvella::RowAnimation::None : orvella::RowAnimation::Automatic);
  if (m_isP2P) {
    // A deleted P2P camera takes its session and its recorded picture and video paths with it, and
    // the two tabs that list those are told to reload.
    if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->Stop(did.c_str());
    if (m_pPicPathMgt) m_pPicPathMgt->RemovePicPathByID(did);
    if (m_pRecPathMgt) m_pRecPathMgt->RemovePathByID(did);
    notifyTabsReload();
  }
  // With the last camera gone, edit mode would show an empty table without the add row; this goes
  // back to the normal list.
  if (empty && bEditMode) btnEdit();
}

void CameraViewController::notifyTabsReload() {
  if (PicNotifyEventDelegate) PicNotifyEventDelegate->NotifyReloadData();
  if (RecordNotifyEventDelegate) RecordNotifyEventDelegate->NotifyReloadData();
}

// ---- Controls ----

void CameraViewController::btnEdit() {
  // The separators are chosen before the flag flips, so the test reads the old mode: leaving edit
  // mode removes them, entering it shows them.
  cameraList->setSeparatorStyle(bEditMode ? orvella::SeparatorStyle::None
                                          : orvella::SeparatorStyle::SingleLine);
  bEditMode = !bEditMode;
  setNavigationBarItem(bEditMode);
  // A full reload is needed because the modes differ in the number of sections, the cell type and
  // the row height.
  cameraList->reloadData();
}

void CameraViewController::btnAddCameraTouchDown() {
  btnAddCamera->setBackgroundColor(Color::fromRGB255(200, 200, 200));
}

void CameraViewController::btnAddCameraTouchUp() {
  btnAddCamera->setBackgroundColor(Color::fromRGB255(230, 230, 230));
  openCameraForm(nullptr);
}

void CameraViewController::showSetDialog(bool hide) {
  slideView(*setDialog, SlideAxis::Y, kMenuSlide, hide);
}

void CameraViewController::btnChangeP2PAndDDNS() {
  // The present state doubles as the hide argument: when the menu is shown the flag is true and
  // the menu hides, and when it is hidden the flag is false and it slides in.
  showSetDialog(isSetDialogShow);
  isSetDialogShow = !isSetDialogShow;
}

void CameraViewController::mySetDialogOnClick(int index, int /*type*/) {
  // The menu is open when one of its entries is tapped, so this toggle closes it.
  btnChangeP2PAndDDNS();
  if (index == kMenuFourViews && m_isP2P) {
    openMoreView();
  } else if (index == kMenuSwitchMode) {
    // Sessions are stopped before the switch is posted, and the call waits for the loop to finish,
    // so no starter thread is left running behind the change of mode.
    if (m_isP2P) StopPPPP();
    // The switch destroys this screen: it runs once the menu's tap has returned.
    const bool toP2P = !m_isP2P;
    orvella::MainLoop::main().post([toP2P] {
      if (OrvellaAppDelegate* app = OrvellaAppDelegate::shared()) app->changeP2PAndDDNS(toP2P);
    });
  } else {
    log("isP2P=%d", m_isP2P ? 1 : 0);
  }
}

std::shared_ptr<MoreViewController> CameraViewController::openMoreView() {
  // Set before the view is presented, so that viewDidDisappear already finds it and adds its
  // observer.
  isMoreViewLoad = true;
  auto more = std::make_shared<MoreViewController>(
      OrvellaAppDelegate::isiPhone() ? "MoreViewController" : "Moreview_Ipad");
  more->setCameraListMgt(m_pCameraListMgt);
  more->setPPPPPChannelMgt(m_pPPPPChannelMgt.get());
  more->setM_pPicPathMgt(m_pPicPathMgt);
  more->setM_pRecPathMgt(m_pRecPathMgt);
  more->setPicViewController(picViewController);
  more->setRecViewController(recViewController);
  more->setPicNotifyEventDelegate(PicNotifyEventDelegate);
  more->setRecordNotifyEventDelegate(RecordNotifyEventDelegate);
  more->setMoreViewExitDelegate(this);
  // Remembered weakly: the screen does not keep the view alive, but its destructor can still reach
  // the view to clear the borrowed pointers.
  m_moreView = more;
  presentViewController(more, true);
  return more;
}

// ---- The form's result ----

bool CameraViewController::EditR2ODoderaInfo(bool bAdd, const std::string& name,
                                             const std::string& did, const std::string& user,
                                             const std::string& pwd, const std::string& oldDID,
                                             const std::string& ip, const std::string& oldIP,
                                             const std::string& port) {
  log("EditR2ODoderaInfo bAdd: %d, name: %s, did: %s, user: %s, olddid: %s, ip: %s, oldip: %s, "
      "port: %s",
      bAdd ? 1 : 0, name.c_str(), did.c_str(), user.c_str(), oldDID.c_str(), ip.c_str(),
      oldIP.c_str(), port.c_str());
  if (!m_pCameraListMgt) return false;
  bool bRet;
  if (bAdd) {
    // Checked for new cameras only. A full list still accepts edits, and the false result tells
    // the form that nothing was stored.
    if (cameraCount() >= kMaxCameras) {
      mytoast::showWithText(localized("cameraNumOut"));
      return false;
    }
    bRet = m_isP2P ? m_pCameraListMgt->AddCamera(name, did, user, pwd, nullptr)
                   : m_pCameraListMgt->AddIpCamera(name, ip, port, user, pwd);
  } else {
    // The old did or the old address finds the entry to change, as the user may have entered a new
    // one in the form.
    bRet = m_isP2P ? m_pCameraListMgt->EditCamera(oldDID, name, did, user, pwd)
                   : m_pCameraListMgt->EditIpCamera(oldIP, name, ip, port, user, pwd);
  }
  if (bRet) {
    if (m_isP2P) {
      if (m_pPPPPChannelMgt) {
        if (!bAdd) m_pPPPPChannelMgt->Stop(did.c_str());
        m_pPPPPChannelMgt->Start(did.c_str(), user.c_str(), pwd.c_str());
      }
    } else if (netWorkUtile) {
      // A camera reached by address has no session to restart; fetching a picture with the new
      // data refreshes its thumbnail instead.
      netWorkUtile->setNetworkProtocol(this);
      netWorkUtile->downloadSnapshot(ip, port, user, pwd, HTTP_PARAM_SNAPSHOT);
    }
    // After an edit, a list of one camera leaves edit mode, while with two or more the user can go
    // on editing.
    if (!bAdd && cameraCount() <= 1 && bEditMode) btnEdit();
    // IDs that differ only in letter case count as the same camera: going from "abc" to "ABC"
    // removes no pictures.
    if (bEditMode && !orvella::equalsIgnoringCase(did, oldDID) && m_pPicPathMgt)
      m_pPicPathMgt->RemovePicPathByID(oldDID);
    cameraList->reloadData();
    notifyTabsReload();
  }
  log("bRet: %d", bRet ? 1 : 0);
  return bRet;
}
