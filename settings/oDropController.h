#pragma once

#include <memory>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "settings/DropListProtocol.h"
#include "settings/SettingScreen.h"

// Shows one drop list (by kind); a tapped row goes to the receiver and the picker pops itself.
class oDropController : public SettingScreen,
                        public orvella::TableViewDataSource,
                        public orvella::TableViewDelegate {
 public:
  oDropController();

  void setM_nIndexDrop(int kind) { m_nIndexDrop_ = kind; }
  int m_nIndexDrop() const { return m_nIndexDrop_; }
  // The receiver, not owned.
  void setM_DropListProtocolDelegate(DropListProtocol* receiver) { m_receiver = receiver; }

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> tableView;
  std::shared_ptr<orvella::NavigationBar> navigationBar;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  std::string title() const;
  std::string rowText(int row) const;

  int m_nIndexDrop_ = 3;
  DropListProtocol* m_receiver = nullptr;
};
