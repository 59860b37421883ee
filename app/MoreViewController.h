#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/MoreViewExitProtocol.h"
#include "app/PlayViewResultProtocol.h"
#include "core/CPictureWorker.h"
#include "core/PPPPObjectProtocol.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "store/CameraEntry.h"
#include "ui-common/FrameHandOver.h"

class CameraListMgt;
class CPPPPChannelManagement;
class NotifyEventProtocol;
class PicPathManagement;
class PictureViewController;
class RecPathManagement;
class RecordViewController;

// Four P2P cameras live at once in a 2 x 2 grid of panes, beside a slide-in list of every camera,
// in landscape. A tap on an on-line camera in the list fills the first empty pane with its stream
// at the small resolution; a long press empties a pane; a double tap stops all four streams and,
// 3 s later, opens the pane's camera in the full live view, after which the four start again.
// While it is up, sessions started from then on report to it: it keeps their status in the camera
// store, empties the panes of cameras gone off line and posts "statuschange"; closing hands the
// reports back to the camera list. Frame and status callbacks come on session threads; each pane
// has its own frame hand-over, which keeps only its newest picture for the main thread.
class MoreViewController : public orvella::ViewController,
                           public orvella::TableViewDataSource,
                           public orvella::TableViewDelegate,
                           public PlayViewResultProtocol,
                           public PPPPObjectProtocol {
 public:
  static constexpr int kPanes = 4;
  static constexpr double kFullViewDelay = 3.0;
  // The list's width, and how far the panes grow when it slides out.
  static constexpr double kTableWidth = 200;
  static constexpr double kTopBarHeight = 30;

  // "MoreViewController" on a phone, "Moreview_Ipad" on a tablet.
  explicit MoreViewController(const std::string& layoutName);
  ~MoreViewController() override;

  void setCameraListMgt(CameraListMgt* store) { cameraListMgt = store; }
  void setPPPPPChannelMgt(CPPPPChannelManagement* manager) { pPPPPChannelMgt = manager; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setPicViewController(std::shared_ptr<PictureViewController> screen) {
    picViewController = std::move(screen);
  }
  void setRecViewController(std::shared_ptr<RecordViewController> screen) {
    recViewController = std::move(screen);
  }
  void setPicNotifyEventDelegate(NotifyEventProtocol* receiver) {
    PicNotifyEventDelegate = receiver;
  }
  void setRecordNotifyEventDelegate(NotifyEventProtocol* receiver) {
    RecordNotifyEventDelegate = receiver;
  }
  void setMoreViewExitDelegate(MoreViewExitProtocol* receiver) { moreViewExitDelegate = receiver; }

  // The device ID a pane (0 to 3) shows, empty when it is empty.
  const std::string& paneID(int pane) const { return m_paneID[pane]; }
  bool isTableShown() const { return isShowTableView; }
  // What became of the frames of a pane's (0 to 3) camera, stage by stage.
  FrameCounts::Figures paneFrameCounts(int pane) const { return m_paneHandOver[pane].figures(); }

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> cameraList;
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::ImageView> firstImgView, secondImgView, thirdImgView, fourImgView;
  std::shared_ptr<orvella::ActivityIndicator> processView1, processView2, processView3,
      processView4;
  std::shared_ptr<orvella::Label> firstLabel, secondLabel, thirdLabel, fourLabel;
  std::shared_ptr<orvella::Button> btnPush;
  // Built in code: the bar with the title and the exit button.
  std::shared_ptr<orvella::ImageView> topBar;
  std::shared_ptr<orvella::Button> btnExit;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  unsigned supportedOrientations() const override { return orvella::kLandscape; }

  // The exit button: hands the session reports back, stops every pane and leaves.
  void btnEdit();
  // Slides the list out or in, the panes growing or shrinking with it.
  void btnPushAndPull();

  // Table.
  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;
  void accessoryButtonTapped(orvella::TableView&, orvella::IndexPath at) override;

  void playViewExitResultImg(orvella::ImagePtr img, const std::string& did) override;

  // Camera sessions, on their threads.
  void PPPPStatus(const char* did, int statusType, int status) override;
  void SnapshotNotify(const char* did, const uint8_t* jpeg, int length) override;
  void YUVNotify(const uint8_t* yuv, int length, int width, int height, unsigned timestamp,
                 const char* did) override;
  void ImageNotify(orvella::ImagePtr image, unsigned timestamp, const char* did) override;
  void ParamNotify(int type, const void* params) override;

 private:
  struct Pane {
    orvella::ImageView* imgView;
    orvella::ActivityIndicator* processView;
    orvella::Label* label;
  };
  Pane pane(int i) const;
  void initPanes();
  void initTopBar();
  void styleBar();
  // Lays the bar, grid, list and slide button out for the list shown or slid out.
  void changeFrame();
  void layOut(bool tableShown);
  void StartPlayView(int row);
  void startPaneStream(const std::string& did);
  void restartPanes();
  void ImageViewLongPressed(int pane);
  void ImageViewDoubleTapped(int pane);
  void fullView(const std::string& did);
  void setPaneID(int pane, const std::string& did);
  void emptyPane(int pane);
  // A pane's newest picture, on the main thread; false while the application is in the background.
  bool updateImg(int pane, const FramePicture& picture);
  void statusDisconnect(const std::string& did, int status);
  void notifyCameraStatusChange();
  void StopPPPPByDID(const std::string& did);
  void EnterBackground();
  // Hands the reports back and stops every pane's stream; once.
  void leave();
  void toast(const char* key);
  CameraEntryPtr entryAt(int row) const;

  CameraListMgt* cameraListMgt = nullptr;
  PicPathManagement* m_pPicPathMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  CPPPPChannelManagement* pPPPPChannelMgt = nullptr;
  NotifyEventProtocol* PicNotifyEventDelegate = nullptr;
  NotifyEventProtocol* RecordNotifyEventDelegate = nullptr;
  bool isFirstLoad = false;
  std::shared_ptr<PictureViewController> picViewController;
  std::shared_ptr<RecordViewController> recViewController;
  // firstID ... fourID: the camera each pane shows. Written on the main thread under m_imgLock,
  // which the session threads take to read them and hand a pane its picture.
  std::array<std::string, kPanes> m_paneID;
  bool isFullScreen = false;
  bool isShowTableView = true;
  orvella::Rect mainScreen;
  std::atomic<bool> isMoreViewOver{false};
  std::mutex m_imgLock;
  // firstImg ... fourImg: each pane's newest picture not yet shown is its hand-over's.
  std::array<FrameHandOver, kPanes> m_paneHandOver;
  MoreViewExitProtocol* moreViewExitDelegate = nullptr;
  std::atomic<bool> isViewDisappear{false};
  CPictureWorker m_thumbnailWorker;  // last: its deliveries use the fields above
};
