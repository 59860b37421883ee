#pragma once

#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"

#include "settings/DeviceSettingScreen.h"

// The camera's three accounts (administrator, operator, visitor); writing them restarts the
// camera.
class UserPwdSetViewController : public DeviceSettingScreen {
 public:
  static constexpr size_t kMaxLength = 16;

  explicit UserPwdSetViewController(std::string layoutName);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void UserProtocolResult(tag_STRU_USER_INFO users) override;

  int numberOfSections(orvella::TableView&) override { return 3; }
  int numberOfRows(orvella::TableView&, int) override { return 2; }
  std::string titleForHeader(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;

  void textFieldDidEndEditing(orvella::TextField& field) override;
  bool textFieldShouldBeginEditing(orvella::TextField& field) override;
  bool shouldChangeCharacters(orvella::TextField&, orvella::TextRange range,
                              const std::string&) override;

  // The toast key of the first failed check of the accounts, or null when they may be sent.
  const char* checkAccounts() const;

 private:
  void btnSetUserPwd();
  // The operator and visitor rows scroll up above the keyboard by fixed amounts.
  void keyboardWillShow(const orvella::Notification& notification);
  void keyboardWillHide();
  std::string& accountText(int tag);

  std::string m_user1, m_pwd1;      // visitor
  std::string m_user2, m_pwd2;      // operator
  std::string m_strUser, m_strPwd;  // administrator
  int textfield_tg = -1;            // the operator or visitor field being edited (tags 2 to 5)
  orvella::Rect oldtableFrame;
};
