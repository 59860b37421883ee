#pragma once

#include <string>

#include "settings/DeviceSettingScreen.h"

// How the camera mails its alarms: sender, SMTP server (from a list of known ones, which also
// fills port and security), port, security, an optional login and up to four receivers.
class MailSettingViewController : public DeviceSettingScreen {
 public:
  static constexpr int kRowsWithoutLogin = 9;
  static constexpr int kRowsWithLogin = 11;

  MailSettingViewController();

  void viewDidLoad() override;
  void MailProtocolResult(tag_STRU_MAIL_PARAMS mail) override;
  void DropListResult(const std::string& text, int nID, int nType, int param1, int param2) override;

  int numberOfRows(orvella::TableView&, int) override { return m_nTableviewCount; }
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;
  void accessoryButtonTapped(orvella::TableView&, orvella::IndexPath at) override;

  void textFieldDidEndEditing(orvella::TextField& field) override;
  bool shouldChangeCharacters(orvella::TextField& field, orvella::TextRange range,
                              const std::string&) override;

 private:
  // What a text row edits: its caption, placeholder and text.
  struct TextRow {
    const char* caption;
    const char* placeholder;
    std::string* text;
  };
  TextRow textRow(int row);
  void btnSetMail();
  void switchChanged(bool on);
  orvella::TableViewCellPtr securityCell();
  orvella::TableViewCellPtr authCell();
  orvella::TableViewCellPtr textCell(int row);

  int m_nTableviewCount = kRowsWithoutLogin;
  std::string m_strSender;
  std::string m_strSMTPSvr;
  int m_nSMTPPort = 0;
  int m_nSSL = 0;
  int m_nAuth = 0;
  std::string m_strUser;
  std::string m_strPwd;
  std::string m_strRecv1, m_strRecv2, m_strRecv3, m_strRecv4;
  std::string m_portText;  // the port row's text while the form shows
};
