#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CCgiPacket.h"
#include "core/CPictureWorker.h"
#include "core/CgiQuery.h"
#include "core/NetworkUtilesProtocol.h"
#include "core/PPPPObjectProtocol.h"
#include "platform/foundation/UrlConnection.h"

// How the next reply is to be read (the value of paramType).
enum HTTP_PARAM_TYPE {
  HTTP_PARAM_NONE = -1,
  HTTP_PARAM_CHECK_USER = 0,
  HTTP_PARAM_SNAPSHOT = 1,
  HTTP_PARAM_WIFI = 2,
  HTTP_PARAM_USER = 3,
  HTTP_PARAM_DATETIME = 4,
  HTTP_PARAM_ALARM = 5,
  HTTP_PARAM_FTP = 6,
  HTTP_PARAM_MAIL = 7,
  HTTP_PARAM_WIFI_SCAN = 8,
  HTTP_PARAM_CAMERA = 9,
  HTTP_PARAM_SDCARD = 10,
};

// The CGI client of cameras reached by address: one HTTP GET per request, the camera's user and
// password in the query, replies parsed into the parameter records and handed to the receivers.
// Requests and callbacks both happen on the main thread; a snapshot's picture is decoded on a
// thread of its own and delivered on the main thread afterwards.
//
// Each get-request keeps its own reply type and camera, so the camera list's snapshots of all its
// cameras, asked for in one go, each reach their camera; paramType follows the latest get-request.
// A set-request's reply is read with paramType, unless a get-request is still awaited (its reply
// belongs to that request).
class NetWorkUtiles : public orvella::UrlConnectionDelegate {
 public:
  static constexpr double kTimeoutSeconds = 5.0;

  NetWorkUtiles();
  ~NetWorkUtiles() override;
  NetWorkUtiles(const NetWorkUtiles&) = delete;
  NetWorkUtiles& operator=(const NetWorkUtiles&) = delete;

  void downloadSnapshot(const std::string& ip, const std::string& port, const std::string& user,
                        const std::string& pwd, int paramType);
  void getCameraParam(const std::string& ip, const std::string& port, const std::string& user,
                      const std::string& pwd, int paramType);
  void getCameraDefaultParams(const std::string& ip, const std::string& port,
                              const std::string& user, const std::string& pwd, int paramType);
  void getSdcardParam(const std::string& ip, const std::string& port, const std::string& user,
                      const std::string& pwd, int paramType);

  void setDateTime(const std::string& ip, const std::string& port, int zone, int ntpEnable,
                   const std::string& ntpServer, int now, const std::string& user,
                   const std::string& pwd);
  void setUserpwd(const std::string& ip, const std::string& port, const std::string& user1,
                  const std::string& pwd1, const std::string& user2, const std::string& pwd2,
                  const std::string& user3, const std::string& pwd3, const std::string& user,
                  const std::string& pwd);
  void setAlarm(const std::string& ip, const std::string& port, const std::string& user,
                const std::string& pwd, int motionArm, int motionSensitivity, int inputArmed,
                int ioinLevel, int preset, int iolinkage, int iooutLevel, int mail,
                int uploadInterval, int record);
  void setWifi(const std::string& ip, const std::string& port, const std::string& user,
               const std::string& pwd, int enable, const std::string& ssid, int channel, int mode,
               int authtype, int encrypt, int keyformat, int defkey, const std::string& key1,
               const std::string& key2, const std::string& key3, const std::string& key4,
               int key1_bits, int key2_bits, int key3_bits, int key4_bits,
               const std::string& wpa_psk);
  void setFtp(const std::string& ip, const std::string& port, const std::string& user,
              const std::string& pwd, const std::string& ftpSvr, const std::string& strUser,
              const std::string& strPwd, int sPort, int uploadInterval);
  void setMail(const std::string& ip, const std::string& port, const std::string& user,
               const std::string& pwd, const std::string& sender, const std::string& smtp_svr,
               int smtp_port, int ssl, int auth, const std::string& strUser,
               const std::string& strPwd, const std::string& recv1, const std::string& recv2,
               const std::string& recv3, const std::string& recv4);
  // Restarts the camera. The receiver set with setResultProtocol learns the camera's result code
  // ("result=", -1 without one or without an answer).
  void setRoot(const std::string& ip, const std::string& port, const std::string& cgi,
               const std::string& user, const std::string& pwd);
  void PTZControl(const std::string& ip, const std::string& port, const std::string& user,
                  const std::string& pwd, int command, int step);
  void CameraControl(const std::string& ip, const std::string& port, const std::string& user,
                     const std::string& pwd, int command, int value);

