#include "settings/SettingViewController.h"

#include "core/CommandTypes.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/NavigationController.h"
#include "settings/SettingCells.h"
#include "ui-common/mytoast.h"

using orvella::IndexPath;
using orvella::localized;
using orvella::log;
using orvella::NotificationCenter;
using orvella::TableView;

namespace {

constexpr const char* kRowKeys[SettingViewController::kRowCount] = {
    "WifiSetting", "UserSetting", "ClockSetting",  "AlarmSetting",
    "FTPSetting",  "MailSetting", "SdcardSetting", "setttingsrestart"};

// The screens the rows open, by row.
constexpr const char* kRowScreens[SettingViewController::kRestartRow] = {
    "WifiSettingViewController",   "UserPwdSetViewController",
    "DateTimeController",          "AlarmController",
    "FtpSettingViewController",    "MailSettingViewController",
    "SDCardScheduleViewController"};

}  // namespace

SettingViewController::SettingViewController()
    : SettingScreen("SettingViewController", /*observeStatusChange=*/false) {
  registerSettingCells();
}

SettingViewController::~SettingViewController() {
  NotificationCenter::shared().removeObserver(this);
  if (alertViewRestart && alertViewRestart->isVisible())
    alertViewRestart->dismissWithClickedButtonIndex(-1, false);
  if (mTableView) {
    mTableView->setDataSource(nullptr);
    mTableView->setTableDelegate(nullptr);
  }
}

orvella::OutletTable SettingViewController::outlets() {
  return {orvella::outlet("mTableView", mTableView),
          orvella::outlet("navigationBar", navigationBar)};
}

const char* SettingViewController::rowKey(int row) {
  return row >= 0 && row < kRowCount ? kRowKeys[row] : "";
}

void SettingViewController::viewDidLoad() {
  buildFrame(navigationBar.get(), mTableView.get(), {.title = mName_});
  alertViewRestart = std::make_shared<orvella::AlertView>(
      localized("restartdeciveprompt"), localized("restartdecivemessage"), this,
      localized("Cancel"), std::vector<std::string>{localized("OK")});
  NotificationCenter& center = NotificationCenter::shared();
  center.addObserver(this, orvella::kApplicationDidEnterBackgroundNotification,
                     [this](const orvella::Notification&) { didEnterBackground(); });
  center.addObserver(this, orvella::kApplicationWillEnterForegroundNotification,
                     [this](const orvella::Notification&) { willEnterForeground(); });
  mTableView->setDataSource(this);
  mTableView->setTableDelegate(this);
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

void SettingViewController::openSettingScreen(int row) {
  // The settings screens are not part of the application yet: this is where each is created,
  // handed the menu's manager, DID, mode, client and the camera's address and account, and pushed.
  log("SettingViewController: %s of %s not available yet", kRowScreens[row], m_did.c_str());
}

void SettingViewController::clickedButtonAtIndex(orvella::AlertView&, int index) {
  log("buttonIndex=%d", index);
  if (index != 1) return;
  auto keep = weak_from_this().lock();  // popping releases this screen
  // Sent once and not confirmed: a camera restarting gives no answer.
  if (m_pPPPPChannelMgt_)
    m_pPPPPChannelMgt_->PPPPSetSystemParams(m_did.c_str(), MSG_TYPE_REBOOT_DEVICE, nullptr, 0);
  mytoast::showWithText(localized("devicerestarting"));
  if (orvella::NavigationController* nav = navigationController()) nav->popViewController(true);
}

void SettingViewController::didEnterBackground() {
  if (orvella::NavigationController* nav = navigationController())
    nav->popToRootViewController(false);
}
