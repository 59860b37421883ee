#pragma once

#include <memory>
#include <string>

#include "browser/NotifyEventProtocol.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "ui-common/TableScreen.h"

class CameraListMgt;
class PicPathManagement;

// The snapshot tab: one row per camera with its name, snapshot count and a thumbnail; a tap opens
// the camera's dates. It reloads only when told (NotifyReloadData, from any thread).
class PictureViewController : public TableScreen,
                              public orvella::TableViewDataSource,
                              public orvella::TableViewDelegate,
                              public NotifyEventProtocol {
 public:
  static constexpr double kRowHeight = 60.0;

  PictureViewController();

  void setM_pCameraListMgt(CameraListMgt* store) { m_pCameraListMgt = store; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setIsP2P(bool isP2P) { m_isP2P = isP2P; }
  CameraListMgt* cameraListMgt() const { return m_pCameraListMgt; }
  bool isP2P() const { return m_isP2P; }

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::TableView> m_tableView;
  std::shared_ptr<orvella::SegmentedControl> segmentedControl;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  void NotifyReloadData() override;
  void reloadTableView();

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  // The camera key of an entry: its ID in P2P mode, its address otherwise.
  std::string keyOf(int row, std::string* name) const;

  CameraListMgt* m_pCameraListMgt = nullptr;
  PicPathManagement* m_pPicPathMgt = nullptr;
  bool m_isP2P = true;
  std::string imageBkDefault = "picbk.png";
  orvella::Rect mainScreen;
  bool isIOS7 = false;
};
