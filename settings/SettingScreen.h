#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "ui-common/TableScreen.h"

// What the settings menu, the settings screens and the drop-list picker add to a table screen:
// their frame (own bar with title, back and Done buttons, the system-7 offsets, the table's
// background), and a toast when their camera's drop took them back to the root.
class SettingScreen : public TableScreen {
 public:
  // How the frame is built.
  struct Frame {
    std::string title{};
    double titleWidth = 80;              // 120 in the drop-list picker
    std::function<void()> doneAction{};  // the write operation; no Done button when empty
    double contentInsetTop = -30;        // the system-7 table inset; 0: none (the picker)
    bool backButton = true;              // the about tab has none
    bool boldTitleOnIOS7 = false;        // screens with Done and the picker
  };

  // observeStatusChange: whether the screen returns to the root when "statuschange" names its
  // camera (every settings screen but the menu).
  SettingScreen(std::string layoutName, bool observeStatusChange);

  // The label the bar shows as title.
  orvella::Label* titleLabel() const { return m_titleLabel.get(); }

 protected:
  // Builds the frame around bar and table (either may be null when the layout lacks it).
  void buildFrame(orvella::NavigationBar* bar, orvella::TableView* table, const Frame& frame);
  void cameraDropped() override;

 private:
  std::shared_ptr<orvella::Label> m_titleLabel;
};
