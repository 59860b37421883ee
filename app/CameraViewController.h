#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/EditCameraProtocol.h"
#include "app/MoreViewExitProtocol.h"
#include "app/MySetDialogDelegate.h"
#include "app/PlayViewResultProtocol.h"
#include "core/CPictureWorker.h"
#include "core/NetworkUtilesProtocol.h"
#include "core/PPPPChannelManagement.h"
#include "core/PPPPObjectProtocol.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "store/CameraEntry.h"
#include "ui-common/TableScreen.h"

class CameraListMgt;
class PicPathManagement;
class RecPathManagement;
class NotifyEventProtocol;
class PictureViewController;
class RecordViewController;
class MySetDialog;
class MoreViewController;
class NetWorkUtiles;

// The camera list tab: every camera with its thumbnail, name, ID and status, the entry to the
// camera form, the live view, the settings and the four-pane view. It is also the owner of the
// camera sessions: it starts and stops them, hears their status, mode, snapshots and user accounts
// (as the channel manager's status receiver), checks whether each stored account is the camera's
// administrator and keeps every row's thumbnail. It owns the channel manager: destroying the list
// destroys the manager, and with it every session.
class CameraViewController : public TableScreen,
                             public orvella::TableViewDataSource,
                             public orvella::TableViewDelegate,
                             public orvella::AlertViewDelegate,
                             public EditCameraProtocol,
                             public MySetDialogDelegate,
                             public NetworkUtilesProtocol,
                             public PlayViewResultProtocol,
                             public MoreViewExitProtocol,
                             public PPPPObjectProtocol {
 public:
  static constexpr int kMaxCameras = 20;
  static constexpr int kThumbnailWidth = 160;
  static constexpr int kThumbnailHeight = 120;
  // Shorter snapshot replies are no picture.
  static constexpr int kSnapshotMinLength = 20;
  // The menu's choices, as its delegate hears them.
  static constexpr int kMenuFourViews = 0;
  static constexpr int kMenuSwitchMode = 1;

  CameraViewController();
  ~CameraViewController() override;

  void setCameraListMgt(CameraListMgt* store) { m_pCameraListMgt = store; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setPicNotifyEventDelegate(NotifyEventProtocol* receiver) {
    PicNotifyEventDelegate = receiver;
  }
  void setRecordNotifyEventDelegate(NotifyEventProtocol* receiver) {
    RecordNotifyEventDelegate = receiver;
  }
  void setPPPPPChannelMgt(std::unique_ptr<CPPPPChannelManagement> manager);
  void setIsP2P(bool isP2P) { m_isP2P = isP2P; }
  void setNetWorkUtile(NetWorkUtiles* client) { netWorkUtile = client; }
  void setPicViewController(std::shared_ptr<PictureViewController> screen) {
    picViewController = std::move(screen);
  }
  void setRecViewController(std::shared_ptr<RecordViewController> screen) {
    recViewController = std::move(screen);
  }
  CameraListMgt* cameraListMgt() const { return m_pCameraListMgt; }
  CPPPPChannelManagement* channelManager() const { return m_pPPPPChannelMgt.get(); }
  bool isP2P() const { return m_isP2P; }
  bool isEditMode() const { return bEditMode; }
  bool isMenuShown() const { return isSetDialogShow; }

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> cameraList;
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::Button> btnAddCamera;
  // The menu, slid in from above by the bar's left button.
  std::shared_ptr<MySetDialog> setDialog;
  // The alert shown while the cameras are restarted, null when none is up.
  std::shared_ptr<orvella::AlertView> alertView;

  orvella::OutletTable outlets() override;
  orvella::ActionTable actions() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Sessions. StartPPPPThread starts every camera on a thread: after 1 s, per camera a stop,
  // 100 ms, a start (address mode: asks every camera for its snapshot instead). StopPPPP stops
  // every P2P camera on the caller's thread, 100 ms before each.
  void StartPPPPThread();
  void StopPPPP();
  void StartCamera();
  // The add row's refresh button: the restart alert for 3 s, and every camera started again.
  void reStart();
  void InitCameraProcess();
  void AlertDismiss();
  // Asks every on-line camera for a snapshot and shows the spinner for 10 s.
  void refresh();

  // Controls.
  void btnEdit();
  void btnChangeP2PAndDDNS();
  void btnAddCameraTouchDown();
  void btnAddCameraTouchUp();

  // Table.
  int numberOfSections(orvella::TableView&) override;
  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  bool commitsDeletes() const override { return true; }
  void commitDelete(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;
  void accessoryButtonTapped(orvella::TableView&, orvella::IndexPath at) override;
  orvella::EditingStyle editingStyle(orvella::TableView&, orvella::IndexPath at) override;
  std::string titleForDeleteConfirmation(orvella::TableView&, orvella::IndexPath at) override;

  // The camera form's result.
  bool EditR2ODoderaInfo(bool bAdd, const std::string& name, const std::string& did,
                         const std::string& user, const std::string& pwd, const std::string& oldDID,
                         const std::string& ip, const std::string& oldIP,
                         const std::string& port) override;
  void mySetDialogOnClick(int index, int type) override;
  void playViewExitResultImg(orvella::ImagePtr img, const std::string& did) override;
  void moreViewExit() override;

  // Camera sessions, on their threads.
  void PPPPStatus(const char* did, int statusType, int status) override;
  void SnapshotNotify(const char* did, const uint8_t* jpeg, int length) override;
  void UserProtocolResult(tag_STRU_USER_INFO users) override;

  // The HTTP client, on the main thread.
  void snapShotResult(const std::string& ip, orvella::ImagePtr img) override;
  void connectFailed(const std::string& ip) override;
  void checkUserResult(const std::string& ip, const std::string& port, const std::string& user,
                       const std::string& pwd, int result, int type) override;

  // The row thumbnail of a picture: stretched to 160 x 120 and passed through the smallest JPEG.
  static orvella::ImagePtr imageWithImage(const orvella::ImagePtr& image);
  // Writes the thumbnail to Documents/<DID or address>/snapshot.jpg; false when it could not.
  static bool saveSnapshot(const orvella::ImagePtr& image, const std::string& id);
  // A P2P camera's new row picture: the thumbnail of picture becomes its "img" in the store and
  // its snapshot.jpg; false when the store has no camera of that DID.
  static bool keepThumbnail(CameraListMgt& store, const std::string& did,
                            const orvella::ImagePtr& picture);
  // A camera's snapshot bytes as a picture big enough for its thumbnail.
  static orvella::ImagePtr snapshotPicture(const uint8_t* jpeg, int length);
  // The same as keepThumbnail for a picture that arrives on the main thread (P2P camera or camera
  // reached by address): the thumbnail is made on worker, then stored on the main thread, which
  // runs kept afterwards. Nothing happens once worker is gone.
  static void keepThumbnailLater(CPictureWorker& worker, CameraListMgt& store,
                                 const std::string& id, orvella::ImagePtr picture, bool p2p,
                                 std::function<void()> kept);

  // The four-pane view, as its menu entry opens it.
  std::shared_ptr<MoreViewController> openMoreView();

 private:
  void StartPPPP();
  void joinStarter();
  void buildMenu();
  void setNavigationBarItem(bool editMode);
  void showSetDialog(bool hide);
  void StartPlayView(int row);
  void openCameraForm(const CameraEntryPtr& entry);
  // The settings menu of an on-line camera whose account is its administrator's.
  void openSettings(const CameraEntryPtr& entry);
  // An address camera's accounts came back for its accessory button: its settings menu when the
  // stored account is the administrator's.
  void openAddressSettings(const tag_STRU_USER_INFO& users);
  void notifyCameraStatusChange(const std::string& did);
  void ReloadCameraTableView();
  void StopPPPPByDID(const std::string& did);
  void statusChanged();
  void UpdateCameraSnapshot();
  void showLoadingIndicator();
  void hideLoadingIndicator();
  void notifyTabsReload();
  void takeBackStatusReports();
  // Tells the user what the camera store could not keep as it was: a damaged list file set aside,
  // passwords that cannot be opened.
  void alertStoreTroubles();
  // The entry at row of the mode's kind, or null.
  CameraEntryPtr entryAt(int row) const;
  int cameraCount() const;
  // The administrator check: a second after a camera comes on line, its user accounts are asked
  // for. One thread serves every check, so none outlives the screen.
  void updateAuthority(const std::string& did);
  void authorityLoop();
  // keepThumbnailLater on this screen's worker and store; the list reloads once it is kept.
  void keepThumbnailLater(const std::string& id, orvella::ImagePtr picture, bool p2p);

  bool bEditMode = false;
  CameraListMgt* m_pCameraListMgt = nullptr;
  PicPathManagement* m_pPicPathMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  std::unique_ptr<CPPPPChannelManagement> m_pPPPPChannelMgt;
  std::mutex ppppChannelMgntCondition;
  NotifyEventProtocol* PicNotifyEventDelegate = nullptr;
  NotifyEventProtocol* RecordNotifyEventDelegate = nullptr;
  orvella::TimerPtr timer;
  bool isFirstLoad = false;
  std::shared_ptr<PictureViewController> picViewController;
  std::shared_ptr<RecordViewController> recViewController;
  bool isSetDialogShow = false;
  bool m_isP2P = true;
  NetWorkUtiles* netWorkUtile = nullptr;
  CameraEntryPtr m_settingsAsked;  // the address camera whose accessory asked for its accounts
  orvella::Rect mainScreen;
  bool isMoreViewLoad = false;
  // The four-pane view while it is up: it borrows the manager this screen owns.
  std::weak_ptr<MoreViewController> m_moreView;
  bool isIOS7 = false;
  bool m_storeTroublesTold = false;

  std::thread m_starter;
  std::atomic<bool> m_stopStarting{false};

  struct AuthorityCheck {
    std::chrono::steady_clock::time_point due;
    std::string did;
  };
  std::thread m_authorityThread;
  std::mutex m_authorityMutex;
  std::condition_variable m_authorityWake;
  std::deque<AuthorityCheck> m_authorityChecks;
  bool m_closing = false;

  CPictureWorker m_thumbnailWorker;  // last: its deliveries use the fields above
};
