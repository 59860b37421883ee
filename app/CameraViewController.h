#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "core/PPPPChannelManagement.h"
#include "platform/ui/ViewController.h"

class CameraListMgt;
class PicPathManagement;
class RecPathManagement;
class NotifyEventProtocol;
class PictureViewController;
class RecordViewController;

// The camera list tab: so far its tab item, its collaborators and the owner's part of the camera
// sessions (starting every camera, stopping every camera). It owns the channel manager: destroying
// the list destroys the manager, and with it every session.
class CameraViewController : public orvella::ViewController {
 public:
  CameraViewController();
  ~CameraViewController() override;

  void setCameraListMgt(CameraListMgt* store) { m_pCameraListMgt = store; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setPicNotifyEventDelegate(NotifyEventProtocol* receiver) {
    PicNotifyEventDelegate = receiver;
  }
  void setRecordNotifyEventDelegate(NotifyEventProtocol* receiver) {
    RecordNotifyEventDelegate = receiver;
  }
  void setPPPPPChannelMgt(std::unique_ptr<CPPPPChannelManagement> manager);
  void setIsP2P(bool isP2P) { m_isP2P = isP2P; }
  void setPicViewController(std::shared_ptr<PictureViewController> screen) {
    picViewController = std::move(screen);
  }
  void setRecViewController(std::shared_ptr<RecordViewController> screen) {
    recViewController = std::move(screen);
  }
  CameraListMgt* cameraListMgt() const { return m_pCameraListMgt; }
  bool isP2P() const { return m_isP2P; }

  // P2P mode: starts every camera once the list is first shown.
  void viewDidLoad() override;

  // Starts every camera on a thread: after 1 s, per camera a stop, 100 ms, a start.
  void StartPPPPThread();
  // Stops every P2P camera on the caller's thread, 100 ms before each.
  void StopPPPP();

 private:
  void StartPPPP();
  void joinStarter();

  CameraListMgt* m_pCameraListMgt = nullptr;
  PicPathManagement* m_pPicPathMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  NotifyEventProtocol* PicNotifyEventDelegate = nullptr;
  NotifyEventProtocol* RecordNotifyEventDelegate = nullptr;
  std::unique_ptr<CPPPPChannelManagement> m_pPPPPChannelMgt;
  bool m_isP2P = true;
  std::shared_ptr<PictureViewController> picViewController;
  std::shared_ptr<RecordViewController> recViewController;
  std::thread m_starter;
  std::atomic<bool> m_stopStarting{false};
};
