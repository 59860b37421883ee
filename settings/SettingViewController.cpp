/*
 * Shows the settings menu of one camera and opens the chosen settings screen or restarts the
 * camera. A tapped row is either handed to makeSettingScreen, after which the new screen gets the
 * camera's connection data and is pushed, or it brings up the restart alert. A confirmed restart
 * goes out over P2P without an answer, or over HTTP, where setResult receives the outcome.
 * Entering the background takes the app back to the root screen.
 */
#include "settings/SettingViewController.h"

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/NavigationController.h"
#include "settings/AlarmController.h"
#include "settings/DateTimeController.h"
#include "settings/FtpSettingViewController.h"
#include "settings/MailSettingViewController.h"
#include "settings/SDCardScheduleViewController.h"
#include "settings/SettingCells.h"
#include "settings/UserPwdSetViewController.h"
#include "settings/WifiSettingViewController.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

using orvella::IndexPath;
using orvella::localized;
using orvella::log;
using orvella::NotificationCenter;
using orvella::TableView;

namespace {

// The order is the row order and must match the cases in makeSettingScreen; the restart entry
// comes last because it opens no screen.
constexpr const char* kRowKeys[SettingViewController::kRowCount] = {
    "WifiSetting", "UserSetting", "ClockSetting",  "AlarmSetting",
    "FTPSetting",  "MailSetting", "SdcardSetting", "setttingsrestart"};

}  // namespace

SettingViewController::SettingViewController()
    : SettingScreen("SettingViewController", /*observeStatusChange=*/false) {
  // The screens opened from here build their cells from layouts that name these classes, so they
  // are registered before the first one can open.
  registerSettingCells();
}

// Withdraws this object from whatever may still call it: the notification center, the HTTP client
// if a restart answer is pending, and a visible alert. m_awaitsRestart is set only once netUtiles_
// is known to exist, so the pointer needs no check of its own.
SettingViewController::~SettingViewController() {
  NotificationCenter::shared().removeObserver(this);
  if (m_awaitsRestart) netUtiles_->setResultProtocol(nullptr);
  if (alertViewRestart && alertViewRestart->isVisible())
    alertViewRestart->dismissWithClickedButtonIndex(-1, false);
}

orvella::OutletTable SettingViewController::outlets() {
  return {orvella::outlet("mTableView", mTableView),
          orvella::outlet("navigationBar", navigationBar)};
}

// A row outside the table gives an empty key instead of reading past the array.
const char* SettingViewController::rowKey(int row) {
  return row >= 0 && row < kRowCount ? kRowKeys[row] : "";
}

void SettingViewController::viewDidLoad() {
  buildFrame(navigationBar.get(), mTableView.get(), {.title = mName_});
  // Built once here and shown again for each restart request; clickedButtonAtIndex receives the
  // answer.
  alertViewRestart = std::make_shared<orvella::AlertView>(
      localized("restartdeciveprompt"), localized("restartdecivemessage"), this,
      localized("Cancel"), std::vector<std::string>{localized("OK")});
  NotificationCenter& center = NotificationCenter::shared();
  center.addObserver(this, orvella::kApplicationDidEnterBackgroundNotification,
                     [this](const orvella::Notification&) { didEnterBackground(); });
  center.addObserver(this, orvella::kApplicationWillEnterForegroundNotification,
                     [this](const orvella::Notification&) { willEnterForeground(); });
  serveTable(*mTableView, this, this);
  log("isP2P:%d", isP2P_ ? 1 : 0);
  mTableView->reloadData();
}

int SettingViewController::numberOfRows(TableView&, int) { return kRowCount; }

orvella::TableViewCellPtr SettingViewController::cellForRow(TableView& table, IndexPath at) {
  orvella::TableViewCellPtr cell = table.dequeueReusableCell("SettingCell");
  if (!cell)
    cell = std::make_shared<orvella::TableViewCell>(orvella::CellStyle::Default, "SettingCell");
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  cell->textLabel()->setText(localized(rowKey(at.row)));
  return cell;
}

