/*
 * Shows the camera's mail settings as a table form and sends the edited values back. An answer
 * from the camera fills the members and reloads the table. textRow maps a row to the string it
 * edits, and both drawing a cell and storing finished text go through it. The drop lists return
 * their choice through DropListResult, and the login switch changes which rows exist. btnSetMail
 * checks the text, sends the values over the P2P channel or HTTP, and leaves the screen.
 */
#include "settings/MailSettingViewController.h"

#include <cstdlib>

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "settings/oDropListStruct.h"
#include "settings/oLableCell.h"
#include "settings/oSwitchCell.h"
#include "ui-common/CameraInfoCell.h"
#include "ui-common/mytoast.h"

using orvella::localized;
using orvella::log;

namespace {

enum Row { kSender, kServer, kPort, kSecurity, kAuth };
// Rows from here on shift with the login: with it, rows 5 and 6 are user and password and the
// receivers start at 7; without it, the receivers start at 5.
constexpr int kFirstAfterAuth = 5;
constexpr double kFieldWidth = 150;
constexpr double kServerFieldWidth = 114;

}  // namespace

MailSettingViewController::MailSettingViewController()
    : DeviceSettingScreen("MailSettingViewController",
                          {.p2pReceiver = &CPPPPChannelManagement::SetMailDelegate,
                           .httpReceiver = &NetWorkUtiles::setMailProtocol,
                           .p2pRequests = {MSG_TYPE_GET_PARAMS},
                           .httpParamType = HTTP_PARAM_MAIL}) {}

void MailSettingViewController::viewDidLoad() {
  loadScreen("MailSetting", [this] { btnSetMail(); });
}

// The work moves to the main thread because it changes the form. The answer is captured by value,
// so the lambda does not depend on the caller's copy.
void MailSettingViewController::MailProtocolResult(tag_STRU_MAIL_PARAMS mail) {
  onMain([this, mail] {
    // What the user has just sent stays on the screen.
    if (isSetOver) return;
    m_strSender = mail.sender;
    m_strSMTPSvr = mail.svr;
    m_nSMTPPort = mail.port;
    m_nSSL = mail.ssl;
    m_strUser = mail.user;
    m_strPwd = mail.pwd;
    m_strRecv1 = mail.receiver1;
    m_strRecv2 = mail.receiver2;
    m_strRecv3 = mail.receiver3;
    m_strRecv4 = mail.receiver4;
    // The login switch is derived from the user name: an empty name shows it off.
    m_nAuth = m_strUser.empty() ? 0 : 1;
    if (m_nAuth == 1) m_nTableviewCount = kRowsWithLogin;
    reloadTableView();
  });
}

// Callers must keep the security and login rows out: rows 3 and 4 would give index -2 and -1
// below. The returned pointer leads to the member itself, so the caller can read or write through
// it.
MailSettingViewController::TextRow MailSettingViewController::textRow(int row) {
  switch (row) {
    case kSender:
      return {"MailSender", "InputMailSender", &m_strSender};
    case kServer:
      return {"MailSmtpSvr", "InputMailServer", &m_strSMTPSvr};
    case kPort:
      // The port is kept as a number, so its row points to a text copy that textCell refreshes
      // before it calls this.
      return {"MailSmtpPort", "", &m_portText};
    default:
      break;
  }
  // Below the switch: user and password when the server needs a login, then the receivers.
  int index = row - kFirstAfterAuth;
  if (m_nAuth) {
    if (index == 0) return {"MailUser", "InputMailUser", &m_strUser};
    if (index == 1) return {"Pwd", "InputPassword", &m_strPwd};
    // From here the receivers count from 0 either way: row 7 with a login gives 7 - 5 - 2 = 0,
    // which is MailRecv1.
    index -= 2;
  }
  static const char* kReceivers[] = {"MailRecv1", "MailRecv2", "MailRecv3", "MailRecv4"};
  std::string* receivers[] = {&m_strRecv1, &m_strRecv2, &m_strRecv3, &m_strRecv4};
  return {kReceivers[index], "InputMailRecv", receivers[index]};
}

orvella::TableViewCellPtr MailSettingViewController::cellForRow(orvella::TableView&,
                                                                orvella::IndexPath at) {
  if (at.row == kSecurity) return securityCell();
  if (at.row == kAuth) return authCell();
  return textCell(at.row);
}

orvella::TableViewCellPtr MailSettingViewController::securityCell() {
  auto cell = cellOf<oLableCell>("oLableCell", "MailSettingCell3");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  // m_nSSL indexes the three names below, so a value outside 0 to 2 becomes 0. The member itself
  // changes, so a later save sends 0 too.
  if (m_nSSL < 0 || m_nSSL > 2) m_nSSL = 0;
  const char* names[] = {"MailNone", "MailSSL", "MailTLS"};
  cell->keyLable->setText(localized("MailSSL"));
  cell->DescriptionLable->setText(localized(names[m_nSSL]));
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  cell->setSelectionStyle(orvella::CellSelectionStyle::Blue);
  return cell;
}

orvella::TableViewCellPtr MailSettingViewController::authCell() {
  auto cell = cellOf<oSwitchCell>("oSwitchCell", "MailSettingCell2");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  cell->keyLable->setText(localized("MailAuth"));
  cell->keySwitch->setOn(m_nAuth != 0);
  onValueChanged(*cell->keySwitch, [this](orvella::Control& c) {
    switchChanged(static_cast<orvella::Switch&>(c).isOn());
  });
  return cell;
}

