/*
 * Sends HTTP CGI requests to cameras and turns the replies into protocol callbacks. Each request
 * passes through send, which keeps it in m_requests together with its connection; the connection
 * then calls back with pieces of the body and at last with the end or an error. Get-requests and
 * Wi-Fi scans carry their own type and camera, so their replies may overlap or arrive out of
 * order. Replies to the rest are read by m_paramType and the camera of the latest get-request. A
 * reply with Wi-Fi parameters starts a scan by itself.
 */
#include "core/NetWorkUtiles.h"

#include <strings.h>

#include <cstring>

#include "platform/foundation/Log.h"

namespace {

constexpr int kMaxScanRepeats = 3;
// Far above what a camera answers (a snapshot of a few hundred KiB, reply texts of a few KiB,
// a full SD-card page near 60 KiB); a longer reply fails as a broken connection does.
constexpr size_t kMaxPictureBytes = 4 * 1024 * 1024;
constexpr size_t kMaxTextBytes = 256 * 1024;

std::string baseUrl(const std::string& ip, const std::string& port) {
  return "http://" + ip + ":" + port + "/";
}

// The CGI name of a request URL: never its query, which carries passwords.
std::string cgiName(const std::string& url) {
  // Without a query, find gives npos and the whole URL is kept; "…/set_users.cgi?user1=a" is cut
  // down to "set_users.cgi".
  const size_t query = url.find('?');
  const std::string path = url.substr(0, query);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reply's first value is "Auth Failed" (any case) when the camera refused the account.
bool authFailed(const std::string& text) {
  // Only the text between the first and second "=" is looked at, so the words appearing in a later
  // value do not count as a refusal.
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  const size_t next = text.find('=', eq + 1);
  const std::string piece = text.substr(eq + 1, next == std::string::npos ? next : next - eq - 1);
  // The first character is skipped as the opening quote: for result="Auth Failed"; the piece
  // starts with the quote and the 11 letters follow. Hence the minimum of 12, which also keeps
  // c_str() + 1 inside the text.
  return piece.size() >= 12 && strncasecmp(piece.c_str() + 1, "Auth Failed", 11) == 0;
}

// Works for records made of plain ints and char arrays only; a member with a constructor, such as
// std::string, would be overwritten by the memset.
template <class Record>
Record zeroed() {
  Record r;
  memset(&r, 0, sizeof r);
  return r;
}

}  // namespace

NetWorkUtiles::NetWorkUtiles() = default;

// Connections die (and join their workers) before the rest of the client.
NetWorkUtiles::~NetWorkUtiles() { m_requests.clear(); }

// Remembers the camera and type as well as storing them in the request: the request's own copy
// serves its reply, the members serve replies to requests that carry no camera. The cgi text has
// to end in "?", since the query is appended straight to it.
void NetWorkUtiles::sendGet(const char* cgi, const Camera& camera, int paramType) {
  std::lock_guard guard(m_mLock);
  m_strIP = camera.ip;
  m_strPort = camera.port;
  m_strUser = camera.user;
  m_strPwd = camera.pwd;
  m_paramType = paramType;
  auto request = std::make_unique<Request>();
  request->isGet = true;
  request->type = paramType;
  request->camera = camera;
  // Marks this as the newest get-request. If 7 and then 8 are sent, the reply to 7 is still
  // delivered by its own type, but only the reply to 8 may change m_paramType.
  request->serial = m_latestGet = m_nextSerial++;
  send(CgiQuery(baseUrl(camera.ip, camera.port) + cgi)
           .str("user", camera.user)
           .str("pwd", camera.pwd)
           .text(),
       std::move(request));
}

// paramType has to be HTTP_PARAM_SNAPSHOT for a picture to come out: it selects both the larger
// size limit in send and the decoding in HandleReply.
void NetWorkUtiles::downloadSnapshot(const std::string& ip, const std::string& port,
                                     const std::string& user, const std::string& pwd,
                                     int paramType) {
  sendGet("snapshot.cgi?", {ip, port, user, pwd}, paramType);
}

// The reply is read as whatever record paramType names; nothing in the request tells the camera
// which part of its parameters is wanted.
void NetWorkUtiles::getCameraParam(const std::string& ip, const std::string& port,
                                   const std::string& user, const std::string& pwd, int paramType) {
  sendGet("get_params.cgi?", {ip, port, user, pwd}, paramType);
}

void NetWorkUtiles::getCameraDefaultParams(const std::string& ip, const std::string& port,
                                           const std::string& user, const std::string& pwd,
                                           int paramType) {
  sendGet("get_camera_params.cgi?", {ip, port, user, pwd}, paramType);
}

void NetWorkUtiles::getSdcardParam(const std::string& ip, const std::string& port,
                                   const std::string& user, const std::string& pwd, int paramType) {
  sendGet("get_record.cgi?", {ip, port, user, pwd}, paramType);
}

// The query arrives with its values already encoded, so the text goes out unchanged. The request
// carries no camera or type of its own.
void NetWorkUtiles::sendSet(const CgiQuery& query, bool reportsResult) {
  std::lock_guard guard(m_mLock);
  auto request = std::make_unique<Request>();
  request->reportsResult = reportsResult;
  send(query.text(), std::move(request));
}

void NetWorkUtiles::setDateTime(const std::string& ip, const std::string& port, int zone,
                                int ntpEnable, const std::string& ntpServer, int /*now*/,
                                const std::string& user, const std::string& pwd) {
  sendSet(CgiQuery(baseUrl(ip, port) + "set_datetime.cgi?")
              .num("tz", zone)
              .num("ntp_enable", ntpEnable)
              .str("ntp_svr", ntpServer)
              .str("loginuse", user)
              .str("loginpas", pwd));
}

// The three accounts are sent together in each call, an empty one as "user2=&pwd2=&". The last two
// arguments are the account that logs in to make the change.
void NetWorkUtiles::setUserpwd(const std::string& ip, const std::string& port,
                               const std::string& user1, const std::string& pwd1,
                               const std::string& user2, const std::string& pwd2,
                               const std::string& user3, const std::string& pwd3,
                               const std::string& user, const std::string& pwd) {
  sendSet(CgiQuery(baseUrl(ip, port) + "set_users.cgi?")
              .str("user1", user1)
              .str("pwd1", pwd1)
              .str("user2", user2)
              .str("pwd2", pwd2)
              .str("user3", user3)
              .str("pwd3", pwd3)
              .str("loginuse", user)
              .str("loginpas", pwd));
}

void NetWorkUtiles::setAlarm(const std::string& ip, const std::string& port,
                             const std::string& user, const std::string& pwd, int motionArm,
                             int motionSensitivity, int inputArmed, int ioinLevel, int preset,
                             int iolinkage, int iooutLevel, int mail, int uploadInterval,
                             int record) {
  CgiQuery q(baseUrl(ip, port) + "set_alarm.cgi?");
  // The schedule is switched on when either alarm is armed: motionArm 0 with inputArmed 1 gives 1,
  // both at 0 give 0. The conditional applies to the whole "or", not just to its right side.
  q.num("motion_armed", motionArm)
      .num("motion_sensitivity", motionSensitivity)
      .num("input_armed", inputArmed)
      .num("ioin_level", ioinLevel)
      .num("preset", preset)
      .num("iolinkage", iolinkage)
      .num("ioout_level", iooutLevel)
      .num("mail", mail)
      .num("record", record)
      .num("upload_interval", uploadInterval)
      .num("schedule_enable", motionArm > 0 || inputArmed > 0 ? 1 : 0);
  // Every period of every day armed.
  for (int word = 0; word < kScheduleWords; ++word) {
    // -1 has all 32 bits of the word set. The temporary key string lives until the end of the
    // statement, and num copies it before then.
    q.num(("schedule_" + std::string(CCgiPacket::ScheduleSuffix(word))).c_str(), -1);
  }
  sendSet(q.str("loginuse", user).str("loginpas", pwd));
}

// The four keys and the WPA passphrase are sent whatever authtype and encrypt say.
void NetWorkUtiles::setWifi(const std::string& ip, const std::string& port, const std::string& user,
                            const std::string& pwd, int enable, const std::string& ssid,
                            int channel, int mode, int authtype, int encrypt, int keyformat,
                            int defkey, const std::string& key1, const std::string& key2,
                            const std::string& key3, const std::string& key4, int key1_bits,
                            int key2_bits, int key3_bits, int key4_bits,
                            const std::string& wpa_psk) {
  sendSet(CgiQuery(baseUrl(ip, port) + "set_wifi.cgi?")
              .num("enable", enable)
              .str("ssid", ssid)
              .num("encrypt", encrypt)
              .num("defkey", defkey)
              .str("key1", key1)
              .str("key2", key2)
              .str("key3", key3)
              .str("key4", key4)
              .num("authtype", authtype)
              .num("keyformat", keyformat)
              .num("key1_bits", key1_bits)
              .num("key2_bits", key2_bits)
              .num("key3_bits", key3_bits)
              .num("key4_bits", key4_bits)
              .num("channel", channel)
              .num("mode", mode)
              .str("wpa_psk", wpa_psk)
              .str("loginuse", user)
              .str("loginpas", pwd));
}

// Here "user" and "pwd" are the FTP server's account; the camera's own goes in "loginuse" and
// "loginpas".
void NetWorkUtiles::setFtp(const std::string& ip, const std::string& port, const std::string& user,
                           const std::string& pwd, const std::string& ftpSvr,
                           const std::string& strUser, const std::string& strPwd, int sPort,
                           int uploadInterval) {
  // The fixed mode and directory are added raw because the encoder would escape their "=", "&" and
  // "/".
  sendSet(CgiQuery(baseUrl(ip, port) + "set_ftp.cgi?")
              .str("svr", ftpSvr)
              .num("port", sPort)
              .str("user", strUser)
              .str("pwd", strPwd)
              .raw("mode=0&dir=/&")
              .num("interval", uploadInterval)
              .str("loginuse", user)
              .str("loginpas", pwd));
}

// As with FTP, "user" and "pwd" belong to the mail server and the login pair to the camera.
void NetWorkUtiles::setMail(const std::string& ip, const std::string& port, const std::string& user,
                            const std::string& pwd, const std::string& sender,
                            const std::string& smtp_svr, int smtp_port, int ssl, int /*auth*/,
                            const std::string& strUser, const std::string& strPwd,
                            const std::string& recv1, const std::string& recv2,
                            const std::string& recv3, const std::string& recv4) {
  sendSet(CgiQuery(baseUrl(ip, port) + "set_mail.cgi?")
              .str("svr", smtp_svr)
              .str("user", strUser)
              .str("pwd", strPwd)
              .str("sender", sender)
              .str("receiver1", recv1)
              .str("receiver2", recv2)
              .str("receiver3", recv3)
              .str("receiver4", recv4)
              .num("port", smtp_port)
              .num("ssl", ssl)
              .str("loginuse", user)
              .str("loginpas", pwd));
}

void NetWorkUtiles::setRoot(const std::string& ip, const std::string& port,
                            const std::string& /*cgi*/, const std::string& user,
                            const std::string& pwd) {
  // With reportsResult set, the outcome reaches resultProtocol: the parsed result after a reply,
  // -1 after a failed connection.
  sendSet(CgiQuery(baseUrl(ip, port) + "reboot.cgi?").str("loginuse", user).str("loginpas", pwd),
          true);
}

void NetWorkUtiles::PTZControl(const std::string& ip, const std::string& port,
                               const std::string& user, const std::string& pwd, int command,
                               int step) {
  sendSet(CgiQuery(baseUrl(ip, port) + "decoder_control.cgi?")
              .num("command", command)
              .num("onestep", step)
              .str("user", user)
              .str("pwd", pwd)
              .str("loginuse", user)
              .str("loginpas", pwd));
}

void NetWorkUtiles::CameraControl(const std::string& ip, const std::string& port,
                                  const std::string& user, const std::string& pwd, int command,
                                  int value) {
  sendCommonURL(CgiQuery(baseUrl(ip, port) + "camera_control.cgi?")
                    .num("param", command)
                    .num("value", value)
                    .raw("&")
                    .str("user", user)
                    .str("pwd", pwd)
                    .str("loginuse", user)
                    .str("loginpas", pwd)
                    .text());
}

// Takes a finished URL and encodes nothing, so values have to be encoded by the caller, as
// CameraControl does through CgiQuery.
void NetWorkUtiles::sendCommonURL(const std::string& url) {
  send(url, std::make_unique<Request>());
}

// The request's type has to be set before this call, since the size limit is chosen from it.
// Ownership passes to m_requests.
void NetWorkUtiles::send(const std::string& url, std::unique_ptr<Request> request) {
  orvella::log("NetWorkUtiles  urlString=%s", cgiName(url).c_str());
  const size_t limit = request->type == HTTP_PARAM_SNAPSHOT ? kMaxPictureBytes : kMaxTextBytes;
  request->connection = std::make_unique<orvella::UrlConnection>(url, kTimeoutSeconds, limit, this);
  // Does not own the connection; take clears it when that connection leaves the list.
  mConn = request->connection.get();
  m_requests.push_back(std::move(request));
}

void NetWorkUtiles::sendWifiScan(const Camera& camera) {
  // Marked as a scan, so its answer is read as one even while a get-request is awaited.
  auto request = std::make_unique<Request>();
  request->type = HTTP_PARAM_WIFI_SCAN;
  request->camera = camera;
  send(CgiQuery(baseUrl(camera.ip, camera.port) + "get_wifi_scan_result.cgi?")
           .str("user", camera.user)
           .str("pwd", camera.pwd)
           .text(),
       std::move(request));
}

// Removes the request from the list and hands it to the caller, or returns null for a connection
// that is not in the list. As it is out of the list before its reply is handled, HandleReply can
// add a scan request without disturbing a loop over m_requests, and awaitingGet no longer counts
// it.
std::unique_ptr<NetWorkUtiles::Request> NetWorkUtiles::take(orvella::UrlConnection& connection) {
  for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
    if ((*it)->connection.get() == &connection) {
      std::unique_ptr<Request> request = std::move(*it);
      m_requests.erase(it);
      if (mConn == &connection) mConn = nullptr;
      return request;
    }
  }
  return nullptr;
}

