#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/ui/AlertView.h"
#include "settings/DeviceSettingScreen.h"

// The camera's Wi-Fi: the network it is set to and the networks it sees. An open network is
// joined at once (the camera restarts); a protected one opens the password screen.
class WifiSettingViewController : public DeviceSettingScreen, public orvella::AlertViewDelegate {
 public:
  static constexpr double kScanWait = 10.0;

  // One network of the scan.
  struct ScanEntry {
    std::string ssid;
    int security = 0;  // 0 open, 1 WEP, 2 to 5 pre-shared key
    int db0 = 0;
    int channel = 0;
  };

  WifiSettingViewController();
  ~WifiSettingViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void WifiProtocolResult(tag_STRU_WIFI_PARAMS params) override;
  void WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT ap) override;

  int numberOfSections(orvella::TableView&) override;
  int numberOfRows(orvella::TableView&, int section) override;
  std::string titleForHeader(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;
  void clickedButtonAtIndex(orvella::AlertView&, int index) override;

  void refresh();
  const std::vector<ScanEntry>& wifiScanResult() const { return m_wifiScanResult; }
  bool finished() const { return m_bFinished; }

 private:
  void startTimer();
  void handleTimer();
  void StopTimer();
  void showBusyBar();
  void showIdleBar();
  void joinOpenNetwork(const ScanEntry& entry);
  void openPasswordScreen(const ScanEntry& entry);

  std::string m_strSSID;
  int m_authtype = 0;
  int m_channel = 0;
  std::string m_strWEPKey;
  std::string m_strWPA_PSK;
  bool m_bFinished = false;
  std::vector<ScanEntry> m_wifiScanResult;
  int m_currentIndex = 0;
  orvella::TimerPtr m_timer;
  std::mutex m_timerLock;
  std::shared_ptr<orvella::AlertView> m_joinAlert;
};
