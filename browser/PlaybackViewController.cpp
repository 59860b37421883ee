/*
 * Plays one recording by joining a CLocalPlayback to the picture and bars of m_chrome. viewDidLoad
 * builds the views and then starts the file chosen by index. The player calls back on its own
 * threads: times and the end of play are posted to the main thread, while pictures go to m_chrome,
 * which is given updateTime to keep the clock in step. Back, the end of the recording and a failed
 * start all lead to StopPlayback, which ends the player and hands the window back once.
 */
#include "browser/PlaybackViewController.h"

#include "browser/PlayerWindow.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "store/RecPathManagement.h"
#include "ui-common/Hop.h"

using orvella::Color;
using orvella::Rect;

namespace {

// Seconds that a finished recording stays on screen before StopPlayback closes it.
constexpr double kStopDelay = 1.0;
constexpr double kBottomBarHeight = 80;

std::shared_ptr<orvella::Label> timeLabel(const Rect& frame, orvella::TextAlignment alignment) {
  auto label = std::make_shared<orvella::Label>(frame);
  label->setText("00:00:00");
  label->setAlignment(alignment);
  label->setTextColor(Color::white());
  label->setBackgroundColor(Color::clear());
  return label;
}

}  // namespace

PlaybackViewController::PlaybackViewController() : ViewController("PlaybackViewController") {}

PlaybackViewController::~PlaybackViewController() {
  orvella::MainLoop::main().cancelAfter(this);
  // The delegate is cleared first, because the player's threads can still be running until the
  // player is destroyed.
  if (m_pLocalPlayback) m_pLocalPlayback->SetPlaybackDelegate(nullptr);
  m_pLocalPlayback.reset();
}

orvella::OutletTable PlaybackViewController::outlets() {
  return {orvella::outlet("imageView", imageView), orvella::outlet("navigationBar", navigationBar)};
}

unsigned PlaybackViewController::supportedOrientations() const { return orvella::kLandscapeRight; }

bool PlaybackViewController::isPlaying() const { return m_pLocalPlayback != nullptr; }

void PlaybackViewController::viewDidLoad() {
  m_chrome.build(
      *this, *navigationBar, *imageView, strDate, kBottomBarHeight, this,
      [this](bool hidden) {
        // While isP2P holds, the clock is the reverse of the bars: hiding them uncovers it and
        // showing them covers it.
        if (isP2P) m_chrome.TimeStampLabel()->setHidden(!hidden);
      },
      [this](const FramePicture& picture) { updateTime(picture); });
  imageView->setBackgroundColor(Color::black());
  // Needs the bottom view that build() makes, and must come before playback starts, since the time
  // updates use its labels and slider.
  buildBottomBar();

  std::shared_ptr<const std::vector<std::string>> names;
  if (m_pRecPathMgt) names = m_pRecPathMgt->GetTotalPathArray(strDID, strDate);
  // A missing list, an index out of range and a failed start are handled alike. With 3 names, 0 to
  // 2 are tried, while -1 and 3 go straight to the stop.
  if (!names || m_nSelectIndex < 0 || m_nSelectIndex >= static_cast<int>(names->size()) ||
      !StartPlayback(GetRecordPath((*names)[m_nSelectIndex]))) {
    // Posted and not called directly, so that viewDidLoad returns before the window is handed
    // back.
    Hop::post(*this, [](PlaybackViewController& self) { self.StopPlayback(); });
  }
}

void PlaybackViewController::buildBottomBar() {
  orvella::View& bar = *m_chrome.bottomView();
  // In a bar 568 wide, the slider runs from 10 to 558, the end label from 458 to 558, and the play
  // button from 264 to 304, which centres it.
  const double w = bar.bounds().width();
  m_slider = std::make_shared<orvella::Slider>(Rect(10, 5, w - 20, 30));
  // It shows progress only: there is no seeking.
  m_slider->setUserInteractionEnabled(false);
  bar.addSubview(m_slider);
  m_startLabel = timeLabel(Rect(10, 40, 100, 30), orvella::TextAlignment::Left);
  bar.addSubview(m_startLabel);
  m_endLabel = timeLabel(Rect(w - 110, 40, 100, 30), orvella::TextAlignment::Right);
  bar.addSubview(m_endLabel);
  m_playButton =
      std::make_shared<orvella::Button>(orvella::ButtonType::Custom, Rect(w / 2 - 20, 35, 40, 40));
  m_playButton->addAction(orvella::ControlEvent::TouchUpInside,
                          [this](orvella::Control&) { btnPlayControl(); });
  showPlayPause();
  bar.addSubview(m_playButton);
}

void PlaybackViewController::viewDidAppear(bool /*animated*/) {
  PlayerChrome::turnLandscape(*this);
}

std::string PlaybackViewController::GetRecordPath(const std::string& fileName) const {
  return orvella::documentsPath() + "/" + strDID + "/" + fileName;
}

