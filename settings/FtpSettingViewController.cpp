/*
 * Edits the FTP upload settings in text fields and sends them after checking them. The answer
 * fills the members in FtpProtocolResult, cellForRow copies them into the fields, and
 * textFieldDidEndEditing writes each finished edit back. The row number doubles as the field's
 * tag, which is how an edit finds its member. btnSetFTP closes the current edit first, then checks
 * the members, sends them and leaves.
 */
#include "settings/FtpSettingViewController.h"

#include <cstdlib>

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "ui-common/CameraInfoCell.h"
#include "ui-common/mytoast.h"

using orvella::localized;

namespace {

// Both row numbers and field tags. kRows and the texts array in cellForRow are indexed by the same
// numbers, so the three orders have to change together.
enum Tag { kServer, kPort, kUser, kPassword, kInterval };

struct RowText {
  const char* caption;
  const char* placeholder;
};
const RowText kRows[] = {{"FTPServer", "InputFtpServer"},
                         {"Port", ""},
                         {"User", "InputUserName"},
                         {"Pwd", "InputPassword"},
                         {"FTPUploadInterval", ""}};

}  // namespace

FtpSettingViewController::FtpSettingViewController()
    : DeviceSettingScreen("FtpSettingViewController",
                          {.p2pReceiver = &CPPPPChannelManagement::SetFTPDelegate,
                           .httpReceiver = &NetWorkUtiles::setFtpProtocol,
                           .p2pRequests = {MSG_TYPE_GET_PARAMS},
                           .httpParamType = HTTP_PARAM_FTP}) {}

void FtpSettingViewController::viewDidLoad() {
  loadScreen("FTPSetting", [this] { btnSetFTP(); });
}

void FtpSettingViewController::FtpProtocolResult(tag_STRU_FTP_PARAMS ftp) {
  onMain([this, ftp] {
    m_strFTPSvr = ftp.svr;
    m_strUser = ftp.user;
    m_strPwd = ftp.pwd;
    m_nFTPPort = ftp.port;
    m_nUploadInterval = ftp.upload_interval;
    reloadTableView();
  });
}

orvella::TableViewCellPtr FtpSettingViewController::cellForRow(orvella::TableView&,
                                                               orvella::IndexPath at) {
  auto cell = cellOf<CameraInfoCell>("CameraInfoCell", "FTPSettingCell1");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  orvella::TextField& field = *cell->textField;
  cell->keyLable->setText(localized(kRows[at.row].caption));
  // An empty placeholder key means no hint, so it is not looked up in the string table.
  field.setPlaceholder(*kRows[at.row].placeholder ? localized(kRows[at.row].placeholder) : "");
  field.setDelegate(this);
  field.setTag(at.row);
  // Set for each row, not just the password, because the cells share one identifier and a reused
  // one may still hide its text.
  field.setSecure(at.row == kPassword);
  const bool number = at.row == kPort || at.row == kInterval;
  field.setKeyboardType(number ? orvella::KeyboardType::NumberPad : orvella::KeyboardType::Default);
  const std::string texts[] = {m_strFTPSvr, std::to_string(m_nFTPPort), m_strUser, m_strPwd,
                               std::to_string(m_nUploadInterval)};
  field.setText(texts[at.row]);
  return cell;
}

void FtpSettingViewController::textFieldDidEndEditing(orvella::TextField& field) {
  const std::string& text = field.text();
  switch (field.tag()) {
    case kServer:
      m_strFTPSvr = text;
      break;
    case kPort: {
      const int port = std::atoi(text.c_str());
      // Text without a leading number reads as 0, so an empty field, "0" or "-5" all store port
      // 21, while "2121" is kept.
      m_nFTPPort = port < 1 ? 21 : port;
      break;
    }
    case kUser:
      m_strUser = text;
      break;
    case kPassword:
      m_strPwd = text;
      break;
    case kInterval:
      // An empty or negative entry becomes 0. The upper limit is left to btnSetFTP, which can tell
      // the user about it.
      m_nUploadInterval = std::max(0, std::atoi(text.c_str()));
      break;
    default:
      break;
  }
}

bool FtpSettingViewController::shouldChangeCharacters(orvella::TextField& field,
                                                      orvella::TextRange range,
                                                      const std::string&) {
  // Tests where the change starts. Typing after "360" starts at 3 and passes; typing after "3600"
  // starts at 4 and is refused.
  if (field.tag() == kInterval) return range.location <= 3;
  if (field.tag() == kPort) return range.location <= 5;
  return true;
}

void FtpSettingViewController::btnSetFTP() {
  // Has to come first: the field still being edited reaches its member only when editing ends, so
  // the checks and the send would otherwise use its old value.
  endEditing();
  if (m_nUploadInterval > kMaxInterval) {
    mytoast::showWithText(localized("ftp_uploadtime_prompt"));
    return;
  }
  const std::pair<const std::string*, const char*> checked[] = {
      {&m_strUser, "User"}, {&m_strPwd, "Pwd"}, {&m_strFTPSvr, "FTPServer"}};
  // The first text that fails is named in the message and ends the attempt, leaving the screen
  // open with the entries intact.
  for (const auto& [text, caption] : checked) {
    if (orvella::containsChinese(*text)) {
      mytoast::showWithText(localized(caption) + localized("nochinese"));
      return;
    }
  }
  if (isP2P) {
    if (m_pChannelMgt)
      m_pChannelMgt->SetFTP(m_did.c_str(), m_strFTPSvr.c_str(), m_strUser.c_str(), m_strPwd.c_str(),
                            "/", m_nFTPPort, m_nUploadInterval, 0);
  } else if (netUtiles) {
    netUtiles->setFtp(m_strIp, m_strPort, m_User, m_Pwd, m_strFTPSvr, m_strUser, m_strPwd,
                      m_nFTPPort, m_nUploadInterval);
  }
  // Reached only after the checks pass, so a refused entry does not count as sent.
  isSetOver = true;
  popOneLevel();
}
