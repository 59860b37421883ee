/*
 * Lists the networks a camera finds and starts the join of the one picked. Scan entries arrive one
 * at a time and gather unseen in m_wifiScanResult until the last entry or the timer sets
 * m_bFinished; the table then shows them as a second section. From that moment until the next
 * refresh the list is fixed, so row numbers can index it directly. A protected network leads to
 * the password screen, an open one to a confirmation and an immediate join.
 */
#include "settings/WifiSettingViewController.h"

#include <cstdlib>
#include <cstring>

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "settings/WifiPwdViewController.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

using orvella::localized;
using orvella::log;

namespace {

// Over P2P the current settings and the scan are two separate requests; their answers arrive in
// WifiProtocolResult and WifiScanProtocolResult.
DeviceSettingScreen::Transport wifiTransport() {
  return {.p2pReceiver = &CPPPPChannelManagement::SetWifiParamDelegate,
          .httpReceiver = &NetWorkUtiles::setWifiProtocol,
          .p2pRequests = {MSG_TYPE_GET_PARAMS, MSG_TYPE_WIFI_SCAN},
          .httpParamType = HTTP_PARAM_WIFI};
}

}  // namespace

WifiSettingViewController::WifiSettingViewController()
    : DeviceSettingScreen("WifiSettingViewController", wifiTransport()) {}

WifiSettingViewController::~WifiSettingViewController() {
  StopTimer();
  // The alert was given this screen as its delegate, so it must not outlive it. Index -1 matches
  // no button, and clickedButtonAtIndex joins only on 1.
  if (m_joinAlert && m_joinAlert->isVisible())
    m_joinAlert->dismissWithClickedButtonIndex(-1, false);
}

void WifiSettingViewController::viewDidLoad() {
  // The scan state is reset before loadScreen, so nothing from an earlier load mixes with the new
  // entries.
  m_bFinished = false;
  m_wifiScanResult.clear();
  loadScreen("WifiSetting", {});
  showBusyBar();
  startTimer();
}

void WifiSettingViewController::startTimer() {
  std::lock_guard lock(m_timerLock);
  // Invalidated here rather than through StopTimer, which takes the same lock; with a
  // non-recursive mutex that call would deadlock.
  if (m_timer) m_timer->invalidate();
  m_timer = Hop::timer(kScanWait, false, *this,
                       [](WifiSettingViewController& self) { self.handleTimer(); });
}

void WifiSettingViewController::viewWillDisappear(bool animated) {
  DeviceSettingScreen::viewWillDisappear(animated);
  StopTimer();
}

void WifiSettingViewController::showBusyBar() {
  auto spinner =
      std::make_shared<orvella::ActivityIndicator>(orvella::ActivityIndicatorStyle::White);
  spinner->setFrame(orvella::Rect(0, 0, 24, 24));
  spinner->startAnimating();
  setBarRightView(spinner);
}

void WifiSettingViewController::showIdleBar() {
  setBarRightView(ScreenChrome::barButton(50, "refresh_normal.png", "refresh_pressed.png", "",
                                          [this] { refresh(); }));
}

void WifiSettingViewController::StopTimer() {
  std::lock_guard lock(m_timerLock);
  if (m_timer) m_timer->invalidate();
  m_timer.reset();
}

// The fallback for a scan whose final entry does not arrive in time: whatever has gathered so far
// is shown, and later entries are dropped because m_bFinished is set.
void WifiSettingViewController::handleTimer() {
  StopTimer();
  showIdleBar();
  m_bFinished = true;
  reloadTableView();
}

void WifiSettingViewController::refresh() {
  // Emptying the list makes the reload at the end necessary: until then the table may still hold
  // rows of the second section that no longer have an entry.
  m_wifiScanResult.clear();
  showBusyBar();
  startTimer();
  askSettings();
  m_bFinished = false;
  reloadTableView();
}

// Only stores the values. The top row reads "Loading" until the scan has finished, and the
// network's name appears with the reload that follows.
void WifiSettingViewController::WifiProtocolResult(tag_STRU_WIFI_PARAMS params) {
  onMain([this, params] {
    m_strSSID = params.ssid;
    log("ssid=%s", m_strSSID.c_str());
    m_channel = params.channel;
    m_authtype = params.authtype;
    m_strWEPKey = params.key1;
    m_strWPA_PSK = params.wpa_psk;
  });
}

void WifiSettingViewController::WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT ap) {
  onMain([this, ap] {
    // Keeps the list unchanged once it is on show, since the rows index into it.
    if (m_bFinished) return;
    // Reads at most the size of the array, because a name that fills it leaves no room for a
    // terminating zero.
    const std::string ssid(ap.ssid, strnlen(ap.ssid, sizeof ap.ssid));
    if (ssid.empty()) {
      log("strSSID==nil");
      return;
    }
    // Entries keep their order of arrival, and a name reported twice gets two rows. The signal
    // level comes as text; atoi turns "-60" into -60 and text without a leading number into 0.
    m_wifiScanResult.push_back({ssid, ap.security, std::atoi(ap.dbm0), ap.channel});
    if (ap.bEnd != 1) return;
    m_bFinished = true;
    StopTimer();
    showIdleBar();
    reloadTableView();
  });
}

