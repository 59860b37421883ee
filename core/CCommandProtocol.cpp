/*
 * Turns camera settings and controls into framed CGI requests, and reply frames into calls on
 * registered receivers. The setters fill a zeroed record and pass it to SetSystemParams, which
 * picks a sender by message type; the sender builds the query, cgi_get_common adds the account,
 * and QueueRequest and AddCommand put the heads in front and store it in m_CmdBuf. In the other
 * direction ReceiveOneReply reads one frame and ProcessCommand unpacks it and calls the slot that
 * belongs to its type. Requests are accepted only while m_bConnected is nonzero, and a successful
 * return means queued, not carried out by the camera.
 */
#include "core/CCommandProtocol.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/CgiQuery.h"
#include "core/PercentEncode.h"
#include "platform/foundation/Log.h"

namespace {

// Request frames carry their text length in a 16-bit word.
constexpr size_t kMaxRequestText = 0xFFFF;

// Over P2P a camera reads request values as they stand: only the separators are escaped.
CgiQuery p2pQuery(std::string start) {
  return CgiQuery(std::move(start), orvella::percentEncodeSeparators);
}

// The view ends at the first NUL or at the end of the array, so a completely filled field is still
// read within bounds. It points into the field and holds only as long as the field does.
template <size_t N>
std::string_view fieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Null gives an empty text, and a longer text is cut without notice: a field of 32 bytes keeps at
// most 31 and the NUL. Bytes behind the NUL keep their old content, which is why records are
// zeroed first.
template <size_t N>
void copyField(char (&field)[N], const char* text) {
  const size_t n = text == nullptr ? 0 : strnlen(text, N - 1);
  if (n > 0) memcpy(field, text, n);
  field[n] = '\0';
}

// The size must match exactly, which catches a record of another type unless it happens to be
// equally large. The result points into the caller's memory, so that must be aligned for Record
// and stay alive while the query is built.
template <class Record>
const Record* recordOf(const void* data, int size) {
  return data != nullptr && size == static_cast<int>(sizeof(Record))
             ? static_cast<const Record*>(data)
             : nullptr;
}

// Clearing the whole object with memset also covers padding, but it is valid only for plain
// records: a Record type must not gain members such as std::string or virtual functions.
template <class Record>
std::unique_ptr<Record> zeroedRecord() {
  auto r = std::make_unique<Record>();
  memset(r.get(), 0, sizeof *r);
  return r;
}

}  // namespace

CCommandProtocol::CCommandProtocol(const char* did, const char* user, const char* pwd) {
  copyField(m_szDID, did);
  copyField(m_szUser, user);
  copyField(m_szPwd, pwd);
}

// Uses the same lock as AddCommand: a command being stored is finished first, and once
// SetConnected(0) has returned no further one gets in until the flag is set again.
void CCommandProtocol::SetConnected(int connected) {
  std::lock_guard<std::mutex> g(m_QueueLock);
  m_bConnected = connected;
}

// Returns 1 when stored and 0 when disconnected, empty or without room in the ring. Head and bytes
// go in as one record, so a full ring can never leave a head without its command.
int CCommandProtocol::AddCommand(const void* bytes, int n) {
  std::lock_guard<std::mutex> g(m_QueueLock);
  // QueueRequest looks at the flag without the lock, so this check is the one that counts.
  if (!m_bConnected || n <= 0) return 0;
  uint8_t head[CMD_QUEUE_HEAD::kSize];
  CMD_QUEUE_HEAD{CMD_QUEUE_HEAD::kMark, static_cast<uint32_t>(n)}.Store(head);
  return m_CmdBuf.Write(head, sizeof head, bytes, n) > 0 ? 1 : 0;
}

int CCommandProtocol::QueueRequest(const std::string& text) {
  // A longer text would not fit the length word: 65536 bytes would be cast to 0. The early look at
  // the flag only saves building a frame that AddCommand would refuse.
  if (!m_bConnected || text.size() > kMaxRequestText) return 0;
  std::string frame(CMD_HEAD::kSize, '\0');
  // The length counts the text alone, without the head in front of it.
  CMD_HEAD{CMD_HEAD::kMagic, 0, static_cast<uint16_t>(text.size()), 0}.Store(
      reinterpret_cast<uint8_t*>(frame.data()));
  frame += text;
  return AddCommand(frame.data(), static_cast<int>(frame.size()));
}

