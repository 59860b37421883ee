#pragma once

#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "settings/DeviceSettingScreen.h"
#include "settings/SettingScreen.h"

class CPPPPChannelManagement;
class NetWorkUtiles;

// The settings menu of one camera: a row per settings screen and one that restarts the camera.
// Each row hands the screen the menu's collaborators and pushes it on the same stack.
class SettingViewController : public SettingScreen,
                              public orvella::TableViewDataSource,
                              public orvella::TableViewDelegate,
                              public orvella::AlertViewDelegate,
                              public PPPPObjectProtocol {
 public:
  static constexpr int kRowCount = 8;
  static constexpr int kRestartRow = 7;

  SettingViewController();
  ~SettingViewController() override;

  void setM_pPPPPChannelMgt(CPPPPChannelManagement* manager) { m_pPPPPChannelMgt_ = manager; }
  CPPPPChannelManagement* m_pPPPPChannelMgt() const { return m_pPPPPChannelMgt_; }
  void setMName(const std::string& name) { mName_ = name; }
  const std::string& mName() const { return mName_; }
  void setIsP2P(bool isP2P) { isP2P_ = isP2P; }
  bool isP2P() const { return isP2P_; }
  void setM_strIp(const std::string& ip) { m_strIp_ = ip; }
  const std::string& m_strIp() const { return m_strIp_; }
  void setM_strPort(const std::string& port) { m_strPort_ = port; }
  const std::string& m_strPort() const { return m_strPort_; }
  void setM_strUser(const std::string& user) { m_strUser_ = user; }
  const std::string& m_strUser() const { return m_strUser_; }
  void setM_strPwd(const std::string& pwd) { m_strPwd_ = pwd; }
  const std::string& m_strPwd() const { return m_strPwd_; }
  void setNetUtiles(NetWorkUtiles* client) { netUtiles_ = client; }
  NetWorkUtiles* netUtiles() const { return netUtiles_; }

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> mTableView;
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  // The restart question, built when the view loads.
  std::shared_ptr<orvella::AlertView> alertViewRestart;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;
  void clickedButtonAtIndex(orvella::AlertView&, int index) override;
  // The HTTP client's answer to the restart (0 done): a toast, and back to the opener when done.
  void setResult(int result) override;

  void didEnterBackground();
  void willEnterForeground() {}

  // The localisation key of a row's text, empty for rows the menu does not have.
  static const char* rowKey(int row);

 private:
  // Rows 0 to 6: creates the row's screen, hands it the collaborators and pushes it.
  void openSettingScreen(int row);
  static std::shared_ptr<DeviceSettingScreen> makeSettingScreen(int row);
  // Sends the HTTP client's restart and waits for the camera's answer.
  void restartByAddress();
  void showRestarting();

  CPPPPChannelManagement* m_pPPPPChannelMgt_ = nullptr;
  std::string mName_;
  std::string m_strIp_, m_strPort_, m_strUser_, m_strPwd_;
  bool isP2P_ = false;
  NetWorkUtiles* netUtiles_ = nullptr;
  bool m_awaitsRestart = false;  // registered with the HTTP client for the restart's answer
};
