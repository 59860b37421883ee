#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PPPPObjectProtocol.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "settings/DropListProtocol.h"
#include "settings/KeyboardSlider.h"
#include "settings/SettingScreen.h"

class CPPPPChannelManagement;
class NetWorkUtiles;

// What every screen of a camera's settings shares: the collaborators the menu hands over, the
// choice between the camera's P2P session and the HTTP client, asking for the screen's record
// and forgetting the registration on the way out, answers moved to the main thread, the flag
// that the settings were sent, the table sliding above the keyboard and the Done button.
class DeviceSettingScreen : public SettingScreen,
                            public PPPPObjectProtocol,
                            public orvella::TableViewDataSource,
                            public orvella::TableViewDelegate,
                            public orvella::TextFieldDelegate,
                            public DropListProtocol {
 public:
  // How the screen reaches its record on either road.
  struct Transport {
    int (CPPPPChannelManagement::*p2pReceiver)(const char*, PPPPObjectProtocol*) = nullptr;
    void (NetWorkUtiles::*httpReceiver)(PPPPObjectProtocol*) = nullptr;
    std::vector<int> p2pRequests{};  // request types asked in order
    int httpParamType = -1;
    bool httpSdcard = false;  // the SD-card read instead of the parameter read
  };

  DeviceSettingScreen(std::string layoutName, Transport transport);
  ~DeviceSettingScreen() override;

  // Collaborators, handed over by the menu before the push.
  void setM_pChannelMgt(CPPPPChannelManagement* manager) { m_pChannelMgt = manager; }
  void setIsP2P(bool p2p) { isP2P = p2p; }
  void setNetUtiles(NetWorkUtiles* client) { netUtiles = client; }
  void setM_strIp(const std::string& ip) { m_strIp = ip; }
  void setM_strPort(const std::string& port) { m_strPort = port; }
  // The camera account the HTTP client logs in with.
  void setM_User(const std::string& user) { m_User = user; }
  void setM_Pwd(const std::string& pwd) { m_Pwd = pwd; }
  bool setOver() const { return isSetOver; }

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> tableView;
  std::shared_ptr<orvella::NavigationBar> navigationBar;

  orvella::OutletTable outlets() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool textFieldShouldBeginEditing(orvella::TextField& field) override;
  bool textFieldShouldReturn(orvella::TextField& field) override;
  void DropListResult(const std::string&, int, int, int, int) override {}

 protected:
  // Builds the frame (title key, Done button when done is set), makes the screen the table's
  // source and delegate, registers it for its answer and asks for its record.
  void loadScreen(const char* titleKey, std::function<void()> done);
  // Runs apply on the main thread later, unless the screen is gone by then.
  void onMain(std::function<void()> apply);
  void reloadTableView();
  // Ends the editing of the field being edited, which stores its value.
  void endEditing();
  // Pushes a drop-list picker of that kind answering this screen.
  void openDropList(int kind);
  // Replaces the bar's right item (nullptr: none).
  void setBarRightView(std::shared_ptr<orvella::View> view);
  // Asks for the record again on the screen's road.
  void askSettings();
  // Registers receiver (or none) for the answer on the screen's road.
  void registerReceiver(PPPPObjectProtocol* receiver);
  // Makes action the control's only value-changed action (cells are reused).
  static void onValueChanged(orvella::Control& control,
                             std::function<void(orvella::Control&)> action);
  // A cell of a layout under a reuse identifier; the layout's class is Cell.
  template <class Cell>
  std::shared_ptr<Cell> cellOf(const std::string& layout, const std::string& reuse) {
    tableView->registerLayout(layout, reuse);
    return std::dynamic_pointer_cast<Cell>(tableView->dequeueReusableCell(reuse));
  }

  // For a screen that moves its table for the keyboard its own way.
  void keepTableForKeyboard() { m_slides = false; }

  CPPPPChannelManagement* m_pChannelMgt = nullptr;
  bool isP2P = false;
  NetWorkUtiles* netUtiles = nullptr;
  std::string m_strIp, m_strPort, m_User, m_Pwd;
  bool isSetOver = false;
  orvella::TextField* currentTextField = nullptr;  // not owned

 private:
  const Transport m_transport;
  KeyboardSlider m_slider{*this};
  bool m_slides = true;
};

// Makes a settings screen whose registration for answers ends before any part of it is destroyed:
// an answer being handed to it on a session thread is waited for while the whole screen stands
// (the base's own destructor would come after the screen's overrides were gone).
template <class Screen, class... Args>
std::shared_ptr<Screen> makeDeviceSettingScreen(Args&&... args) {
  class Made final : public Screen {
   public:
    using Screen::Screen;
    ~Made() override { this->registerReceiver(nullptr); }
  };
  return std::make_shared<Made>(std::forward<Args>(args)...);
}
