/*
 * Shows the three login pairs of a camera for editing and writes them back over P2P or HTTP. The
 * camera's answer fills six strings, the rows read and write them through accountText, and a tag
 * from 0 to 5 ties each text field to its string. Saving ends the running edit, checks the
 * strings, sends them together and leaves for the root screen. While the screen is visible it also
 * follows the keyboard, shrinking and scrolling the table for the lower rows and restoring the
 * saved frame afterwards.
 */
#include "settings/UserPwdSetViewController.h"

#include <algorithm>
#include <any>
#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "ui-common/CameraInfoCell.h"
#include "ui-common/mytoast.h"

using orvella::localized;

namespace {

bool plainName(const std::string& text) { return orvella::isAsciiAlphanumeric(text); }

// The comparison ignores case, so "User" and "LOGINUSER" are reserved as well.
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
  keepTableForKeyboard();
  oldtableFrame = tableView->frame();
  loadScreen("UserSetting", [this] { btnSetUserPwd(); });
  orvella::log(isP2P ? "user....isp2p" : "user....nop2p");
}

void UserPwdSetViewController::viewDidAppear(bool animated) {
  DeviceSettingScreen::viewDidAppear(animated);
  // Observed only between appearing and disappearing, so that a keyboard raised for another screen
  // does not move this table.
  orvella::NotificationCenter& center = orvella::NotificationCenter::shared();
  center.addObserver(this, orvella::kKeyboardWillShowNotification,
                     [this](const orvella::Notification& n) { keyboardWillShow(n); });
  center.addObserver(this, orvella::kKeyboardWillHideNotification,
                     [this](const orvella::Notification&) { keyboardWillHide(); });
}

void UserPwdSetViewController::viewWillDisappear(bool animated) {
  DeviceSettingScreen::viewWillDisappear(animated);
  orvella::NotificationCenter::shared().removeObserver(this,
                                                       orvella::kKeyboardWillShowNotification);
  orvella::NotificationCenter::shared().removeObserver(this,
                                                       orvella::kKeyboardWillHideNotification);
}

bool UserPwdSetViewController::textFieldShouldBeginEditing(orvella::TextField& field) {
  // Remembered for keyboardWillShow, whose notification does not say which field is edited. Tags 0
  // and 1, the administrator rows of the first section, leave the value as it is.
  if (field.tag() >= 2 && field.tag() <= 5) textfield_tg = field.tag();
  return DeviceSettingScreen::textFieldShouldBeginEditing(field);
}

void UserPwdSetViewController::keyboardWillShow(const orvella::Notification& notification) {
  oldtableFrame = tableView->frame();
  // Frame and duration start from defaults and are replaced only when the notification carries a
  // value of the expected type; the pointer form of any_cast gives null on a mismatch instead of
  // throwing.
  orvella::Rect keyboard = orvella::Keyboard::shared().frame();
  double duration = orvella::Keyboard::kDuration;
  if (auto it = notification.userInfo.find(orvella::kKeyboardFrameEndKey);
      it != notification.userInfo.end())
    if (const orvella::Rect* end = std::any_cast<orvella::Rect>(&it->second)) keyboard = *end;
  if (auto it = notification.userInfo.find(orvella::kKeyboardAnimationDurationKey);
      it != notification.userInfo.end())
    if (const double* d = std::any_cast<double>(&it->second)) duration = *d;
  // Brings the keyboard's frame from window coordinates into those of this view, in which the
  // table's new height is worked out.
  if (orvella::Window* window = orvella::Application::shared().window())
    keyboard = window->convertRect(keyboard, view());
  // The visitor password gets 170, the visitor name 120 and both operator fields 50. A tag of -1
  // gives 0, and the table then keeps its frame.
  const int offset = textfield_tg == 5 ? 170 : textfield_tg == 4 ? 120 : textfield_tg >= 2 ? 50 : 0;
  textfield_tg = -1;
  if (offset == 0) return;
  orvella::TableView* table = tableView.get();
  const orvella::Rect bounds = view()->bounds();
  orvella::View::animate(duration, [&] {
    table->setContentOffset({0, static_cast<double>(offset)}, true);
    orvella::Rect frame = bounds;
    // The table ends where the keyboard begins: with bounds starting at 0 and the keyboard's top
    // at 264, the height becomes 264. The lower limit of 0 avoids a negative height.
    frame.size.height = std::max(0.0, keyboard.y() - bounds.y());
    table->setFrame(frame);
  });
}

void UserPwdSetViewController::keyboardWillHide() {
  orvella::TableView* table = tableView.get();
  const orvella::Rect old = oldtableFrame;
  orvella::View::animate(0.2, [&] { table->setFrame(old); });
}

// The third pair of the record is the administrator's, the second the operator's and the first the
// visitor's. The record is captured by value, so the lambda does not depend on the caller's copy.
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
  // Indexed without a check: the order has to match the pairs in accountText, and the number of
  // keys the sections in numberOfSections.
  const char* keys[] = {"useradmin", "userOperator", "uservisitor"};
  return localized(keys[section]);
}

// Returns a reference, so one mapping serves both cellForRow, which reads the text, and
// textFieldDidEndEditing, which stores it. The tag is not checked here; callers must keep it
// within 0 to 5.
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
  // Two tags per section: section 1, row 1 gives 3, which accountText maps to m_pwd2.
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
  // Judges where the change starts, not the resulting length. With 16 characters typed, another
  // one at the end starts at 16 and is refused, while deleting the last starts at 15 and passes.
  return range.location < kMaxLength;
}

const char* UserPwdSetViewController::checkAccounts() const {
  if (m_strUser.empty()) return "PleaseInputUserName";
  if (!plainName(m_strUser)) return "setuser_nomatch";
  // These texts are optional, so an empty one passes; only the administrator's name must be filled
  // in.
  for (const std::string* text : {&m_strPwd, &m_user1, &m_pwd1})
    if (!text->empty() && !plainName(*text)) return "setuser_nomatch";
  if (reservedName(m_strUser)) return "nouserorloginuser";
  if (!m_user1.empty() && reservedName(m_user1)) return "nouserorloginuser";
  return nullptr;
}

void UserPwdSetViewController::btnSetUserPwd() {
  // Must come before the check: the field still being edited stores its text only in
  // textFieldDidEndEditing.
  endEditing();
  if (const char* failed = checkAccounts()) {
    mytoast::showWithText(localized(failed));
    return;
  }
  if (isP2P) {
    if (m_pChannelMgt) {
      // The pairs go out as visitor, operator, administrator, the order of user1 to user3 in
      // UserProtocolResult. The reboot command follows the write.
      m_pChannelMgt->SetUserPwd(m_did.c_str(), m_user1.c_str(), m_pwd1.c_str(), m_user2.c_str(),
                                m_pwd2.c_str(), m_strUser.c_str(), m_strPwd.c_str());
      m_pChannelMgt->PPPPSetSystemParams(m_did.c_str(), MSG_TYPE_REBOOT_DEVICE, nullptr, 0);
    }
  } else if (netUtiles) {
    // m_User and m_Pwd accompany both requests and are separate from m_strUser and m_strPwd, the
    // administrator pair being written.
    netUtiles->setUserpwd(m_strIp, m_strPort, m_user1, m_pwd1, m_user2, m_pwd2, m_strUser, m_strPwd,
                          m_User, m_Pwd);
    netUtiles->setRoot(m_strIp, m_strPort, "", m_User, m_Pwd);
  }
  isSetOver = true;
  popToRoot();
}