bool NetWorkUtiles::awaitingGet() const {
  for (const auto& r : m_requests) {
    if (r->isGet) return true;
  }
  return false;
}

// Pieces are only collected here; parsing waits for didFinishLoading, because a value may be split
// between two pieces.
void NetWorkUtiles::didReceiveData(orvella::UrlConnection& c, const uint8_t* data, size_t length) {
  for (auto& r : m_requests) {
    if (r->connection.get() == &c) {
      r->body.append(reinterpret_cast<const char*>(data), length);
      return;
    }
  }
}

void NetWorkUtiles::didFinishLoading(orvella::UrlConnection& c) {
  // Held until the end of this call: the connection is the caller of this very method.
  std::unique_ptr<Request> request = take(c);
  if (!request) return;
  if (request->isGet) {
    const int keep = HandleReply(request->type, request->camera, request->body);
    // An older get-request must not overwrite the type that a newer one has set and is still
    // waiting on.
    if (request->serial == m_latestGet) m_paramType = keep;
    return;
  }
  if (request->type == HTTP_PARAM_WIFI_SCAN) {
    // The returned type is dropped, so a scan leaves m_paramType to the get-request that may have
    // set it.
    HandleReply(request->type, request->camera, request->body);
    return;
  }
  if (request->reportsResult && resultProtocol)
    resultProtocol->setResult(m_CgiPacket.UnpacketSetResult(request->body.c_str()));
  // m_paramType now belongs to the awaited get-request. Reading this reply by it would, for
  // example, parse the answer to a set-request as Wi-Fi parameters and start a scan.
  if (awaitingGet()) {
    orvella::log("NetWorkUtiles reply skipped while a get-request is awaited, length=%zu",
                 request->body.size());
    return;
  }
  m_paramType = HandleReply(m_paramType, {m_strIP, m_strPort, m_strUser, m_strPwd}, request->body);
}

