/*
 * Declares a settings screen whose members hold the record between the camera's answer, the user's
 * edits and the send.
 */
#pragma once

#include <string>

#include "settings/DeviceSettingScreen.h"

// The FTP server the camera uploads its pictures to: server, port, user, password and interval.
class FtpSettingViewController : public DeviceSettingScreen {
 public:
  // The largest interval btnSetFTP accepts: 3600 is sent, 3601 brings up a message instead.
  static constexpr int kMaxInterval = 3600;

  FtpSettingViewController();

  void viewDidLoad() override;
  void FtpProtocolResult(tag_STRU_FTP_PARAMS ftp) override;

  int numberOfRows(orvella::TableView&, int) override { return 5; }
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;

  void textFieldDidEndEditing(orvella::TextField& field) override;
  bool shouldChangeCharacters(orvella::TextField& field, orvella::TextRange range,
                              const std::string&) override;

 private:
  void btnSetFTP();

  std::string m_strFTPSvr;
  std::string m_strUser;
  std::string m_strPwd;
  // The same port is stored when an edited one is empty or below 1.
  int m_nFTPPort = 21;
  int m_nUploadInterval = 0;
};
