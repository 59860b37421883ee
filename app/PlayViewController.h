#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

class PicPathManagement;
class RecPathManagement;
class NotifyEventProtocol;
class CPPPPChannelManagement;
class NetWorkUtiles;
class PlayViewResultProtocol;

// The full-screen live view as its openers drive it: the camera and collaborators it is handed
// before it takes the window, and StopPlay, which closes it.
class PlayViewController : public orvella::ViewController {
 public:
  using ViewController::ViewController;

  void setM_pPPPPChannelMgt(CPPPPChannelManagement* manager) { m_pPPPPChannelMgt = manager; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setPicNotifyDelegate(NotifyEventProtocol* receiver) { m_picNotifyDelegate = receiver; }
  void setRecNotifyDelegate(NotifyEventProtocol* receiver) { m_recNotifyDelegate = receiver; }
  void setIsP2P(bool isP2P) { m_isP2P = isP2P; }
  void setCameraName(const std::string& name) { cameraName = name; }
  void setStrDID(const std::string& did) { strDID = did; }
  void setM_nP2PMode(int mode) { m_nP2PMode = mode; }
  void setM_strUser(const std::string& user) { m_strUser = user; }
  void setM_strPwd(const std::string& pwd) { m_strPwd = pwd; }
  void setM_strIp(const std::string& ip) { m_strIp = ip; }
  void setM_strPort(const std::string& port) { m_strPort = port; }
  void setPlayViewResultDelegate(PlayViewResultProtocol* receiver) {
    playViewResultDelegate = receiver;
  }
  void setNetUtiles(NetWorkUtiles* client) { netUtiles = client; }

  // Stops the stream and returns to the tabs; bForce 1 closes without the disconnect toast.
  virtual void StopPlay(int bForce) = 0;

  const std::string& strCameraName() const { return cameraName; }
  const std::string& strCameraDID() const { return strDID; }

 protected:
  CPPPPChannelManagement* m_pPPPPChannelMgt = nullptr;
  PicPathManagement* m_pPicPathMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  NotifyEventProtocol* m_picNotifyDelegate = nullptr;
  NotifyEventProtocol* m_recNotifyDelegate = nullptr;
  bool m_isP2P = true;
  std::string cameraName;
  std::string strDID;
  int m_nP2PMode = 1;
  std::string m_strUser;
  std::string m_strPwd;
  std::string m_strIp;
  std::string m_strPort;
  PlayViewResultProtocol* playViewResultDelegate = nullptr;
  NetWorkUtiles* netUtiles = nullptr;
};

// Makes the live view on the layout given. Until the live view's stream and controls exist this
// is a stand-in that shows an empty screen, logs that it opened, and closes at once on StopPlay,
// handing its (absent) picture back.
std::shared_ptr<PlayViewController> makePlayViewController(const std::string& layoutName);
