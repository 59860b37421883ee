/*
 * Lets tests exercise the command protocol without a network. Requests that a channel queues are
 * read back from its ring and unpacked into text, while replies handed to ProcessCommand come out
 * as callbacks that a receiver writes down as lines. Connect has to come before requests, since an
 * unconnected channel refuses them; replies do not need it. The receiver has no lock of its own,
 * so its fields are to be read once the callbacks have returned.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/CCommandProtocol.h"

// The command side as the camera session uses it, with what it would send read back from the
// command ring.
class CapturingChannel : public CCommandProtocol {
 public:
  using CCommandProtocol::CCommandProtocol;

  // Can be called again after Disconnect, which the request tests do to show that the ring starts
  // out empty.
  void Connect() {
    m_CmdBuf.Create(kCommandRingSize);
    m_bConnected = 1;
  }
  void Disconnect() {
    m_bConnected = 0;
    m_CmdBuf.Reset();  // what a lost connection does to requests not yet sent
  }
  CCircleBuf& Ring() { return m_CmdBuf; }

  // Every queued request as its text, checking each record's framing on the way.
  std::vector<std::string> TakeRequests(std::string* framingError = nullptr) {
    std::vector<std::string> texts;
    uint8_t q[CMD_QUEUE_HEAD::kSize];
    // A record is a 16-byte queue head, an 8-byte command head and the text. An empty ring returns
    // fewer bytes than a queue head, which ends the loop.
    while (m_CmdBuf.Read(q, sizeof q) == sizeof q) {
      const CMD_QUEUE_HEAD qh = CMD_QUEUE_HEAD::Load(q);
      std::string bytes(qh.len, '\0');
      // The length is tested before the body is read: with fewer than CMD_HEAD::kSize bytes there
      // would be no command head to load, and the subtraction below would wrap around. A snapshot
      // request for admin/pw has 63 characters of text, so qh.len is 71 and h.len 63.
      if (qh.head != CMD_QUEUE_HEAD::kMark || qh.len < CMD_HEAD::kSize ||
          m_CmdBuf.Read(bytes.data(), static_cast<int>(qh.len)) != static_cast<int>(qh.len)) {
        if (framingError) *framingError = "bad queue record";
        // After a bad record the start of the next one is unknown, so reading stops and the texts
        // found so far are returned. Without framingError the caller sees only that texts are
        // missing.
        break;
      }
      const CMD_HEAD h = CMD_HEAD::Load(reinterpret_cast<const uint8_t*>(bytes.data()));
      if (h.magic != 0x0A01 || h.msgtype != 0 || h.reserved != 0 ||
          h.len != qh.len - CMD_HEAD::kSize) {
        if (framingError) *framingError = "bad CMD_HEAD";
        break;
      }
      texts.push_back(bytes.substr(CMD_HEAD::kSize));
    }
    return texts;
  }
};

// Records every callback it receives as a line of text, plus the records themselves.
class RecordingReceiver : public PPPPObjectProtocol, public SDCardRecordFileSearchProtocol {
 public:
  std::vector<std::string> calls;
  std::vector<tag_STRU_WIFI_SEARCH_RESULT> aps;
  tag_STRU_WIFI_PARAMS wifi{};
  tag_STRU_USER_INFO users{};
  tag_STRU_FTP_PARAMS ftp{};
  tag_STRU_MAIL_PARAMS mail{};
  tag_STRU_DATETIME_PARAMS datetime{};
  tag_STRU_ALARM_PARAMS alarm{};
  tag_STRU_SD_RECORD_PARAM sd{};
  std::vector<int> params;
  std::string snapshot;

  void PPPPStatus(const char* did, int statusType, int status) override {
    // Tests compare these lines word for word and in order, so a change of format has to be made
    // in their expected lists too.
    calls.push_back("PPPPStatus " + std::string(did) + " " + std::to_string(statusType) + " " +
                    std::to_string(status));
  }
  void SnapshotNotify(const char* did, const uint8_t* jpeg, int length) override {
    calls.push_back("SnapshotNotify " + std::string(did));
    snapshot.assign(reinterpret_cast<const char*>(jpeg), length);
  }
  void ParamNotify(int type, const void* p) override {
    calls.push_back("ParamNotify " + std::to_string(type));
    const int* ints = static_cast<const int*>(p);
    // Copies nine ints whatever the type is, so p has to point to at least that many; the reply
    // tests use it with the camera parameters.
    params.assign(ints, ints + 9);
  }
  void setResult(int result) override { calls.push_back("setResult " + std::to_string(result)); }
  void WifiProtocolResult(tag_STRU_WIFI_PARAMS r) override {
    calls.push_back("WifiProtocolResult");
    wifi = r;
  }
  void WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT ap) override {
    // bEnd is written as 0 or 1, which lets a test see from the lines alone which entry closed the
    // scan.
    calls.push_back("WifiScanProtocolResult " + std::string(ap.ssid) + " " +
                    std::to_string(ap.bEnd));
    aps.push_back(ap);
  }
  void UserProtocolResult(tag_STRU_USER_INFO r) override {
    calls.push_back("UserProtocolResult");
    users = r;
  }
  void DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS r) override {
    calls.push_back("DateTimeProtocolResult");
    datetime = r;
  }
  void AlarmProtocolResult(tag_STRU_ALARM_PARAMS r) override {
    calls.push_back("AlarmProtocolResult");
    alarm = r;
  }
  void FtpProtocolResult(tag_STRU_FTP_PARAMS r) override {
    calls.push_back("FtpProtocolResult");
    ftp = r;
  }
  void MailProtocolResult(tag_STRU_MAIL_PARAMS r) override {
    calls.push_back("MailProtocolResult");
    mail = r;
  }
  void SDCardProtocolResult(tag_STRU_SD_RECORD_PARAM r) override {
    calls.push_back("SDCardProtocolResult");
    sd = r;
  }
  void SDCardRecordFileSearchResult(const char* name, int fileSize, bool bEnd,
                                    int PageCount) override {
    calls.push_back("SDCardRecordFileSearchResult " + std::string(name) + " " +
                    std::to_string(fileSize) + " " + std::to_string(bEnd) + " " +
                    std::to_string(PageCount));
  }
};

// Puts one receiver in every slot of a session.
inline void ReceiveEverything(CCommandProtocol& ch, RecordingReceiver& r) {
  // The same receiver sits in the status slot and the play view slot, so an event sent to both is
  // logged twice.
  ch.SetStatusDelegate(&r);
  ch.SetPlayViewDelegate(&r);
  ch.SetWifiParamDelegate(&r);
  ch.SetUserPwdParamDelegate(&r);
  ch.SetDateTimeDelegate(&r);
  ch.SetAlarmDelegate(&r);
  ch.SetSDCardSearchDelegate(&r);
  ch.SetFTPDelegate(&r);
  ch.SetMailDelegate(&r);
  ch.SetSDcardScheduleDelegate(&r);
  ch.SetResultDelegate(&r);
}