// Expects a CGI name with its question mark and perhaps parameters, whose values the caller has
// already escaped. The account is added twice, as loginuse and loginpas and as user and pwd.
// Returns 1 when the request is queued, 0 when it is refused.
int CCommandProtocol::cgi_get_common(const std::string& cgi) {
  const std::string_view user = fieldText(m_szUser);
  const std::string_view pwd = fieldText(m_szPwd);
  const std::string text = p2pQuery("GET /" + cgi)
                               .str("loginuse", user)
                               .str("loginpas", pwd)
                               .str("user", user)
                               .str("pwd", pwd)
                               .text();
  // The CGI name only: the query may hold keys and passwords.
  const std::string_view name = std::string_view(cgi).substr(0, cgi.find('?'));
  // The view is not terminated after the name, so the format needs its length: "get_params.cgi?"
  // is logged as get_params.cgi. Without a question mark the whole text counts as the name.
  orvella::log("cgi_get_common: %.*s", static_cast<int>(name.size()), name.data());
  return QueueRequest(text);
}

// Goes straight to QueueRequest, so this request carries only user and pwd, not the loginuse pair,
// and is not logged. The caller's single number is first turned into the two values command and
// onestep.
int CCommandProtocol::PTZ_Control(int command) {
  const auto sent = DECODER_CONTROL_COMMAND::From(command);
  return QueueRequest(p2pQuery("GET /decoder_control.cgi?")
                          .num("command", sent.command)
                          .num("onestep", sent.onestep)
                          .raw("&")  // the cameras' own empty key before the account
                          .str("user", fieldText(m_szUser))
                          .str("pwd", fieldText(m_szPwd))
                          .text());
}

// Sent like PTZ_Control, past cgi_get_common, with the account once and at the end.
int CCommandProtocol::CameraControl(int param, int value) {
  return QueueRequest(p2pQuery("GET /camera_control.cgi?")
                          .num("param", param)
                          .num("value", value)
                          .raw("&")  // the cameras' own empty key before the account
                          .str("user", fieldText(m_szUser))
                          .str("pwd", fieldText(m_szPwd))
                          .text());
}

int CCommandProtocol::Snapshot() { return cgi_get_common("snapshot.cgi?"); }

// Serves a single request type; any other gives 0, which a caller cannot tell from a refused
// request.
int CCommandProtocol::get_cgi(int type) {
  if (type != CGI_IEGET_CAM_PARAMS) return 0;
  return cgi_get_common("get_camera_params.cgi?");
}

int CCommandProtocol::SendLiveStream(int streamid) {
  return cgi_get_common(p2pQuery("livestream.cgi?").num("streamid", streamid).text());
}

// Playback uses the same CGI as live video; the stream id PLAYBACK_START marks the request, and
// SendPlaybackStop ends it through another id. A null filename is passed as an empty text.
int CCommandProtocol::SendPlaybackStart(const char* filename, int offset) {
  return cgi_get_common(p2pQuery("livestream.cgi?")
                            .num("streamid", PLAYBACK_START)
                            .str("filename", filename == nullptr ? "" : filename)
                            .num("offset", offset)
                            .text());
}

int CCommandProtocol::SendPlaybackStop() { return SendLiveStream(PLAYBACK_STOP); }

// The int becomes a bool in the call, so any nonzero value means start.
int CCommandProtocol::SendAudioStream(int start) { return cgi_get_common(AudioStreamCgi(start)); }

std::string CCommandProtocol::AudioStreamCgi(bool start) {
  return p2pQuery("audiostream.cgi?")
      .num("streamid", start ? AUDIOSTREAM_START : AUDIOSTREAM_STOP)
      .text();
}

