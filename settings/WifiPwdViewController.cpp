/*
 * Takes the key of a chosen Wi-Fi network and asks the camera to join it. The rows collect the key
 * and, for security kind 1, two further choices; btnSetWifi then sends them over P2P or HTTP. On
 * the P2P road the join button gives way to a spinner until either the result or the timer comes
 * first, and isSetOver marks that the wait has ended. Only a successful result leads on to the
 * restart and the return to the root screen.
 */
#include "settings/WifiPwdViewController.h"

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActivityIndicator.h"
#include "settings/SegmentCell.h"
#include "settings/WifiPwdCell.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

using orvella::localized;
using orvella::log;

WifiPwdViewController::WifiPwdViewController()
    : DeviceSettingScreen("WifiPwdViewController",
                          {.p2pReceiver = &CPPPPChannelManagement::SetResultDelegate}) {}

WifiPwdViewController::~WifiPwdViewController() {
  // Ends a wait still running when the screen goes away.
  if (setTimer) setTimer->invalidate();
}

void WifiPwdViewController::viewDidLoad() {
  // Both start at 0 to agree with the segments, which segmentCell creates with index 0 selected.
  mEncrypt = 0;
  mKeyformat = 0;
  loadScreen("EnterPwd", {});
  showIdleBar();
}

void WifiPwdViewController::showIdleBar() {
  setBarRightView(ScreenChrome::barButton(50, "done_normal.png", "done_pressed.png",
                                          localized("wifijoin"), [this] { btnSetWifi(); }));
}

void WifiPwdViewController::showBusyBar() {
  auto spinner =
      std::make_shared<orvella::ActivityIndicator>(orvella::ActivityIndicatorStyle::White);
  spinner->setFrame(orvella::Rect(0, 0, 24, 24));
  spinner->startAnimating();
  // Replacing the button also keeps the user from sending a second join while the first is
  // pending.
  setBarRightView(spinner);
}

int WifiPwdViewController::numberOfRows(orvella::TableView&, int) {
  // Kind 1 adds row 1 for mEncrypt and row 2 for mKeyformat; other kinds need just the key.
  return m_security == 1 ? 3 : 1;
}

std::string WifiPwdViewController::titleForHeader(orvella::TableView&, int) {
  return "\"" + m_strSSID + "\"";
}

double WifiPwdViewController::heightForRow(orvella::TableView&, orvella::IndexPath at) {
  return at.row == 0 ? 45 : 54;
}

orvella::TableViewCellPtr WifiPwdViewController::cellForRow(orvella::TableView&,
                                                            orvella::IndexPath at) {
  return at.row == 0 ? passwordCell() : segmentCell(at.row);
}

orvella::TableViewCellPtr WifiPwdViewController::passwordCell() {
  auto cell = cellOf<WifiPwdCell>("WifiPwdCell", "WifiPwdCell");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  cell->lablePassword->setText(localized("Pwd"));
  cell->textPassword->setDelegate(this);
  cell->textPassword->setText(m_strPwd);
  return cell;
}

orvella::TableViewCellPtr WifiPwdViewController::segmentCell(int row) {
  auto cell = cellOf<SegmentCell>("SegmentCell", "cell2");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  cell->label->setFont(orvella::Font::boldSystem(17));
  const bool check = row == 1;
  cell->label->setText(localized(check ? "wifipwdcheck" : "wifipwdkekformat"));
  cell->segment->setTitles({localized(check ? "wifipwdopen" : "kekformat16"),
                            localized(check ? "wifipwdshare" : "kekformatAscci")});
  cell->segment->setSelectedIndex(0);
  // The tag tells the shared handler below which of the two rows changed.
  cell->segment->setTag(row);
  onValueChanged(*cell->segment, [this](orvella::Control& control) {
    // The segment's index is itself the value sent to the camera: choosing the second title in row
    // 1 sets mEncrypt to 1.
    const int index = static_cast<orvella::SegmentedControl&>(control).selectedIndex();
    if (control.tag() == 1) {
      mEncrypt = index;
      log("mEncrypt=%d", mEncrypt);
    } else {
      mKeyformat = index;
      log("mKeyformat=%d", mKeyformat);
    }
  });
  return cell;
}

