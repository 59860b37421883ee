#pragma once

#include <memory>
#include <optional>
#include <string>

#include "browser/NotifyEventProtocol.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "store/PathIndex.h"
#include "ui-common/TableScreen.h"

class PicDirCell;

// One camera's dates in a snapshot or recording index, each with its count and a picture; a tap
// opens that date's screen. A date whose files are all gone leaves the index's list and the table
// as it is drawn. What the two tabs' lists do differently is theirs: the title, the picture, the
// screen a date opens and whom a reload tells.
class DateListViewController : public TableScreen,
                               public orvella::TableViewDataSource,
                               public orvella::TableViewDelegate,
                               public NotifyEventProtocol {
 public:
  static constexpr double kRowHeight = 60.0;

  void setStrDID(const std::string& did) { strDID = did; }
  void setStrName(const std::string& name) { strName = name; }
  const std::string& did() const { return strDID; }

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::TableView> tableView;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 protected:
  DateListViewController(std::string layoutName, std::string cellIdentifier);

  // The index the dates come from; null until it is set.
  virtual orvella::PathIndex* dateIndex() const = 0;
  virtual std::string barTitle() const = 0;
  // The row's picture from the date's first file, if it has one.
  virtual void showPicture(PicDirCell& cell, const std::optional<std::string>& first) = 0;
  virtual std::shared_ptr<orvella::ViewController> screenOfDate(const std::string& date) = 0;
  // What a queued reload runs on the main thread.
  virtual void reloadOnMain() = 0;

  // The grid of one date of this camera.
  template <class Grid>
  std::shared_ptr<Grid> gridOfDate(const std::string& date) {
    auto grid = std::make_shared<Grid>();
    grid->setStrDID(strDID);
    grid->setStrDate(date);
    return grid;
  }

  void postReload();
  // Takes the index's list of the camera's dates again.
  void takeDates();
  bool hasDates() const { return m_dates != nullptr; }
  void reloadTable();

  std::string strDID;
  std::string strName;
  bool isIOS7 = false;

 private:
  void dropEmptiedDate(orvella::PathIndex& index, const std::string& date);

  const std::string m_cellIdentifier;
  // The index's own list of the camera's dates; null when it has none.
  std::shared_ptr<const orvella::PathDateList> m_dates;
  orvella::Rect mainScreen;
};
