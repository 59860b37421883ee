#pragma once

#include "browser/NotifyEventProtocol.h"
#include "platform/ui/ViewController.h"

class CameraListMgt;
class RecPathManagement;
class CPPPPChannelManagement;

// The recording tab: for now its tab item and the collaborators the application hands it.
class RecordViewController : public orvella::ViewController, public NotifyEventProtocol {
 public:
  RecordViewController();

  void setM_pCameraListMgt(CameraListMgt* store) { m_pCameraListMgt = store; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setM_pPPPPChannelMgt(CPPPPChannelManagement* manager) { m_pPPPPChannelMgt = manager; }
  void setIsP2P(bool isP2P) { m_isP2P = isP2P; }
  CameraListMgt* cameraListMgt() const { return m_pCameraListMgt; }
  bool isP2P() const { return m_isP2P; }

 private:
  CameraListMgt* m_pCameraListMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  CPPPPChannelManagement* m_pPPPPChannelMgt = nullptr;
  bool m_isP2P = true;
};