// Returns 1 when queued and 0 when refused or when the type is unknown. Senders that take a record
// return -1 if it is null or has the wrong size, except the record file page, which returns 0 for
// that as well. Types without a record ignore data and size.
int CCommandProtocol::SetSystemParams(int type, const void* data, int size) {
  switch (type) {
    case MSG_TYPE_GET_CAMERA_PARAMS:
      return cgi_get_common("get_camera_params.cgi?");
    case MSG_TYPE_GET_PARAMS:
      return cgi_get_common("get_params.cgi?");
    case MSG_TYPE_SNAPSHOT:
      return cgi_get_common("snapshot.cgi?");
    case MSG_TYPE_REBOOT_DEVICE:
      return cgi_get_common("reboot.cgi?");
    case MSG_TYPE_RESTORE_FACTORY:
      return cgi_get_common("restore_factory.cgi?");
    case MSG_TYPE_SET_USER:
      return SendUsers(data, size);
    case MSG_TYPE_SET_WIFI:
      return SendWifi(data, size);
    case MSG_TYPE_SET_DATETIME:
      return SendDatetime(data, size);
    case MSG_TYPE_GET_STATUS:
      return cgi_get_common("get_status.cgi?");
    case MSG_TYPE_GET_MISC:
      return cgi_get_common("get_misc.cgi?");
    case MSG_TYPE_SET_MAIL:
      return SendMail(data, size);
    case MSG_TYPE_SET_FTP:
      return SendFtp(data, size);
    case MSG_TYPE_SET_ALARM:
      return SendAlarm(data, size);
    case MSG_TYPE_WIFI_SCAN:
      return cgi_get_common("wifi_scan.cgi?");
    case MSG_TYPE_GET_ALARMLOG:
      return cgi_get_common("get_alarmlog.cgi?");
    case MSG_TYPE_GET_RECORD:
      return cgi_get_common("get_record.cgi?");
    case MSG_TYPE_GET_RECORD_FILE:
      return SendRecordFilePage(data, size);
    case MSG_TYPE_SET_RECORD_SCH:
      return SendRecordSchedule(data, size);
    case MSG_TYPE_FORMAT_SD:
      return cgi_get_common("set_formatsd.cgi?");
    default:
      return 0;
  }
}

// The query is built from all three accounts together; there is no way here to change just one, so
// a caller must supply the others too.
int CCommandProtocol::SendUsers(const void* data, int size) {
  const auto* r = recordOf<tag_STRU_USER_INFO>(data, size);
  if (r == nullptr) return -1;
  return cgi_get_common(p2pQuery("set_users.cgi?")
                            .str("user1", r->user1)
                            .str("user2", r->user2)
                            .str("user3", r->user3)
                            .str("pwd1", r->pwd1)
                            .str("pwd2", r->pwd2)
                            .str("pwd3", r->pwd3)
                            .text());
}

int CCommandProtocol::SendWifi(const void* data, int size) {
  const auto* r = recordOf<tag_STRU_WIFI_PARAMS>(data, size);
  if (r == nullptr) return -1;
  // Both the four keys with their bit counts and wpa_psk are passed whatever encrypt and authtype
  // say; no combination is checked here.
  return cgi_get_common(p2pQuery("set_wifi.cgi?")
                            .num("enable", r->enable)
                            .str("ssid", r->ssid)
                            .num("encrypt", r->encrypt)
                            .num("defkey", r->defkey)
                            .str("key1", r->key1)
                            .str("key2", r->key2)
                            .str("key3", r->key3)
                            .str("key4", r->key4)
                            .num("authtype", r->authtype)
                            .num("keyformat", r->keyformat)
                            .num("key1_bits", r->key1_bits)
                            .num("key2_bits", r->key2_bits)
                            .num("key3_bits", r->key3_bits)
                            .num("key4_bits", r->key4_bits)
                            .num("channel", r->channel)
                            .num("mode", r->mode)
                            .str("wpa_psk", r->wpa_psk)
                            .text());
}

int CCommandProtocol::SendDatetime(const void* data, int size) {
  const auto* r = recordOf<tag_STRU_DATETIME_PARAMS>(data, size);
  if (r == nullptr) return -1;
  auto q = p2pQuery("set_datetime.cgi?");
  // now = 0 leaves the camera's clock alone and sets only zone and time server.
  if (r->now != 0) q.num("now", r->now);
  return cgi_get_common(
      q.num("tz", r->tz).num("ntp_enable", r->ntp_enable).str("ntp_svr", r->ntp_svr).text());
}

int CCommandProtocol::SendMail(const void* data, int size) {
  const auto* r = recordOf<tag_STRU_MAIL_PARAMS>(data, size);
  if (r == nullptr) return -1;
  // user and pwd are the mail account's. cgi_get_common later appends the camera account under the
  // same two keys, so the mail values stand first in the text.
  return cgi_get_common(p2pQuery("set_mail.cgi?")
                            .str("svr", r->svr)
                            .str("user", r->user)
                            .str("pwd", r->pwd)
                            .str("sender", r->sender)
                            .str("receiver1", r->receiver1)
                            .str("receiver2", r->receiver2)
                            .str("receiver3", r->receiver3)
                            .str("receiver4", r->receiver4)
                            .num("port", r->port)
                            .num("ssl", r->ssl)
                            .text());
}

