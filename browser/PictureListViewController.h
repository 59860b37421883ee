#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/NotifyEventProtocol.h"
#include "browser/ThumbnailGrid.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "store/PictureBean.h"
#include "ui-common/TableScreen.h"

class PicPathManagement;

using PictureBeanPtr = std::shared_ptr<PictureBean>;
// The pictures of one camera and date, shared by the grid and the picture viewer it opens.
using PictureBeanList = std::vector<PictureBeanPtr>;

// The snapshots of one camera on one date as a thumbnail grid captioned with their time of day;
// edit mode selects pictures and deletes them. A tap opens the picture viewer.
class PictureListViewController : public TableScreen,
                                  public orvella::AlertViewDelegate,
                                  public NotifyEventProtocol {
 public:
  using Grid = ThumbnailGrid<PictureBean>;
  static constexpr int kMaxSelectable = Grid::kMaxSelectable;

  PictureListViewController();
  ~PictureListViewController() override;

  void setStrDID(const std::string& did) { strDID = did; }
  void setStrDate(const std::string& date) { strDate = date; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setNotifyReloadDataDelegate(std::shared_ptr<NotifyEventProtocol> receiver) {
    NotifyReloadDataDelegate = std::move(receiver);
  }
  const std::string& date() const { return strDate; }
  const std::shared_ptr<PictureBeanList>& pictures() const { return m_grid->items(); }
  bool isEditMode() const { return m_grid->isEditMode(); }
  bool isSelected(int index) const { return m_grid->isSelected(index); }
  orvella::Toolbar* toolBar() const { return m_grid->toolBar(); }
  orvella::AlertView* loadingPrompt() const { return alertView.get(); }
  static std::string captionOf(const std::string& path) { return Grid::captionOf(path); }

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
  // Back leaves as the grid says.
  void btnBack() override;

 private:
  // Opens the picture viewer at index over the shared list.
  void openPictureViewer(int index);
  void AlertDismiss();

  std::string strDID;
  std::string strDate;
  PicPathManagement* m_pPicPathMgt = nullptr;
  std::shared_ptr<NotifyEventProtocol> NotifyReloadDataDelegate;
  std::shared_ptr<Grid> m_grid;
  std::shared_ptr<orvella::AlertView> alertView;
};
