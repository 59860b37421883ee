#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "browser/PlayerChrome.h"
#include "core/CLocalPlayback.h"
#include "core/PlaybackProtocol.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"

class RecPathManagement;

// Plays one local recording full screen in landscape: the picture, play and pause, elapsed and
// total time with a progress bar (it does not seek), and the camera's local time of the picture
// while the bars are hidden. It takes the whole window from the application delegate and hands it
// back when it stops: by Back, at the end of the recording, on a failure, or in the background.
class PlaybackViewController : public orvella::ViewController,
                               public orvella::NavigationBarDelegate,
                               public PlaybackProtocol {
 public:
  PlaybackViewController();
  ~PlaybackViewController() override;

  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setStrDID(const std::string& did) { strDID = did; }
  void setStrDate(const std::string& date) { strDate = date; }
  void setM_nSelectIndex(int index) { m_nSelectIndex = index; }
  bool isPaused() const { return m_bPlayPause; }
  bool isPlaying() const;
  const PlayerChrome& chrome() const { return m_chrome; }
  orvella::Button* playButton() const { return m_playButton.get(); }
  orvella::Label* startLabel() const { return m_startLabel.get(); }
  orvella::Label* endLabel() const { return m_endLabel.get(); }
  orvella::Slider* slider() const { return m_slider.get(); }

  // Outlets of the layout.
  std::shared_ptr<orvella::ImageView> imageView;
  std::shared_ptr<orvella::NavigationBar> navigationBar;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  unsigned supportedOrientations() const override;

  bool StartPlayback(const std::string& path);
  // Ends the player and, the first time, hands the window back (also when the application goes
  // to the background).
  virtual void StopPlayback();
  std::string GetRecordPath(const std::string& fileName) const;
  void btnPlayControl();
  bool shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) override;

  void PlaybackStop() override;
  void PlaybackTotalTime(int seconds) override;
  void PlaybackPos(int seconds) override;
  void PlaybackData(orvella::ImagePtr image, unsigned timestamp, int timeZone) override;
  void PlaybackData(const unsigned char* yuv, int length, int width, int height, unsigned timestamp,
                    int timeZone) override;

 private:
  void buildBottomBar();
  void OSDStep(unsigned timestamp);
  // The camera's local time of the picture shown, main thread.
  void updateTime(const FramePicture& picture);
  void updateTotalTime(int seconds);
  void updateCurrTime(int seconds);
  void showPlayPause();

  RecPathManagement* m_pRecPathMgt = nullptr;
  std::string strDID;
  std::string strDate;
  int m_nSelectIndex = 0;
  std::unique_ptr<CLocalPlayback> m_pLocalPlayback;
  PlayerChrome m_chrome;
  std::shared_ptr<orvella::Button> m_playButton;
  std::shared_ptr<orvella::Label> m_startLabel;
  std::shared_ptr<orvella::Label> m_endLabel;
  std::shared_ptr<orvella::Slider> m_slider;
  int m_nTotalTime = 0;
  bool m_bPlayPause = false;
  // Set while pictures carry the camera's time: the clock shows while the bars are hidden.
  std::atomic<bool> isP2P{true};
  std::mutex m_playbackstoplock;
  bool m_bStopped = false;
};