int CCommandProtocol::SendFtp(const void* data, int size) {
  const auto* r = recordOf<tag_STRU_FTP_PARAMS>(data, size);
  if (r == nullptr) return -1;
  // As in SendMail, user and pwd here are the server's account and come before the camera's. The
  // key interval is fed from upload_interval; the key names belong to the request and need not
  // match the fields.
  return cgi_get_common(p2pQuery("set_ftp.cgi?")
                            .str("svr", r->svr)
                            .num("port", r->port)
                            .str("user", r->user)
                            .str("pwd", r->pwd)
                            .num("mode", r->mode)
                            .str("dir", r->dir)
                            .num("interval", r->upload_interval)
                            .text());
}

int CCommandProtocol::SendAlarm(const void* data, int size) {
  const auto* r = recordOf<tag_STRU_ALARM_PARAMS>(data, size);
  if (r == nullptr) return -1;
  auto q = p2pQuery("set_alarm.cgi?");
  // schedule_enable is derived, not taken from the record: motion_armed 1 with input_armed 0 gives
  // 1, and both at 0 give 0. Note also that the key preset is fed from presetsit.
  q.num("enable_alarm_audio", r->enable_alarm_audio)
      .num("motion_armed", r->motion_armed)
      .num("motion_sensitivity", r->motion_sensitivity)
      .num("input_armed", r->input_armed)
      .num("ioin_level", r->ioin_level)
      .num("preset", r->presetsit)
      .num("iolinkage", r->iolinkage)
      .num("ioout_level", r->ioout_level)
      .num("mail", r->mail)
      .num("record", r->record)
      .num("upload_interval", r->upload_interval)
      .num("schedule_enable", r->input_armed > 0 || r->motion_armed > 0 ? 1 : 0);
  // Every time slot of every day armed; the record's own schedule is not sent.
  for (int i = 0; i < kScheduleWords; ++i) {
    // -1 has all 32 bits set. The keys run from schedule_sun_0 to schedule_sat_2, three a day;
    // each temporary string lives until the end of the statement, so its c_str() is valid during
    // the call.
    q.num((std::string("schedule_") + CCgiPacket::ScheduleSuffix(i)).c_str(), -1);
  }
  return cgi_get_common(q.text());
}

// data holds two 32-bit ints, first the page index and then the page size, eight bytes in all.
// They are copied out with memcpy, so the caller's buffer needs no particular alignment.
int CCommandProtocol::SendRecordFilePage(const void* data, int size) {
  if (data == nullptr || size != 8) return 0;
  int32_t page[2];
  memcpy(page, data, sizeof page);
  return cgi_get_common(
      p2pQuery("get_record_file.cgi?").num("PageIndex", page[0]).num("PageSize", page[1]).text());
}

int CCommandProtocol::SendRecordSchedule(const void* data, int size) {
  const auto* r = recordOf<tag_STRU_SD_RECORD_PARAM>(data, size);
  if (r == nullptr) return -1;
  auto q = p2pQuery("set_recordsch.cgi?");
  // record_size is sent as 0 whatever the record holds.
  q.num("record_cover", r->record_cover_enable)
      .num("record_timer", r->record_timer)
      .num("record_size", 0)
      .num("time_schedule_enable", r->record_time_enable)
      .num("enable_record_audio", r->enable_record_audio);
  // Unlike in SendAlarm, the schedule words of the record itself are sent, in the order
  // ScheduleSuffix names them.
  for (int i = 0; i < kScheduleWords; ++i) {
    q.num((std::string("schedule_") + CCgiPacket::ScheduleSuffix(i)).c_str(),
          r->record_schedule[i]);
  }
  orvella::log("MSG_TYPE_SET_RECORD_SCH====99999");
  return cgi_get_common(q.text());
}