void SettingViewController::didSelectRow(TableView& table, IndexPath at) {
  table.deselectRow(at, true);
  if (at.row >= 0 && at.row < kRestartRow)
    openSettingScreen(at.row);
  else if (at.row == kRestartRow)
    alertViewRestart->show();
}

std::shared_ptr<DeviceSettingScreen> SettingViewController::makeSettingScreen(int row) {
  switch (row) {
    case 0:
      return makeDeviceSettingScreen<WifiSettingViewController>();
    case 1:
      return makeDeviceSettingScreen<UserPwdSetViewController>(
          ScreenChrome::isiPhone() ? "UserSettingViewController"
                                   : "UserSettingViewController_Ipad");
    case 2:
      return makeDeviceSettingScreen<DateTimeController>();
    case 3:
      return makeDeviceSettingScreen<AlarmController>();
    case 4:
      return makeDeviceSettingScreen<FtpSettingViewController>();
    case 5:
      return makeDeviceSettingScreen<MailSettingViewController>();
    // Takes the SD card row, 6. The restart row does not get here, because didSelectRow calls
    // openSettingScreen only for rows before it.
    default:
      return makeDeviceSettingScreen<SDCardScheduleViewController>();
  }
}

void SettingViewController::openSettingScreen(int row) {
  std::shared_ptr<DeviceSettingScreen> screen = makeSettingScreen(row);
  // The connection data must be set before the push, since the screen needs it to reach the camera
  // once it is shown.
  screen->setM_pChannelMgt(m_pPPPPChannelMgt_);
  screen->setM_strDID(m_did);
  screen->setIsP2P(isP2P_);
  screen->setM_strIp(m_strIp_);
  screen->setM_strPort(m_strPort_);
  // The camera's own account, for the HTTP client; not a value of the screen's form.
  screen->setM_User(m_strUser_);
  screen->setM_Pwd(m_strPwd_);
  screen->setNetUtiles(netUtiles_);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(std::move(screen), true);
}

void SettingViewController::clickedButtonAtIndex(orvella::AlertView&, int index) {
  log("buttonIndex=%d", index);
  // Index 1 is OK; any other answer leaves the camera alone.
  if (index != 1) return;
  if (!isP2P_) {
    restartByAddress();
    return;
  }
  // Sent once and not confirmed: a camera restarting gives no answer.
  if (m_pPPPPChannelMgt_)
    m_pPPPPChannelMgt_->PPPPSetSystemParams(m_did.c_str(), MSG_TYPE_REBOOT_DEVICE, nullptr, 0);
  showRestarting();
}

void SettingViewController::restartByAddress() {
  // Without an HTTP client nothing is sent, and the menu stays open with no message.
  if (!netUtiles_) return;
  // The camera's web server answers before it goes down: the menu waits for that answer.
  netUtiles_->setResultProtocol(this);
  // Set before the request goes out, so that setResult accepts the answer however soon it comes.
  m_awaitsRestart = true;
  netUtiles_->setRoot(m_strIp_, m_strPort_, "", m_strUser_, m_strPwd_);
}

void SettingViewController::setResult(int result) {
  log("restart result=%d", result);
  // An answer that no restart is waiting for is ignored, so it can neither show a message nor
  // close the menu.
  if (!m_awaitsRestart) return;
  // The receiver and the flag are cleared before the menu may close, so one request is handled
  // once and the destructor has nothing left to withdraw.
  netUtiles_->setResultProtocol(nullptr);
  m_awaitsRestart = false;
  // Only 0 counts as success and closes the menu; after any other result it stays open, so the
  // user can try again.
  if (result == 0)
    showRestarting();
  else
    mytoast::showWithText(localized("devicerestartfail"));
}

void SettingViewController::showRestarting() {
  mytoast::showWithText(localized("devicerestarting"));
  popOneLevel();
}

void SettingViewController::didEnterBackground() {
  // Not animated, as the app is leaving the screen; a menu outside a navigation controller stays
  // as it is.
  if (orvella::NavigationController* nav = navigationController())
    nav->popToRootViewController(false);
}