void NetWorkUtiles::didFailWithError(orvella::UrlConnection& c, const std::string& /*error*/) {
  std::unique_ptr<Request> request = take(c);
  if (!request) return;
  orvella::log("NetWorkUtils  didFailWithError");
  // There is no reply to parse, so a fixed -1 is reported to the receiver that would have had the
  // result.
  if (request->reportsResult && resultProtocol) resultProtocol->setResult(-1);
  if (networkProtocol)
    networkProtocol->connectFailed(request->isGet ? request->camera.ip : m_strIP);
}

// Shared path for the replies that map to one record and one callback. The record starts zeroed,
// so a field the parser leaves alone reads as 0 or an empty text. The receiver is called only when
// the parser returns non-zero, and a null receiver just drops the record.
template <class Record>
void NetWorkUtiles::ParseAndDeliver(const char* text,
                                    int (CCgiPacket::*parse)(const char*, Record&),
                                    PPPPObjectProtocol* receiver,
                                    void (PPPPObjectProtocol::*result)(Record)) {
  auto record = zeroed<Record>();
  if ((m_CgiPacket.*parse)(text, record) && receiver) (receiver->*result)(record);
}

// Decodes one reply by type and returns the type to keep: HTTP_PARAM_NONE once the reply is used
// up, or the same type when it was not, because networkProtocol is missing or the type is not
// handled here. A reply that fails to parse counts as used up. The camera names the sender in
// callbacks and is where a follow-up scan goes.
int NetWorkUtiles::HandleReply(int type, const Camera& camera, const std::string& body) {
  orvella::log("NetWorkUtiles reply paramType=%d length=%zu", type, body.size());
  const char* text = body.c_str();
  switch (type) {
    case HTTP_PARAM_CHECK_USER:
      if (!networkProtocol) {
        orvella::log("CheckUser...str networkProtocol==nil");
        return type;
      }
      // The fifth argument is 1 here and 0 where an account is refused under HTTP_PARAM_USER.
      networkProtocol->checkUserResult(camera.ip, camera.port, camera.user, camera.pwd, 1, 0);
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_SNAPSHOT:
      if (!networkProtocol) return type;
      // Decoded off the main thread; the picture reaches the receiver on it later.
      m_pictureWorker.Decode(body, [this, ip = camera.ip](orvella::ImagePtr picture) {
        if (networkProtocol) networkProtocol->snapShotResult(ip, picture);
      });
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_WIFI:
      ParseAndDeliver(text, &CCgiPacket::UnpacketWifiParams, wifiProtocol,
                      &PPPPObjectProtocol::WifiProtocolResult);
      // Has to be set for the scan's answer to be accepted: the default case below turns it away
      // otherwise. The scan is sent even when the parameters did not parse or nobody receives
      // them.
      m_wifiscanType = HTTP_PARAM_WIFI_SCAN;
      sendWifiScan(camera);
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_USER: {
      // Tested before parsing, so a refusal goes to networkProtocol as a failed check and never
      // reaches userProtocol as an empty user record.
      if (authFailed(body)) {
        if (networkProtocol) {
          networkProtocol->checkUserResult(camera.ip, camera.port, camera.user, camera.pwd, 0, 0);
        }
        return HTTP_PARAM_NONE;
      }
      ParseAndDeliver(text, &CCgiPacket::UnpacketUserinfo, userProtocol,
                      &PPPPObjectProtocol::UserProtocolResult);
      return HTTP_PARAM_NONE;
    }
    case HTTP_PARAM_DATETIME:
      ParseAndDeliver(text, &CCgiPacket::UnpacketDDNSDatetimeParam, dateProtocol,
                      &PPPPObjectProtocol::DateTimeProtocolResult);
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_ALARM:
      ParseAndDeliver(text, &CCgiPacket::UppacketAlarmParams, alarmProtocol,
                      &PPPPObjectProtocol::AlarmProtocolResult);
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_FTP:
      ParseAndDeliver(text, &CCgiPacket::UnpacketFtpParam, ftpProtocol,
                      &PPPPObjectProtocol::FtpProtocolResult);
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_MAIL:
      ParseAndDeliver(text, &CCgiPacket::UnpacketMailParam, mailProtocol,
                      &PPPPObjectProtocol::MailProtocolResult);
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_SDCARD:
      ParseAndDeliver(text, &CCgiPacket::UnpacketSdCardRecordParam, sdcardProtocol,
                      &PPPPObjectProtocol::SDCardProtocolResult);
      return HTTP_PARAM_NONE;
    case HTTP_PARAM_CAMERA: {
      auto r = zeroed<tag_STRU_CAMERA_PARAMS>();
      // Does not go through ParseAndDeliver because this callback takes single values instead of
      // the record. Mind their order: contrast comes before brightness, the reverse of the record.
      if (m_CgiPacket.UnpacketCameraParam(text, r) && imageNotifyProtocol) {
        imageNotifyProtocol->CameraDefaultParams(r.vcontrast, r.vbright, r.resolution, r.flip,
                                                 r.enc_framerate);
      }
      return HTTP_PARAM_NONE;
    }
    default:
      // Scan answers land here, as HTTP_PARAM_WIFI_SCAN has no case of its own. Until a Wi-Fi
      // parameter reply has set m_wifiscanType, the text is left unread and the type is kept.
      if (m_wifiscanType != HTTP_PARAM_WIFI_SCAN) return type;
      HandleWifiScan(camera, text);
      return HTTP_PARAM_NONE;
  }
}

