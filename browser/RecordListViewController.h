#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/NotifyEventProtocol.h"
#include "browser/ThumbnailGrid.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "store/RecordBean.h"
#include "ui-common/TableScreen.h"

class RecPathManagement;

// The local recordings of one camera on one date as a thumbnail grid captioned with their start
// time; a tap plays one full screen, edit mode selects recordings and deletes them.
class RecordListViewController : public TableScreen, public NotifyEventProtocol {
 public:
  using Grid = ThumbnailGrid<RecordBean>;

  RecordListViewController();
  ~RecordListViewController() override;

  void setStrDID(const std::string& did) { strDID = did; }
  void setStrDate(const std::string& date) { strDate = date; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  // Not owned: the date list.
  void setRecReloadDelegate(const std::shared_ptr<NotifyEventProtocol>& receiver) {
    RecReloadDelegate = receiver;
  }
  const std::string& date() const { return strDate; }
  const Grid& grid() const { return *m_grid; }

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::TableView> m_tableView;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  void NotifyReloadData() override;
  void reloadPathArray();
  void initNavigationBar();
  // Back leaves as the grid says.
  void btnBack() override;

 private:
  // Plays recording index in place of the whole window.
  void play(int index);

  std::string strDID;
  std::string strDate;
  RecPathManagement* m_pRecPathMgt = nullptr;
  std::weak_ptr<NotifyEventProtocol> RecReloadDelegate;
  std::shared_ptr<Grid> m_grid;
};