  // Sends a request whose reply is read with paramType (set-requests).
  void sendCommonURL(const std::string& url);

  const std::string& strIP() const { return m_strIP; }
  const std::string& strPort() const { return m_strPort; }
  const std::string& str_User() const { return m_strUser; }
  const std::string& str_Pwd() const { return m_strPwd; }
  int paramType() const { return m_paramType; }
  void setParamType(int type) { m_paramType = type; }
  int wifiscanType() const { return m_wifiscanType; }
  void setWifiscanType(int type) { m_wifiscanType = type; }
  std::mutex& mLock() { return m_mLock; }

  void setNetworkProtocol(NetworkUtilesProtocol* r) { networkProtocol = r; }
  void setUserProtocol(PPPPObjectProtocol* r) { userProtocol = r; }
  void setWifiProtocol(PPPPObjectProtocol* r) { wifiProtocol = r; }
  void setAlarmProtocol(PPPPObjectProtocol* r) { alarmProtocol = r; }
  void setDateProtocol(PPPPObjectProtocol* r) { dateProtocol = r; }
  void setFtpProtocol(PPPPObjectProtocol* r) { ftpProtocol = r; }
  void setMailProtocol(PPPPObjectProtocol* r) { mailProtocol = r; }
  void setImageNotifyProtocol(PPPPObjectProtocol* r) { imageNotifyProtocol = r; }
  void setSdcardProtocol(PPPPObjectProtocol* r) { sdcardProtocol = r; }
  void setResultProtocol(PPPPObjectProtocol* r) { resultProtocol = r; }

  // The URL connection's events (main thread).
  void didReceiveData(orvella::UrlConnection& c, const uint8_t* data, size_t length) override;
  void didFinishLoading(orvella::UrlConnection& c) override;
  void didFailWithError(orvella::UrlConnection& c, const std::string& error) override;

 private:
  struct Camera {
    std::string ip, port, user, pwd;
  };
  struct Request {
    std::unique_ptr<orvella::UrlConnection> connection;
    std::string body;
    bool isGet = false;
    int type = HTTP_PARAM_NONE;
    bool reportsResult = false;  // the restart: its answer goes to resultProtocol
    uint64_t serial = 0;
    Camera camera;
  };

  void sendGet(const char* cgi, const Camera& camera, int paramType);
  void sendSet(const CgiQuery& query, bool reportsResult = false);
  void send(const std::string& url, std::unique_ptr<Request> request);
  void sendWifiScan(const Camera& camera);
  std::unique_ptr<Request> take(orvella::UrlConnection& connection);
  bool awaitingGet() const;
  // Reads one reply of the given type for that camera; returns the paramType to keep.
  int HandleReply(int type, const Camera& camera, const std::string& body);
  void HandleWifiScan(const Camera& camera, const char* text);
  // Parses a zeroed record; on success hands it by value to the receiver, when one is set.
  template <class Record>
  void ParseAndDeliver(const char* text, int (CCgiPacket::*parse)(const char*, Record&),
                       PPPPObjectProtocol* receiver, void (PPPPObjectProtocol::*result)(Record));

  orvella::UrlConnection* mConn = nullptr;  // the latest request's connection (owned below)
  std::string m_strIP;
  std::string m_strPort;
  std::string m_strUser;
  std::string m_strPwd;
  NetworkUtilesProtocol* networkProtocol = nullptr;
  PPPPObjectProtocol* userProtocol = nullptr;
  PPPPObjectProtocol* wifiProtocol = nullptr;
  PPPPObjectProtocol* alarmProtocol = nullptr;
  PPPPObjectProtocol* dateProtocol = nullptr;
  PPPPObjectProtocol* ftpProtocol = nullptr;
  PPPPObjectProtocol* mailProtocol = nullptr;
  PPPPObjectProtocol* imageNotifyProtocol = nullptr;
  PPPPObjectProtocol* sdcardProtocol = nullptr;
  PPPPObjectProtocol* resultProtocol = nullptr;
  int m_paramType = HTTP_PARAM_CHECK_USER;
  int m_wifiscanType = 0;
  std::mutex m_mLock;
  CCgiPacket m_CgiPacket;
  int wifiscanCount = 0;

  std::vector<std::unique_ptr<Request>> m_requests;  // every connection still running
  uint64_t m_latestGet = 0;
  uint64_t m_nextSerial = 1;
  CPictureWorker m_pictureWorker;  // last: its deliveries use the fields above
};
