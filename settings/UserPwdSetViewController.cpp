#include "settings/UserPwdSetViewController.h"

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "ui-common/CameraInfoCell.h"
#include "ui-common/mytoast.h"

using orvella::localized;

namespace {

bool plainName(const std::string& text) { return orvella::isAsciiAlphanumeric(text); }

bool reservedName(const std::string& name) {
  return orvella::compareCaseInsensitive(name, "user") == 0 ||
         orvella::compareCaseInsensitive(name, "loginuser") == 0;
}

}  // namespace

UserPwdSetViewController::UserPwdSetViewController(std::string layoutName)
    : DeviceSettingScreen(std::move(layoutName),
                          {.p2pReceiver = &CPPPPChannelManagement::SetUserPwdParamDelegate,
                           .httpReceiver = &NetWorkUtiles::setUserProtocol,
                           .p2pRequests = {MSG_TYPE_GET_PARAMS},
                           .httpParamType = HTTP_PARAM_USER}) {
  CameraInfoCell::registerClass();
}

void UserPwdSetViewController::viewDidLoad() {
  loadScreen("UserSetting", [this] { btnSetUserPwd(); });
  orvella::log(isP2P ? "user....isp2p" : "user....nop2p");
}

void UserPwdSetViewController::UserProtocolResult(tag_STRU_USER_INFO users) {
  onMain([this, users] {
    m_strUser = users.user3;
    m_strPwd = users.pwd3;
    m_user1 = users.user1;
    m_pwd1 = users.pwd1;
    m_user2 = users.user2;
    m_pwd2 = users.pwd2;
    reloadTableView();
  });
}

std::string UserPwdSetViewController::titleForHeader(orvella::TableView&, int section) {
  const char* keys[] = {"useradmin", "userOperator", "uservisitor"};
  return localized(keys[section]);
}

std::string& UserPwdSetViewController::accountText(int tag) {
  std::string* texts[] = {&m_strUser, &m_strPwd, &m_user2, &m_pwd2, &m_user1, &m_pwd1};
  return *texts[tag];
}

orvella::TableViewCellPtr UserPwdSetViewController::cellForRow(orvella::TableView&,
                                                               orvella::IndexPath at) {
  auto cell = cellOf<CameraInfoCell>("CameraInfoCell", "UserPwdCell");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  const bool password = at.row == 1;
  const int tag = at.section * 2 + at.row;
  cell->keyLable->setText(localized(password ? "Pwd" : "User"));
  cell->textField->setPlaceholder(localized(password ? "InputPassword" : "InputUserName"));
  cell->textField->setSecure(password);
  cell->textField->setDelegate(this);
  cell->textField->setTag(tag);
  cell->textField->setText(accountText(tag));
  return cell;
}

void UserPwdSetViewController::textFieldDidEndEditing(orvella::TextField& field) {
  if (field.tag() >= 0 && field.tag() < 6) accountText(field.tag()) = field.text();
}

bool UserPwdSetViewController::shouldChangeCharacters(orvella::TextField&, orvella::TextRange range,
                                                      const std::string&) {
  return range.location < kMaxLength;
}

const char* UserPwdSetViewController::checkAccounts() const {
  if (m_strUser.empty()) return "PleaseInputUserName";
  if (!plainName(m_strUser)) return "setuser_nomatch";
  for (const std::string* text : {&m_strPwd, &m_user1, &m_pwd1})
    if (!text->empty() && !plainName(*text)) return "setuser_nomatch";
  if (reservedName(m_strUser)) return "nouserorloginuser";
  if (!m_user1.empty() && reservedName(m_user1)) return "nouserorloginuser";
  return nullptr;
}

void UserPwdSetViewController::btnSetUserPwd() {
  endEditing();
  if (const char* failed = checkAccounts()) {
    mytoast::showWithText(localized(failed));
    return;
  }
  if (isP2P) {
    if (m_pChannelMgt) {
      m_pChannelMgt->SetUserPwd(m_did.c_str(), m_user1.c_str(), m_pwd1.c_str(), m_user2.c_str(),
                                m_pwd2.c_str(), m_strUser.c_str(), m_strPwd.c_str());
      m_pChannelMgt->PPPPSetSystemParams(m_did.c_str(), MSG_TYPE_REBOOT_DEVICE, nullptr, 0);
    }
  } else if (netUtiles) {
    netUtiles->setUserpwd(m_strIp, m_strPort, m_user1, m_pwd1, m_user2, m_pwd2, m_strUser, m_strPwd,
                          m_User, m_Pwd);
    netUtiles->setRoot(m_strIp, m_strPort, "", m_User, m_Pwd);
  }
  isSetOver = true;
  popToRoot();
}
