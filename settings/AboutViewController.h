#pragma once

#include <memory>
#include <string>

#include "core/P2PLibrary.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "settings/KeyboardSlider.h"
#include "settings/SettingScreen.h"

// The about tab: the application's and the P2P library's versions, and the P2P server setting,
// an init string saved as the "server" list that start-up reads at the next launch.
class AboutViewController : public SettingScreen,
                            public orvella::TableViewDataSource,
                            public orvella::TableViewDelegate,
                            public orvella::TextFieldDelegate {
 public:
  static constexpr const char* kVersion = "1.1";
  static constexpr int kVersionSection = 0;
  static constexpr int kServerSection = 1;

  AboutViewController();

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> tableView;
  std::shared_ptr<orvella::NavigationBar> navigationBar;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Where the "server" list is kept.
  static std::string dataFilePath();
  // Saves the server field's text as the init string of the next launch; a text that is not an
  // init string is refused with a toast.
  void btnServerFinish();
  // Whether text reads as an init string the library can start with.
  static bool isUsableInitString(const std::string& text) {
    return P2PLibrary::isUsableInitString(text);
  }

  int numberOfSections(orvella::TableView&) override;
  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  bool canEditRow(orvella::TableView&, orvella::IndexPath) override { return false; }
  orvella::EditingStyle editingStyle(orvella::TableView&, orvella::IndexPath) override {
    return orvella::EditingStyle::None;
  }

  bool textFieldShouldBeginEditing(orvella::TextField& field) override;
  bool textFieldShouldReturn(orvella::TextField& field) override;

 private:
  orvella::TableViewCellPtr versionCell(orvella::TableView& table, int row);
  orvella::TableViewCellPtr serverCell(orvella::TableView& table);

  orvella::TextField* mTf = nullptr;  // the field being edited, not owned
  KeyboardSlider m_slider{*this};
};