// Many neighbouring parameters are ints, and their order differs from that of the query, so
// swapped arguments would compile without complaint. The record is filled by name for that reason;
// check both lists when adding a field.
int CCommandProtocol::SetWifi(int enable, const char* ssid, int channel, int mode, int authtype,
                              int encrypt, int keyformat, int defkey, const char* key1,
                              const char* key2, const char* key3, const char* key4, int key1_bits,
                              int key2_bits, int key3_bits, int key4_bits, const char* wpa_psk) {
  auto r = zeroedRecord<tag_STRU_WIFI_PARAMS>();
  r->enable = enable;
  copyField(r->ssid, ssid);
  r->channel = channel;
  r->mode = mode;
  r->authtype = authtype;
  r->encrypt = encrypt;
  r->keyformat = keyformat;
  r->defkey = defkey;
  copyField(r->key1, key1);
  copyField(r->key2, key2);
  copyField(r->key3, key3);
  copyField(r->key4, key4);
  r->key1_bits = key1_bits;
  r->key2_bits = key2_bits;
  r->key3_bits = key3_bits;
  r->key4_bits = key4_bits;
  copyField(r->wpa_psk, wpa_psk);
  // The size passed must be that of the record SendWifi expects, or recordOf rejects it and the
  // result is -1.
  return SetSystemParams(MSG_TYPE_SET_WIFI, r.get(), sizeof *r);
}

// Names and passwords alternate in the parameters. Null stands for an empty entry, and texts too
// long for their field are cut by copyField before they are sent.
int CCommandProtocol::SetUserPwd(const char* user1, const char* pwd1, const char* user2,
                                 const char* pwd2, const char* user3, const char* pwd3) {
  auto r = zeroedRecord<tag_STRU_USER_INFO>();
  copyField(r->user1, user1);
  copyField(r->pwd1, pwd1);
  copyField(r->user2, user2);
  copyField(r->pwd2, pwd2);
  copyField(r->user3, user3);
  copyField(r->pwd3, pwd3);
  return SetSystemParams(MSG_TYPE_SET_USER, r.get(), sizeof *r);
}

// With now = 0 SendDatetime leaves the key out altogether, so this call can change zone and time
// server alone.
int CCommandProtocol::SetDateTime(int now, int tz, int ntp_enable, const char* ntp_svr) {
  auto r = zeroedRecord<tag_STRU_DATETIME_PARAMS>();
  r->now = now;
  r->tz = tz;
  r->ntp_enable = ntp_enable;
  copyField(r->ntp_svr, ntp_svr);
  return SetSystemParams(MSG_TYPE_SET_DATETIME, r.get(), sizeof *r);
}

// The interval comes before the mode in the parameters; both are ints, so the compiler will not
// notice a swap.
int CCommandProtocol::SetFtp(const char* svr, const char* user, const char* pwd, const char* dir,
                             int port, int upload_interval, int mode) {
  auto r = zeroedRecord<tag_STRU_FTP_PARAMS>();
  copyField(r->svr, svr);
  copyField(r->user, user);
  copyField(r->pwd, pwd);
  copyField(r->dir, dir);
  r->port = port;
  r->upload_interval = upload_interval;
  r->mode = mode;
  return SetSystemParams(MSG_TYPE_SET_FTP, r.get(), sizeof *r);
}

int CCommandProtocol::SetMail(const char* sender, const char* svr, int port, int ssl,
                              int /*authentication: the camera takes no such key*/,
                              const char* user, const char* pwd, const char* receiver1,
                              const char* receiver2, const char* receiver3, const char* receiver4) {
  auto r = zeroedRecord<tag_STRU_MAIL_PARAMS>();
  copyField(r->sender, sender);
  copyField(r->svr, svr);
  r->port = port;
  r->ssl = ssl;
  copyField(r->user, user);
  copyField(r->pwd, pwd);
  // Receivers that are not needed may be null, which copyField turns into empty texts.
  copyField(r->receiver1, receiver1);
  copyField(r->receiver2, receiver2);
  copyField(r->receiver3, receiver3);
  copyField(r->receiver4, receiver4);
  return SetSystemParams(MSG_TYPE_SET_MAIL, r.get(), sizeof *r);
}

// There is no parameter for the schedule: SendAlarm arms the whole week and works out
// schedule_enable from the two armed values.
int CCommandProtocol::SetAlarm(int motion_armed, int motion_sensitivity, int input_armed,
                               int ioin_level, int presetsit, int iolinkage, int ioout_level,
                               int mail, int upload_interval, int record, int enable_alarm_audio) {
  auto r = zeroedRecord<tag_STRU_ALARM_PARAMS>();
  r->motion_armed = motion_armed;
  r->motion_sensitivity = motion_sensitivity;
  r->input_armed = input_armed;
  r->ioin_level = ioin_level;
  r->presetsit = presetsit;
  r->iolinkage = iolinkage;
  r->ioout_level = ioout_level;
  r->mail = mail;
  r->upload_interval = upload_interval;
  r->record = record;
  r->enable_alarm_audio = enable_alarm_audio;
  return SetSystemParams(MSG_TYPE_SET_ALARM, r.get(), sizeof *r);
}