int WifiSettingViewController::numberOfSections(orvella::TableView&) {
  // The list section exists only when the scan is over and found something; during a scan or with
  // no results the top row stands alone.
  return m_bFinished && !m_wifiScanResult.empty() ? 2 : 1;
}

int WifiSettingViewController::numberOfRows(orvella::TableView&, int section) {
  return section == 0 ? 1 : static_cast<int>(m_wifiScanResult.size());
}

std::string WifiSettingViewController::titleForHeader(orvella::TableView&, int section) {
  return localized(section == 0 ? "wifi_ssid" : "WifiList");
}

orvella::TableViewCellPtr WifiSettingViewController::cellForRow(orvella::TableView& table,
                                                                orvella::IndexPath at) {
  orvella::TableViewCellPtr cell = table.dequeueReusableCell("SettingCell");
  if (!cell)
    cell = std::make_shared<orvella::TableViewCell>(orvella::CellStyle::Default, "SettingCell");
  // Both sections share one reuse identifier, so each branch sets the selection style and
  // accessory again; otherwise a reused cell would keep the look of the other section.
  if (at.section == 0) {
    cell->setSelectionStyle(orvella::CellSelectionStyle::None);
    cell->setAccessoryType(orvella::CellAccessory::None);
    if (!m_bFinished)
      cell->textLabel()->setText(localized("Loading"));
    else if (!m_strSSID.empty())
      cell->textLabel()->setText(m_strSSID + "     " + localized("wifi_connected"));
    else
      cell->textLabel()->setText(localized("NotSetting"));
  } else {
    cell->setSelectionStyle(orvella::CellSelectionStyle::Blue);
    cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
    cell->textLabel()->setText(m_wifiScanResult[at.row].ssid);
  }
  return cell;
}

void WifiSettingViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  if (at.section != 1) return;
  table.deselectRow(at, true);
  // Kept for clickedButtonAtIndex, which learns only the button and not the row.
  m_currentIndex = at.row;
  const ScanEntry& entry = m_wifiScanResult[at.row];
  // Security 0 means no key is needed, so a confirmation is enough.
  if (entry.security != 0) {
    openPasswordScreen(entry);
    return;
  }
  m_joinAlert = std::make_shared<orvella::AlertView>(
      "Message", localized("WillSet") + entry.ssid + " ?", this, localized("Cancel"),
      std::vector<std::string>{localized("OK")});
  m_joinAlert->show();
}

void WifiSettingViewController::openPasswordScreen(const ScanEntry& entry) {
  // Everything is set before the push, because the new screen derives its rows from the security
  // kind. Its setters copy the entry's values, so a later refresh of this list does not affect it.
  auto screen = makeDeviceSettingScreen<WifiPwdViewController>();
  screen->setM_pChannelMgt(m_pChannelMgt);
  screen->setM_strDID(m_did);
  screen->setM_strSSID(entry.ssid);
  screen->setM_channel(entry.channel);
  screen->setM_security(entry.security);
  screen->setIsP2P(isP2P);
  screen->setNetUtiles(netUtiles);
  screen->setM_strIp(m_strIp);
  screen->setM_strPort(m_strPort);
  screen->setM_User(m_User);
  screen->setM_Pwd(m_Pwd);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(std::move(screen), true);
}

void WifiSettingViewController::clickedButtonAtIndex(orvella::AlertView&, int index) {
  // Index 1 is OK, the first button after Cancel. The range check covers a list that has become
  // shorter than the remembered row.
  if (index != 1 || m_currentIndex >= static_cast<int>(m_wifiScanResult.size())) return;
  joinOpenNetwork(m_wifiScanResult[m_currentIndex]);
  popToRoot();
}

// Sends the join with every key field empty and the restart right behind it, without waiting for a
// result code as the password screen does over P2P.
void WifiSettingViewController::joinOpenNetwork(const ScanEntry& entry) {
  if (isP2P) {
    if (!m_pChannelMgt) return;
    m_pChannelMgt->SetWifi(m_did.c_str(), 1, entry.ssid.c_str(), entry.channel, 0, entry.security,
                           0, 0, 0, "", "", "", "", 0, 0, 0, 0, "");
    m_pChannelMgt->PPPPSetSystemParams(m_did.c_str(), MSG_TYPE_REBOOT_DEVICE, nullptr, 0);
  } else if (netUtiles) {
    netUtiles->setWifi(m_strIp, m_strPort, m_User, m_Pwd, 1, entry.ssid, entry.channel, 0,
                       entry.security, 0, 0, 0, "", "", "", "", 0, 0, 0, 0, "");
    netUtiles->setRoot(m_strIp, m_strPort, "", m_User, m_Pwd);
  }
}
