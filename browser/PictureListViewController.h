#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browser/NotifyEventProtocol.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "store/PictureBean.h"

class PicPathManagement;
class VideoViewCell;

using PictureBeanPtr = std::shared_ptr<PictureBean>;
// The pictures of one camera and date, shared by the grid and the picture viewer it opens.
using PictureBeanList = std::vector<PictureBeanPtr>;

// The snapshots of one camera on one date as a grid of thumbnails captioned with their time of
// day; edit mode selects pictures (one by one, all, inverted) and deletes them. Thumbnails are made
// on worker threads, one picture at a time.
class PictureListViewController : public orvella::ViewController,
                                  public orvella::TableViewDataSource,
                                  public orvella::TableViewDelegate,
                                  public orvella::NavigationBarDelegate,
                                  public orvella::AlertViewDelegate,
                                  public NotifyEventProtocol {
 public:
  static constexpr int kMaxSelectable = 1024;

  PictureListViewController();
  ~PictureListViewController() override;

  void setStrDID(const std::string& did) { strDID = did; }
  void setStrDate(const std::string& date) { strDate = date; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setNotifyReloadDataDelegate(std::shared_ptr<NotifyEventProtocol> receiver) {
    NotifyReloadDataDelegate = std::move(receiver);
  }
  const std::string& date() const { return strDate; }
  const std::shared_ptr<PictureBeanList>& pictures() const { return picPathArray; }
  bool isEditMode() const { return m_bEditMode; }
  bool isSelected(int index) const {
    return index >= 0 && index < kMaxSelectable && m_pSelectedStatus[index] == 1;
  }
  orvella::Toolbar* toolBar() const { return m_toolBar.get(); }
  orvella::AlertView* loadingPrompt() const { return alertView.get(); }
  // Thumbnail threads of every grid still running (they outlive their screen).
  static int runningThumbnailThreads() { return s_running.load(); }
  // The time-of-day caption of a snapshot file name.
  static std::string captionOf(const std::string& path);

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::TableView> m_tableView;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  // Told by the picture viewer after it deleted pictures.
  void NotifyReloadData() override;
  void reloadTableViewData();
  void loadPicPathArray();
  void initNavigationBar();

  void btnEdit();
  void btnBack();
  bool shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) override;
  void mySelectAll();
  void myReserveSelect();
  void myDelete();
  void singleTapHandle(int tag);
  void refreshCellForIndexPath(const PictureBeanPtr& item);

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  // Opens the picture viewer at index over the shared list.
  void openPictureViewer(int index);
  int tilesPerRow() const { return isIphone ? 4 : 8; }
  void startLoadLocalPic(const PictureBeanPtr& item);
  void fillTile(VideoViewCell& cell, int number, int index);
  void AlertDismiss();
  void showToolBar(bool show);
  // Runs f on the main thread later, unless this screen is gone by then.
  void performOnMain(std::function<void(PictureListViewController&)> f);

  std::string strDID;
  std::string strDate;
  PicPathManagement* m_pPicPathMgt = nullptr;
  std::shared_ptr<NotifyEventProtocol> NotifyReloadDataDelegate;
  std::shared_ptr<PictureBeanList> picPathArray = std::make_shared<PictureBeanList>();
  int m_nTotalNum = 0;
  bool m_bEditMode = false;
  std::array<uint8_t, kMaxSelectable> m_pSelectedStatus{};
  std::shared_ptr<orvella::Toolbar> m_toolBar;
  // Serialises thumbnail making; shared with the threads, which may outlive the screen.
  std::shared_ptr<std::mutex> m_Lock = std::make_shared<std::mutex>();
  bool isIphone = true;
  bool isIOS7 = false;
  orvella::Rect mainScreen;
  std::shared_ptr<orvella::AlertView> alertView;
  static std::atomic<int> s_running;
};
