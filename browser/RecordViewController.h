#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "browser/MySegmentControl.h"
#include "browser/NotifyEventProtocol.h"
#include "platform/foundation/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "ui-common/TableScreen.h"

class CameraListMgt;
class RecPathManagement;
class CPPPPChannelManagement;

// The recording tab: one row per camera, in Local mode with its recording count and the first
// recording's picture (a tap opens its dates), in Remote mode with its connection status (a tap
// on an on-line camera opens its SD-card list). P2P mode switches between the two with the bar's
// control; address mode is Local only.
class RecordViewController : public TableScreen,
                             public orvella::TableViewDataSource,
                             public orvella::TableViewDelegate,
                             public MySegmentControlDelegate,
                             public NotifyEventProtocol {
 public:
  RecordViewController();
  ~RecordViewController() override;

  void setM_pCameraListMgt(CameraListMgt* store) { m_pCameraListMgt = store; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setM_pPPPPChannelMgt(CPPPPChannelManagement* manager) { m_pPPPPChannelMgt = manager; }
  void setIsP2P(bool isP2P) { m_isP2P = isP2P; }
  CameraListMgt* cameraListMgt() const { return m_pCameraListMgt; }
  bool isP2P() const { return m_isP2P; }
  bool isLocal() const { return m_bLocal; }
  MySegmentControl* segment() const { return mySegment.get(); }

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::SegmentedControl> segmentedControl;
  std::shared_ptr<orvella::TableView> m_tableView;
  std::shared_ptr<orvella::Label> labeltitle;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  void NotifyReloadData() override;
  void reloadTableView();
  void segmentSelectedIndex(int index) override;
  void segmentedChanged();

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  struct Row {
    std::string key, name;
    int status = -1;
  };
  Row rowAt(int row) const;
  void setLocal(bool local);
  orvella::TableViewCellPtr localCell(orvella::TableView& table, const Row& row);
  orvella::TableViewCellPtr remoteCell(orvella::TableView& table, const Row& row);
  void startLoadImg(const std::string& key, const std::string& fileName);
  void makeSegment();

  CameraListMgt* m_pCameraListMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  CPPPPChannelManagement* m_pPPPPChannelMgt = nullptr;
  bool m_isP2P = true;
  bool m_bLocal = true;
  std::string imageVideoDefault = "back.png";
  // Camera thumbnails by key, and the keys whose thumbnail is being made.
  std::map<std::string, orvella::ImagePtr> m_myDic;
  std::set<std::string> m_making;
  std::shared_ptr<MySegmentControl> mySegment;
  orvella::Rect mainScreen;
  bool isIOS7 = false;
};