int CCommandProtocol::SetSDCardScheduleParams(int record_cover_enable, int record_timer,
                                              int record_time_enable, int enable_record_audio,
                                              const int (&schedule)[kScheduleWords]) {
  auto r = zeroedRecord<tag_STRU_SD_RECORD_PARAM>();
  r->record_cover_enable = record_cover_enable;
  r->record_timer = record_timer;
  r->record_time_enable = record_time_enable;
  r->enable_record_audio = enable_record_audio;
  // The reference parameter fixes the caller's array at kScheduleWords ints; the record's array
  // must not be larger, or this copy would read past the caller's.
  memcpy(r->record_schedule, schedule, sizeof r->record_schedule);
  orvella::log("CPPPPChannel::SetSDCardScheduleParams====timelength=%d", record_timer);
  return SetSystemParams(MSG_TYPE_SET_RECORD_SCH, r.get(), sizeof *r);
}

// Returns 1 when a whole frame was consumed and reading can go on, 0 when read failed or the
// stream is out of step. read returns 0 for success and must deliver exactly the asked count.
int CCommandProtocol::ReceiveOneReply(const ReadExactly& read) {
  uint8_t bytes[CMD_HEAD::kSize];
  if (read(bytes, sizeof bytes) != 0) return 0;
  const CMD_HEAD head = CMD_HEAD::Load(bytes);
  // Without the mark there is no telling where the next frame starts, and no search for it is
  // made.
  if (head.magic != CMD_HEAD::kMagic) return 0;
  if (head.len == 0) return 1;
  std::vector<uint8_t> body(head.len);
  // The body is read in full before its type is looked at, so even a reply nobody handles leaves
  // the stream at the next head.
  if (read(body.data(), head.len) != 0) return 0;
  ProcessCommand(head.msgtype, body.data(), head.len);
  return 1;
}

