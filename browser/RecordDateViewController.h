#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "browser/NotifyEventProtocol.h"
#include "platform/foundation/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "store/PathIndex.h"
#include "ui-common/TableScreen.h"

class RecPathManagement;

// One camera's dates with local recordings, each with its count and the first recording's picture
// (made once per file on a worker thread); a tap opens that date's recording grid. Dates whose
// recordings are all gone are dropped as they are drawn.
class RecordDateViewController : public TableScreen,
                                 public orvella::TableViewDataSource,
                                 public orvella::TableViewDelegate,
                                 public NotifyEventProtocol {
 public:
  static constexpr double kRowHeight = 60.0;

  RecordDateViewController();

  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setStrDID(const std::string& did) { strDID = did; }
  void setStrName(const std::string& name) { strName = name; }
  // Not owned: the recording tab.
  void setRecReloadDelegate(const std::shared_ptr<NotifyEventProtocol>& receiver) {
    RecReloadDelegate = receiver;
  }
  const std::string& did() const { return strDID; }

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::TableView> tableView;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  // From the recording grid after a deletion: reloads here and in the tab, on the main thread.
  void NotifyReloadData() override;
  void ReloadTableViewData();

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  void addOneImage(const std::string& fileName);
  void postReload();

  RecPathManagement* m_pRecPathMgt = nullptr;
  std::string strDID;
  std::string strName;
  // The index's own list of the camera's dates; null when it has none.
  std::shared_ptr<const orvella::PathDateList> recDataArray;
  std::weak_ptr<NotifyEventProtocol> RecReloadDelegate;
  std::string imageDefault = "videobk.png";
  // Thumbnails by file name, and the names whose thumbnail is being made.
  std::map<std::string, orvella::ImagePtr> m_ImgDic;
  std::set<std::string> m_making;
  orvella::Rect mainScreen;
  bool isIOS7 = false;
};
