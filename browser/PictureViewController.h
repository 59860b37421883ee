#pragma once

#include "browser/NotifyEventProtocol.h"
#include "platform/ui/ViewController.h"

class CameraListMgt;
class PicPathManagement;

// The snapshot tab: for now its tab item and the collaborators the application hands it.
class PictureViewController : public orvella::ViewController, public NotifyEventProtocol {
 public:
  PictureViewController();

  void setM_pCameraListMgt(CameraListMgt* store) { m_pCameraListMgt = store; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setIsP2P(bool isP2P) { m_isP2P = isP2P; }
  CameraListMgt* cameraListMgt() const { return m_pCameraListMgt; }
  bool isP2P() const { return m_isP2P; }

 private:
  CameraListMgt* m_pCameraListMgt = nullptr;
  PicPathManagement* m_pPicPathMgt = nullptr;
  bool m_isP2P = true;
};