void CCommandProtocol::ProcessCommand(int type, const uint8_t* body, int length) {
  if (body == nullptr || length <= 0) return;
  if (type == CGI_IESET_SNAPSHOT) {
    orvella::log("ProcessSnapshot....");
    // Handed on as raw bytes with a length, before any conversion to text. When called from
    // ReceiveOneReply, body lies in a vector that is gone afterwards, so a receiver must copy what
    // it wants to keep.
    m_SnapshotSlot.Call([&](PPPPObjectProtocol& r) { r.SnapshotNotify(m_szDID, body, length); });
    return;
  }
  // Reply texts are searched as C texts; the body is not terminated on the wire.
  const std::string text(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
  const char* t = text.c_str();
  switch (type) {
    case CGI_IEGET_PARAM:
      ProcessAllParams(t);
      break;
    case CGI_IEGET_CAM_PARAMS_REPLY:
      ProcessCameraParams(t);
      break;
    case CGI_IEGET_RECORD: {
      auto r = zeroedRecord<tag_STRU_SD_RECORD_PARAM>();
      // The return value is not used: the receiver is called in any case, with zeroes where the
      // text lacked a key.
      m_CgiPacket.UnpacketSdCardRecordParam(t, *r);
      m_SDScheduleSlot.Call([&](PPPPObjectProtocol& p) { p.SDCardProtocolResult(*r); });
      break;
    }
    case CGI_IEGET_RECORD_FILE:
      ProcessRecordFileList(t);
      break;
    case CGI_IESET_RESULT: {
      // A reply without the key gives -1, which is passed on like any other result. The receiver
      // gets only the number, not which request it answers.
      const int result = m_CgiPacket.UnpacketSetResult(t);
      orvella::log("CGI_IESET_WIFI: %s", t);
      // Under the slot's lock, so a screen that stops listening is never called once it is gone.
      m_ResultSlot.Call([&](PPPPObjectProtocol& p) { p.setResult(result); });
      break;
    }
    case CGI_IEGET_WIFI_SCAN:
      ProcessWifiScan(t);
      break;
    case CGI_CHECK_USER:
      ProcessCheckUser(t);
      break;
    default:  // status, log, PTZ and unknown replies have no receiver
      break;
  }
}

// One reply text can hold several groups of settings. Each is unpacked into its own zeroed record
// and reported only if its unpacker returns nonzero, so a group that is missing does not hold back
// the others.
void CCommandProtocol::ProcessAllParams(const char* t) {
  auto wifi = zeroedRecord<tag_STRU_WIFI_PARAMS>();
  if (m_CgiPacket.UnpacketWifiParams(t, *wifi)) {
    orvella::log("ProcessWifiParam.....");
    m_WifiSlot.Call([&](PPPPObjectProtocol& p) { p.WifiProtocolResult(*wifi); });
  }
  auto users = zeroedRecord<tag_STRU_USER_INFO>();
  if (m_CgiPacket.UnpacketUserinfo(t, *users)) {
    // Adds the identity of this object to the record for the receiver. The copy takes the full
    // size of the destination, so m_szDID must be at least that large.
    memcpy(users->DID, m_szDID, sizeof users->DID);
    m_UserSlot.Call([&](PPPPObjectProtocol& p) { p.UserProtocolResult(*users); });
  }
  auto ftp = zeroedRecord<tag_STRU_FTP_PARAMS>();
  if (m_CgiPacket.UnpacketFtpParam(t, *ftp)) {
    m_FtpSlot.Call([&](PPPPObjectProtocol& p) { p.FtpProtocolResult(*ftp); });
  }
  auto mail = zeroedRecord<tag_STRU_MAIL_PARAMS>();
  if (m_CgiPacket.UnpacketMailParam(t, *mail)) {
    m_MailSlot.Call([&](PPPPObjectProtocol& p) { p.MailProtocolResult(*mail); });
  }
  auto datetime = zeroedRecord<tag_STRU_DATETIME_PARAMS>();
  if (m_CgiPacket.UnpacketDatetimeParam(t, *datetime)) {
    m_DateTimeSlot.Call([&](PPPPObjectProtocol& p) { p.DateTimeProtocolResult(*datetime); });
  }
  auto alarm = zeroedRecord<tag_STRU_ALARM_PARAMS>();
  if (m_CgiPacket.UppacketAlarmParams(t, *alarm)) {
    orvella::log("ProcessAlarmParams...111111");
    m_AlarmSlot.Call([&](PPPPObjectProtocol& p) { p.AlarmProtocolResult(*alarm); });
  }
}

void CCommandProtocol::ProcessCameraParams(const char* t) {
  // A reply without result= counts as good; with result=0 it is read on, and any other value drops
  // it without a call.
  if (strstr(t, "result=") != nullptr) {
    int result = 0;
    CCgiPacket::SscanfInt(t, "result=", result);
    if (result != 0) return;
  }
  // The order is a contract with the receiver, which gets bare ints: index 0 is the resolution and
  // index 8 the frame rate. New keys belong at the end, with both counts of 9 raised. A key
  // missing from the text leaves its 0.
  static const char* const kKeys[9] = {
      "resolution=", "vbright=", "vcontrast=", "vhue=",         "vsaturation=",
      "OSDEnable=",  "mode=",    "flip=",      "enc_framerate="};
  int params[9] = {};
  for (int i = 0; i < 9; ++i) CCgiPacket::SscanfInt(t, kKeys[i], params[i]);
  // Reports the request's type, CGI_IEGET_CAM_PARAMS, not the reply type that led here.
  m_ParamSlot.Call([&](PPPPObjectProtocol& p) { p.ParamNotify(CGI_IEGET_CAM_PARAMS, params); });
}

void CCommandProtocol::ProcessRecordFileList(const char* t) {
  orvella::log("CGI_IEGET_RECORD_FILE: %s", t);
  auto list = zeroedRecord<tag_STRU_RECORD_FILE_LIST>();
  if (!m_CgiPacket.UnpacketSdCardRecordFileList(t, *list)) return;
  // Held over the whole loop, so another thread that takes this lock has to wait until the list is
  // delivered. The mutex is recursive, so a callback on this thread may take it again; the
  // receiver is therefore fetched anew for each file.
  std::lock_guard<std::recursive_mutex> guard(m_SDCardSearchSlot.Lock());
  for (int i = 0; i < list->count; ++i) {
    // Lets a search be ended partway. The remaining files are skipped, and then no call with the
    // end flag is made for them.
    if (m_bSDCardOver == 1) {
      orvella::log("======");
      break;
    }
    if (SDCardRecordFileSearchProtocol* r = m_SDCardSearchSlot.Get()) {
      const auto& file = list->recordfile[i];
      // The third argument marks the last entry: for three files it is false, false, true. An
      // empty list makes no call, so the receiver gets no end mark.
      r->SDCardRecordFileSearchResult(file.name, file.size, i == list->count - 1, list->PageCount);
    }
  }
}

void CCommandProtocol::ProcessWifiScan(const char* t) {
  auto list = zeroedRecord<tag_STRU_WIFI_SEARCH_RESULT_LIST>();
  if (!m_CgiPacket.UnpacketWifiSearchResult(t, *list)) return;
  std::lock_guard<std::recursive_mutex> guard(m_WifiSlot.Lock());
  for (int i = 0; i < list->count; ++i) {
    // Works on a copy, to which the end mark is added: three networks get bEnd 0, 0 and 1.
    // Settings and scan results go through the same slot.
    tag_STRU_WIFI_SEARCH_RESULT ap = list->wifi[i];
    ap.bEnd = i == list->count - 1 ? 1 : 0;
    if (PPPPObjectProtocol* r = m_WifiSlot.Get()) r->WifiScanProtocolResult(ap);
  }
}

void CCommandProtocol::ProcessCheckUser(const char* t) {
  // A text without the key is ignored, neither taken as success nor reported as a failure.
  if (strstr(t, "result=") == nullptr) return;
  int result = 0;
  CCgiPacket::SscanfInt(t, "result=", result);
  orvella::log("check_user..result=%d", result);
  // Only a rejected account is reported; result 0 stays silent.
  if (result != 0) MsgNotify(MSG_NOTIFY_TYPE_PPPP_STATUS, PPPP_STATUS_INVALID_USER_PWD);
}

// Both the general status receiver and the play view get each message, in this order. An object
// registered in both slots is called twice.
void CCommandProtocol::MsgNotify(int type, int value) {
  m_StatusSlot.Call([&](PPPPObjectProtocol& r) { r.PPPPStatus(m_szDID, type, value); });
  m_PlayViewStatusSlot.Call([&](PPPPObjectProtocol& r) { r.PPPPStatus(m_szDID, type, value); });
}

// Also registers the receiver for snapshots, so replacing the status receiver redirects the images
// as well.
void CCommandProtocol::SetStatusDelegate(PPPPObjectProtocol* receiver) {
  m_StatusSlot.Set(receiver);
  m_SnapshotSlot.Set(receiver);
}

// One object takes status, camera parameters and images for the play view; the three slots are set
// one after another, so a reply arriving in between may still reach the former receiver of a later
// slot.
void CCommandProtocol::SetPlayViewDelegate(PPPPObjectProtocol* receiver) {
  m_PlayViewStatusSlot.Set(receiver);
  m_ParamSlot.Set(receiver);
  m_ImageSlot.Set(receiver);
}

void CCommandProtocol::SetPlaybackDelegate(PPPPObjectProtocol* r) { m_PlaybackSlot.Set(r); }
void CCommandProtocol::SetWifiParamDelegate(PPPPObjectProtocol* r) { m_WifiSlot.Set(r); }
void CCommandProtocol::SetUserPwdParamDelegate(PPPPObjectProtocol* r) { m_UserSlot.Set(r); }
void CCommandProtocol::SetDateTimeDelegate(PPPPObjectProtocol* r) { m_DateTimeSlot.Set(r); }
void CCommandProtocol::SetAlarmDelegate(PPPPObjectProtocol* r) { m_AlarmSlot.Set(r); }
void CCommandProtocol::SetSDCardSearchDelegate(SDCardRecordFileSearchProtocol* r) {
  m_SDCardSearchSlot.Set(r);
}
void CCommandProtocol::SetFTPDelegate(PPPPObjectProtocol* r) { m_FtpSlot.Set(r); }
void CCommandProtocol::SetMailDelegate(PPPPObjectProtocol* r) { m_MailSlot.Set(r); }
void CCommandProtocol::SetSDcardScheduleDelegate(PPPPObjectProtocol* r) { m_SDScheduleSlot.Set(r); }
void CCommandProtocol::SetResultDelegate(PPPPObjectProtocol* r) { m_ResultSlot.Set(r); }
// Only the value 1 stops the delivery in ProcessRecordFileList. That function does not clear it,
// so another value must be set before the next search, or its files are skipped.
void CCommandProtocol::SetSDCardOver(int over) { m_bSDCardOver = over; }