// Delivers a scan's access points one by one, or asks again while the camera reports none.
void NetWorkUtiles::HandleWifiScan(const Camera& camera, const char* text) {
  orvella::log("wifiscanType=%d  WifiScanType=%d", m_wifiscanType, HTTP_PARAM_WIFI_SCAN);
  int apNumber = 0;
  const bool present = CCgiPacket::SscanfInt(text, "ap_number=", apNumber) == 1;
  // Only an explicit count of 0 or less repeats the scan; a reply without "ap_number=" goes
  // straight to the parser. With wifiscanCount at 0, 1 and 2 an empty answer sends another
  // request; at 3 it falls through, so one round takes at most four requests.
  if (present && apNumber <= 0 && wifiscanCount < kMaxScanRepeats) {
    sendWifiScan(camera);
    ++wifiscanCount;
    orvella::log("wifiscanCount=%d", wifiscanCount);
    return;
  }
  // Reset before parsing, so the next round has its full number of repeats even if this answer
  // turns out unreadable.
  wifiscanCount = 0;
  // The list takes 4 + 50 * 208 = 10404 bytes, kept on the heap instead of the stack.
  auto list = std::make_unique<tag_STRU_WIFI_SEARCH_RESULT_LIST>();
  memset(list.get(), 0, sizeof *list);
  if (!m_CgiPacket.UnpacketWifiSearchResult(text, *list) || !wifiProtocol) return;
  for (int i = 0; i < list->count; ++i) {
    // With a single access point, the first entry is also the last and carries the mark. An empty
    // list makes no callback, so the receiver gets no end mark either.
    list->wifi[i].bEnd = i == list->count - 1 ? 1 : 0;
    wifiProtocol->WifiScanProtocolResult(list->wifi[i]);
  }
}
