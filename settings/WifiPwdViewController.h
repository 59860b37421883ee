#pragma once

#include <string>

#include "platform/foundation/Timer.h"
#include "settings/DeviceSettingScreen.h"

// The key of a protected network (for WEP also the authentication kind and the key format) and
// the join. Over P2P the screen waits a short while for the camera's result code.
class WifiPwdViewController : public DeviceSettingScreen {
 public:
  static constexpr double kResultWait = 2.0;
  static constexpr size_t kMaxKeyLength = 64;

  WifiPwdViewController();
  ~WifiPwdViewController() override;

  void setM_strSSID(const std::string& ssid) { m_strSSID = ssid; }
  void setM_channel(int channel) { m_channel = channel; }
  void setM_security(int security) { m_security = security; }

  void viewDidLoad() override;

  void setResult(int result) override;

  int numberOfRows(orvella::TableView&, int section) override;
  std::string titleForHeader(orvella::TableView&, int section) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;

  void textFieldDidEndEditing(orvella::TextField& field) override;
  bool shouldChangeCharacters(orvella::TextField&, orvella::TextRange range,
                              const std::string&) override;

 private:
  void btnSetWifi();
  void handleTimer();
  void showResult();
  void showBusyBar();
  void showIdleBar();
  orvella::TableViewCellPtr passwordCell();
  orvella::TableViewCellPtr segmentCell(int row);

  std::string m_strSSID;
  int m_security = 0;
  int m_channel = 0;
  std::string m_strPwd;  // the typed key
  int mEncrypt = 0;
  int mKeyformat = 0;
  orvella::TimerPtr setTimer;
  int mSetResult = 0;
};