void WifiPwdViewController::textFieldDidEndEditing(orvella::TextField& field) {
  m_strPwd = field.text();
}

bool WifiPwdViewController::shouldChangeCharacters(orvella::TextField&, orvella::TextRange range,
                                                   const std::string&) {
  // Allows changes starting at positions 0 to 63, so typing a 65th character at the end is
  // refused.
  return range.location < kMaxKeyLength;
}

void WifiPwdViewController::btnSetWifi() {
  // Brings the text of a field still being edited into m_strPwd before it is read below.
  endEditing();
  std::string key1, wpaPsk;
  // The key travels in one of two parameters, chosen by the security kind: 2 to 5 fill wpaPsk, 1
  // fills key1, and the unused one stays empty. Kind 3, for example, sends an empty key1.
  if (m_security >= 2 && m_security <= 5)
    wpaPsk = m_strPwd;
  else if (m_security == 1)
    key1 = m_strPwd;
  if (isP2P) {
    log("isP2P wifiset");
    // Opens the wait: showResult ignores results while this is true.
    isSetOver = false;
    if (!m_pChannelMgt) return;
    showBusyBar();
    // Cameras read the name of a P2P join escaped; the HTTP road escapes it in the request.
    const std::string encodedValue = orvella::percentEscape(m_strSSID, orvella::kQueryEscapeSet);
    log("encodedValue=%s", encodedValue.c_str());
    m_pChannelMgt->SetWifi(m_did.c_str(), 1, encodedValue.c_str(), m_channel, 0, m_security,
                           mEncrypt, mKeyformat, 0, key1.c_str(), "", "", "", 0, 0, 0, 0,
                           wpaPsk.c_str());
    // A timer left from an earlier attempt would otherwise end the new wait too soon.
    if (setTimer) setTimer->invalidate();
    setTimer = Hop::timer(kResultWait, false, *this,
                          [](WifiPwdViewController& self) { self.handleTimer(); });
  } else if (netUtiles) {
    // This road starts no timer and shows no spinner; setRoot follows the join request directly.
    netUtiles->setWifi(m_strIp, m_strPort, m_User, m_Pwd, 1, m_strSSID, m_channel, 0, m_security,
                       mEncrypt, mKeyformat, 0, key1, "", "", "", 0, 0, 0, 0, wpaPsk);
    netUtiles->setRoot(m_strIp, m_strPort, "", m_User, m_Pwd);
  }
}

// Ends the wait, both when the time runs out and when showResult calls it. After a timeout there
// is no toast and no restart; the join button returns, so the user can try again.
void WifiPwdViewController::handleTimer() {
  isSetOver = true;
  log("handleTimer");
  showIdleBar();
}

void WifiPwdViewController::setResult(int result) {
  log("nResult=%d", result);
  // The result is stored and shown on the main loop, where it can touch the bar and the timer.
  onMain([this, result] {
    mSetResult = result;
    showResult();
  });
}

void WifiPwdViewController::showResult() {
  // Drops a result that arrives after the timeout or a second one for the same join. The test has
  // to precede handleTimer, which sets the flag.
  if (isSetOver) return;
  if (setTimer) setTimer->invalidate();
  setTimer.reset();
  handleTimer();
  if (mSetResult != 0) {
    mytoast::showWithText(localized("wifisetfail"));
    return;
  }
  mytoast::showWithText(localized("wifisetsucc"));
  // The restart is sent only once the camera has reported 0; after a failure the screen stays open
  // with the typed key.
  if (m_pChannelMgt)
    m_pChannelMgt->PPPPSetSystemParams(m_did.c_str(), MSG_TYPE_REBOOT_DEVICE, nullptr, 0);
  popToRoot();
}
