#pragma once

#include "platform/ui/ViewController.h"

class PicPathManagement;
class RecPathManagement;
class NotifyEventProtocol;

// The full-screen live view as the application delegate drives it: the indexes and tab screens it
// is handed when it takes the window, and StopPlay, which closes it.
class PlayViewController : public orvella::ViewController {
 public:
  using ViewController::ViewController;

  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setPicNotifyDelegate(NotifyEventProtocol* receiver) { m_picNotifyDelegate = receiver; }
  void setRecNotifyDelegate(NotifyEventProtocol* receiver) { m_recNotifyDelegate = receiver; }

  // Stops the stream and returns to the tabs; bForce 1 closes without the disconnect toast.
  virtual void StopPlay(int bForce) = 0;

 protected:
  PicPathManagement* m_pPicPathMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  NotifyEventProtocol* m_picNotifyDelegate = nullptr;
  NotifyEventProtocol* m_recNotifyDelegate = nullptr;
};