orvella::TableViewCellPtr MailSettingViewController::textCell(int row) {
  auto cell = cellOf<CameraInfoCell>("CameraInfoCell", "MailSettingCell1");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  m_portText = std::to_string(m_nSMTPPort);
  const TextRow text = textRow(row);
  orvella::TextField& field = *cell->textField;
  cell->keyLable->setText(localized(text.caption));
  field.setPlaceholder(*text.placeholder ? localized(text.placeholder) : "");
  field.setText(*text.text);
  field.setDelegate(this);
  // The tag carries the row to the editing callbacks, which are given only the field.
  field.setTag(row);
  // Compared by address, because row 6 is the password with a login but MailRecv2 without one.
  field.setSecure(text.text == &m_strPwd);
  field.setKeyboardType(row == kPort             ? orvella::KeyboardType::NumberPad
                        : row >= kFirstAfterAuth ? orvella::KeyboardType::EmailAddress
                                                 : orvella::KeyboardType::Default);
  // The server row keeps room for its button to the known servers.
  cell->setAccessoryType(row == kServer ? orvella::CellAccessory::DetailDisclosureButton
                                        : orvella::CellAccessory::None);
  // The width is set for both kinds of row, so a reused cell does not keep that of its last row.
  orvella::Rect frame = field.frame();
  frame.size.width = row == kServer ? kServerFieldWidth : kFieldWidth;
  field.setFrame(frame);
  return cell;
}

void MailSettingViewController::textFieldDidEndEditing(orvella::TextField& field) {
  if (field.tag() == kPort) {
    const int port = std::atoi(field.text().c_str());
    // Empty text, letters or 0 come out of atoi as 0 and give port 25; "465" stays 465.
    m_nSMTPPort = port < 1 ? 25 : port;
    return;
  }
  if (field.tag() < 0 || field.tag() >= m_nTableviewCount || field.tag() == kSecurity ||
      field.tag() == kAuth)
    return;
  *textRow(field.tag()).text = field.text();
}

bool MailSettingViewController::shouldChangeCharacters(orvella::TextField& field,
                                                       orvella::TextRange range,
                                                       const std::string&) {
  return field.tag() != kPort || range.location <= 5;
}

void MailSettingViewController::switchChanged(bool on) {
  log("switchChanged....");
  // Must come before m_nAuth changes, because the finished text is stored by row: row 7 is
  // MailRecv1 with a login but MailRecv3 without one.
  endEditing();
  m_nAuth = on ? 1 : 0;
  // The count matches what textRow can map: 5 fixed rows and 4 receivers make 9, and user and
  // password make 11.
  m_nTableviewCount = on ? kRowsWithLogin : kRowsWithoutLogin;
  if (!on) {
    // btnSetMail sends both strings whatever the switch says, so a login that is no longer shown
    // must not stay in them.
    m_strUser.clear();
    m_strPwd.clear();
  }
  reloadTableView();
}

void MailSettingViewController::accessoryButtonTapped(orvella::TableView&, orvella::IndexPath at) {
  if (at.row != kServer) return;
  // Stores a half-typed server name first, so that it cannot overwrite the server picked from the
  // list afterwards.
  endEditing();
  openDropList(DROP_SMTP_SERVER);
}

void MailSettingViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  endEditing();
  table.deselectRow(at, true);
  if (at.row == kSecurity) openDropList(DROP_MAIL_SSL);
}

void MailSettingViewController::DropListResult(const std::string& text, int nID, int nType,
                                               int param1, int param2) {
  if (nType == DROP_MAIL_SSL) {
    // The entry's ID is used directly as the security value, in the order of the names in
    // securityCell.
    m_nSSL = nID;
    log("m_nSSL=%d", m_nSSL);
  } else if (nType == DROP_SMTP_SERVER) {
    m_strSMTPSvr = text;
    m_nSMTPPort = param1;
    m_nSSL = param2;
  }
  onMain([this] { reloadTableView(); });
}

void MailSettingViewController::btnSetMail() {
  endEditing();
  const std::pair<const std::string*, const char*> checked[] = {
      {&m_strSender, "MailSender"}, {&m_strSMTPSvr, "MailSmtpSvr"}, {&m_strUser, "MailUser"},
      {&m_strPwd, "MailPwd"},       {&m_strRecv1, "MailRecv1"},     {&m_strRecv2, "MailRecv2"},
      {&m_strRecv3, "MailRecv3"},   {&m_strRecv4, "MailRecv4"}};
  // The first text with Chinese characters stops the save: nothing is sent and the form stays open
  // for correction.
  for (const auto& [text, key] : checked) {
    if (orvella::containsChinese(*text)) {
      mytoast::showWithText(localized(key) + localized("nochinese"));
      return;
    }
  }
  if (isP2P) {
    if (m_pChannelMgt)
      m_pChannelMgt->SetMail(m_did.c_str(), m_strSender.c_str(), m_strSMTPSvr.c_str(), m_nSMTPPort,
                             m_nSSL, m_nAuth, m_strUser.c_str(), m_strPwd.c_str(),
                             m_strRecv1.c_str(), m_strRecv2.c_str(), m_strRecv3.c_str(),
                             m_strRecv4.c_str());
  } else if (netUtiles) {
    netUtiles->setMail(m_strIp, m_strPort, m_User, m_Pwd, m_strSender, m_strSMTPSvr, m_nSMTPPort,
                       m_nSSL, m_nAuth, m_strUser, m_strPwd, m_strRecv1, m_strRecv2, m_strRecv3,
                       m_strRecv4);
  }
  isSetOver = true;
  popOneLevel();
}