bool PlaybackViewController::StartPlayback(const std::string& path) {
  // A player that already exists counts as success and carries on with its own file; the new path
  // is not looked at.
  if (m_pLocalPlayback) return true;
  m_pLocalPlayback = std::make_unique<CLocalPlayback>();
  // Set before the start, because callbacks can arrive as soon as the player's threads run.
  m_pLocalPlayback->SetPlaybackDelegate(this);
  // Passes the file name alone: "/a/b/c" gives "c". Without a slash, rfind gives npos, and adding
  // 1 wraps to 0, so the whole path is used.
  m_chrome.countInto(m_pLocalPlayback->Counts(), path.substr(path.rfind('/') + 1));
  if (m_pLocalPlayback->StartPlayback(path.c_str())) return true;
  // Leaves no player behind, so isPlaying() is false and a later call can try again.
  m_pLocalPlayback->SetPlaybackDelegate(nullptr);
  m_pLocalPlayback.reset();
  return false;
}

void PlaybackViewController::StopPlayback() {
  // The window lets go of this screen when it is handed back.
  std::shared_ptr<ViewController> keep = shared_from_this();
  bool first = false;
  {
    // Keeps two calls from both destroying the player or both counting as the first. The player's
    // threads are joined while the lock is held, so they must never wait for it.
    std::lock_guard<std::mutex> g(m_playbackstoplock);
    if (m_pLocalPlayback) {
      m_pLocalPlayback->SetPlaybackDelegate(nullptr);
      m_pLocalPlayback.reset();  // joins its threads
    }
    // Does not depend on a player having existed, so a failed start also hands the window back.
    first = !m_bStopped;
    m_bStopped = true;
  }
  // Drops the delayed stop that PlaybackStop may have set up, now that the screen is closing.
  orvella::MainLoop::main().cancelAfter(this);
  if (!first) return;
  if (PlayerWindow* app = PlayerWindow::shared()) app->switchBack();
}

void PlaybackViewController::showPlayPause() {
  // The icon shows what a tap will do next: play while paused, pause while playing.
  const bool paused = m_bPlayPause;
  m_playButton->setImage(paused ? "video_play_play_normal.png" : "video_play_pause_normal.png");
  m_playButton->setImage(paused ? "video_play_play_pressed.png" : "video_play_pause_pressed.png",
                         orvella::ControlState::Highlighted);
}

void PlaybackViewController::btnPlayControl() {
  m_bPlayPause = !m_bPlayPause;
  if (m_pLocalPlayback) m_pLocalPlayback->Pause(m_bPlayPause ? 1 : 0);
  showPlayPause();
}

bool PlaybackViewController::shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) {
  StopPlayback();
  // Refuses the bar's own pop, since the screen goes away through the window switch in
  // StopPlayback.
  return false;
}

// ---- Player callbacks (player threads) ----

void PlaybackViewController::PlaybackTotalTime(int seconds) {
  Hop::post(*this, [seconds](PlaybackViewController& self) { self.updateTotalTime(seconds); });
}

void PlaybackViewController::updateTotalTime(int seconds) {
  m_nTotalTime = seconds;
  m_endLabel->setText(PlayerChrome::secTimeToString(seconds));
  m_slider->setRange(0, seconds);
}

void PlaybackViewController::PlaybackPos(int seconds) {
  Hop::post(*this, [seconds](PlaybackViewController& self) { self.updateCurrTime(seconds); });
}

void PlaybackViewController::updateCurrTime(int seconds) {
  m_startLabel->setText(PlayerChrome::secTimeToString(seconds));
  m_slider->setValue(seconds);
}

void PlaybackViewController::PlaybackStop() {
  // StopPlayback joins the player's threads, so calling it here, on one of them, would make that
  // thread wait for itself. The post moves the work to the main thread.
  Hop::post(*this, [](PlaybackViewController& self) {
    // Shows the full time at the end, even if the last reported position fell short of it.
    self.updateCurrTime(self.m_nTotalTime);
    Hop::after(kStopDelay, self, [](PlaybackViewController& me) { me.StopPlayback(); });
  });
}

// A picture without the camera's time means a recording without it: no clock.
void PlaybackViewController::OSDStep(unsigned timestamp) {
  // One picture without a time is enough, as nothing sets the flag back to true. It is atomic
  // because player threads write it and the main thread reads it.
  if (timestamp == 0) isP2P = false;
}

void PlaybackViewController::updateTime(const FramePicture& picture) {
  // A picture without a time leaves the clock's text as it was.
  if (picture.timestamp != 0)
    m_chrome.TimeStampLabel()->setText(PlayerChrome::OSDText(picture.timestamp, picture.timeZone));
}

void PlaybackViewController::PlaybackData(orvella::ImagePtr image, unsigned timestamp,
                                          int timeZone) {
  OSDStep(timestamp);
  m_chrome.showImage(std::move(image), timestamp, timeZone);
}

void PlaybackViewController::PlaybackData(const unsigned char* yuv, int length, int width,
                                          int height, unsigned timestamp, int timeZone) {
  OSDStep(timestamp);
  m_chrome.showYUV(yuv, length, width, height, timestamp, timeZone);
}
