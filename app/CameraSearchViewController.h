#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/SearchAddCameraInfoProtocol.h"
#include "core/CSearchDVS.h"
#include "core/SearchCameraResultProtocol.h"
#include "core/SearchListMgt.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "ui-common/TableScreen.h"

// The LAN search picker: searches the local network for 2 s, then lists the cameras that
// answered; a tap hands the chosen one to the camera form and closes the picker.
class CameraSearchViewController : public TableScreen,
                                   public SearchCameraResultProtocol,
                                   public orvella::TableViewDataSource,
                                   public orvella::TableViewDelegate {
 public:
  static constexpr double kSearchWindow = 2.0;
  static constexpr double kRowHeight = 65;

  CameraSearchViewController();
  ~CameraSearchViewController() override;

  void setSearchAddCameraDelegate(SearchAddCameraInfoProtocol* receiver) {
    SearchAddCameraDelegate = receiver;
  }
  bool isSearching() const { return m_pSearchDVS != nullptr; }
  bool isSearchFinished() const { return bSearchFinished; }
  // The cameras collected so far, listed or not yet; safe while the search runs.
  int foundCount() const { return searchListMgt.GetCount(); }

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> SearchListView;
  std::shared_ptr<orvella::NavigationBar> navigationBar;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  void btnRefresh();

  // The searcher's answers, on its receive thread.
  void SearchCameraResult(const std::string& mac, const std::string& name, const std::string& addr,
                          const std::string& port, const std::string& did) override;

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  void showLoadingIndicator();
  void hideLoadingIndicator();
  void setBarItem(std::shared_ptr<orvella::View> right);
  void startSearch();
  void stopSearch();
  void handleTimer();

  SearchListMgt searchListMgt;
  std::unique_ptr<CSearchDVS> m_pSearchDVS;
  orvella::TimerPtr searchTimer;
  bool bSearchFinished = false;
  SearchAddCameraInfoProtocol* SearchAddCameraDelegate = nullptr;
};
