#pragma once

#include <memory>
#include <string>

#include "browser/NotifyEventProtocol.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "store/PathIndex.h"
#include "ui-common/TableScreen.h"

class PicPathManagement;

// One camera's dates with snapshots, each with its count and a fresh thumbnail; a tap opens the
// thumbnail grid of that date. Dates whose pictures are all gone are dropped as they are drawn.
class PictrueDateViewController : public TableScreen,
                                  public orvella::TableViewDataSource,
                                  public orvella::TableViewDelegate,
                                  public NotifyEventProtocol {
 public:
  static constexpr double kRowHeight = 60.0;

  PictrueDateViewController();

  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setStrDID(const std::string& did) { strDID = did; }
  void setStrName(const std::string& name) { strName = name; }
  void setNotifyReloadDataDelegate(std::shared_ptr<NotifyEventProtocol> receiver) {
    NotifyReloadDataDelegate = std::move(receiver);
  }
  const std::string& did() const { return strDID; }

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::TableView> tableView;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  // Tells the camera tab, re-reads the dates at once and reloads the table on the main thread.
  void NotifyReloadData() override;
  void reloadTableViewData();

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  void postReload();

  PicPathManagement* m_pPicPathMgt = nullptr;
  std::string strDID;
  std::string strName;
  // The index's own list of the camera's dates; null when it has none.
  std::shared_ptr<const orvella::PathDateList> picDataArray;
  std::shared_ptr<NotifyEventProtocol> NotifyReloadDataDelegate;
  std::string imageBkDefault = "picbk.png";
  orvella::Rect mainScreen;
  bool isIOS7 = false;
};
