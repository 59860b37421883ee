#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "browser/PlayerChrome.h"
#include "core/PPPPObjectProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

class CPPPPChannelManagement;

// Plays one recording of a P2P camera's SD card full screen in landscape over the camera session:
// its pictures, sound and the camera's local time, the file name in the bottom bar. A watchdog
// closes it once pictures have stopped for a whole 10 s period, which is how a recording ends.
class RemotePlaybackViewController : public orvella::ViewController,
                                     public orvella::NavigationBarDelegate,
                                     public PPPPObjectProtocol {
 public:
  static constexpr double kWatchdogSeconds = 10.0;

  RemotePlaybackViewController();
  ~RemotePlaybackViewController() override;

  void setM_strName(const std::string& name) { m_strName = name; }
  void setM_strFileName(const std::string& name) { m_strFileName = name; }
  void setM_pPPPPMgnt(CPPPPChannelManagement* manager) { m_pPPPPMgnt = manager; }
  void setStrDID(const std::string& did) { strDID = did; }
  void setMFileSize(int size) { mFileSize = size; }
  const PlayerChrome& chrome() const { return m_chrome; }
  orvella::Label* fileLabel() const { return m_fileLabel.get(); }
  bool isStopped() const { return m_bStopped; }

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::ImageView> imageView;
  std::shared_ptr<orvella::ActivityIndicator> progressView;
  std::shared_ptr<orvella::Label> LblProgress;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  unsigned supportedOrientations() const override;

  // Stops the camera's playback and sound and hands the window back; once per screen.
  void StopPlayback();
  bool shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) override;

  void DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS datetime) override;
  void YUVNotify(const uint8_t* yuv, int length, int width, int height, unsigned timestamp,
                 const char* did) override;
  void ImageNotify(orvella::ImagePtr image, unsigned timestamp, const char* did) override;

 private:
  void pictureStep();
  void hideView();
  void checkPlayOver();
  void popToHome(const orvella::Notification& notification);

  std::string strDID;
  std::string m_strFileName;
  std::string m_strName;
  CPPPPChannelManagement* m_pPPPPMgnt = nullptr;
  int mFileSize = 0;
  PlayerChrome m_chrome;
  std::shared_ptr<orvella::Label> m_fileLabel;
  std::mutex m_playbackstoplock;
  bool m_bStopped = false;
  std::atomic<int> TimeZone{0};
  orvella::TimerPtr mTimer;
  std::atomic<bool> isFirstFrame{true};
  std::atomic<bool> isPlayOver{false};
};
