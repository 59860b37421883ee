/*
 * Runs one playback from start to end. viewDidLoad lays out the screen, registers with the channel
 * manager and starts the stream; pictures then arrive through YUVNotify and ImageNotify and are
 * shown by m_chrome, whose callback updates the clock and the spinner. The back button, a matching
 * status notification, a failed start and the repeating watchdog all lead to StopPlayback, which
 * does its work once. The names, the DID and the manager have to be set before the view loads,
 * since viewDidLoad reads them.
 */
#include "browser/RemotePlaybackViewController.h"

#include <strings.h>

#include "browser/PlayerWindow.h"
#include "core/CommandTypes.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "ui-common/Hop.h"

using orvella::Color;
using orvella::Rect;

namespace {

constexpr char kStatusChange[] = "statuschange";
constexpr double kBottomBarHeight = 60;

}  // namespace

RemotePlaybackViewController::RemotePlaybackViewController()
    : ViewController("RemotePlaybackViewController") {}

RemotePlaybackViewController::~RemotePlaybackViewController() {
  if (mTimer) mTimer->invalidate();
  orvella::NotificationCenter::shared().removeObserver(this);
}

orvella::OutletTable RemotePlaybackViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar), orvella::outlet("imageView", imageView),
          orvella::outlet("progressView", progressView),
          orvella::outlet("LblProgress", LblProgress)};
}

unsigned RemotePlaybackViewController::supportedOrientations() const {
  return orvella::kLandscapeRight;
}

void RemotePlaybackViewController::viewDidLoad() {
  isFirstFrame = true;
  // The callback reads TimeZone for each picture shown, so a time zone that arrives late applies
  // from the next picture on.
  m_chrome.build(*this, *navigationBar, *imageView, m_strName, kBottomBarHeight, this, {},
                 [this](const FramePicture& picture) {
                   m_chrome.refreshOSDTime(PlayerChrome::OSDText(picture.timestamp, TimeZone));
                   hideView();
                 });
  const double w = m_chrome.screenWidth();
  const double h = m_chrome.screenHeight();
  const Rect spinner = progressView->frame();
  progressView->setCenter({w / 2, h / 2});
  // Both centres are half heights apart plus a gap of 5. With h = 320 and two 20 high views the
  // label's centre is 160 + 10 + 10 + 5 = 185, so it starts at 175, just under the spinner's end
  // at 170.
  LblProgress->setCenter(
      {w / 2, h / 2 + spinner.height() / 2 + LblProgress->frame().height() / 2 + 5});
  imageView->setBackgroundColor(Color::grey());

  orvella::View& bar = *m_chrome.bottomView();
  m_fileLabel = std::make_shared<orvella::Label>(bar.bounds());
  m_fileLabel->setText(m_strFileName);
  m_fileLabel->setAlignment(orvella::TextAlignment::Center);
  m_fileLabel->setTextColor(Color::white());
  m_fileLabel->setBackgroundColor(Color::fromRGB255(80, 80, 80));
  bar.addSubview(m_fileLabel);

  LblProgress->setText(orvella::localized("Connecting"));
  LblProgress->setTextColor(Color::white());
  progressView->startAnimating();

  if (m_pPPPPMgnt) {
    const char* did = strDID.c_str();
    // Each delegate is set before the call that makes the camera answer, so the first answer
    // already has a receiver.
    m_pPPPPMgnt->SetDateTimeDelegate(did, this);
    m_pPPPPMgnt->PPPPSetSystemParams(did, MSG_TYPE_GET_PARAMS, nullptr, 0);
    m_pPPPPMgnt->SetPlaybackDelegate(did, this);
    m_chrome.countInto(m_pPPPPMgnt->PlaybackFrameCounts(did), strDID);
    // Stopping is posted, not called: StopPlayback swaps the window's screen, which must not
    // happen while this one is still loading.
    if (!m_pPPPPMgnt->PPPPStartPlayback(did, m_strFileName.c_str(), 0))
      Hop::post(*this, [](RemotePlaybackViewController& self) { self.StopPlayback(); });
    m_pPPPPMgnt->StartPPPPAudio(did);
  } else {
    Hop::post(*this, [](RemotePlaybackViewController& self) { self.StopPlayback(); });
  }
  mTimer = Hop::timer(kWatchdogSeconds, true, *this,
                      [](RemotePlaybackViewController& self) { self.checkPlayOver(); });
}

void RemotePlaybackViewController::viewDidAppear(bool) {
  PlayerChrome::turnLandscape(*this);
  orvella::NotificationCenter::shared().addObserver(
      this, kStatusChange, [this](const orvella::Notification& n) { popToHome(n); });
}

void RemotePlaybackViewController::viewWillDisappear(bool) {
  orvella::NotificationCenter::shared().removeObserver(this, kStatusChange);
}

void RemotePlaybackViewController::popToHome(const orvella::Notification& notification) {
  // The player is the window's only view, so there is no stack to return through; its camera
  // gone, playback ends here rather than by the watchdog.
  const std::string* object = std::any_cast<std::string>(&notification.object);
  if (object && strcasecmp(object->c_str(), strDID.c_str()) == 0) StopPlayback();
}

void RemotePlaybackViewController::StopPlayback() {
  // switchBack may release the last outside reference to this controller; keep holds it until the
  // method returns. The controller must therefore be owned by a shared_ptr.
  std::shared_ptr<ViewController> keep = shared_from_this();
  {
    std::lock_guard<std::mutex> g(m_playbackstoplock);
    if (m_bStopped) return;
    m_bStopped = true;
    if (mTimer) mTimer->invalidate();
    if (m_pPPPPMgnt) {
      const char* did = strDID.c_str();
      m_pPPPPMgnt->StopPPPPAudio(did);
      m_pPPPPMgnt->SetDateTimeDelegate(did, nullptr);
      m_pPPPPMgnt->PPPPStopPlayback(did);
      // Cleared after the stop, so a picture may still come in while the stream is being shut
      // down.
      m_pPPPPMgnt->SetPlaybackDelegate(did, nullptr);
    }
  }
  if (PlayerWindow* app = PlayerWindow::shared()) app->switchBack();
}

bool RemotePlaybackViewController::shouldPopItem(orvella::NavigationBar&,
                                                 orvella::NavigationItem&) {
  // The bar must keep its item, because StopPlayback replaces the whole screen.
  StopPlayback();
  return false;
}

// Each tick sets isPlayOver and each picture clears it, so two ticks with no picture between them
// end playback. With the last picture at 12 s, the tick at 20 s sets the mark and the one at 30 s
// stops. Before the first picture the watchdog only waits.
void RemotePlaybackViewController::checkPlayOver() {
  orvella::log("checkPlayOver..999999999");
  if (isFirstFrame) {
    orvella::log("checkPlayOver.还没有来第一帧");
    return;
  }
  if (isPlayOver) {
    orvella::log("10还没有来数据结束回放");
    StopPlayback();
    return;
  }
  isPlayOver = true;
  orvella::log("checkPlayOver..no over");
}

// ---- Session callbacks (session threads) ----

void RemotePlaybackViewController::DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS datetime) {
  TimeZone = datetime.tz;
}

// The watchdog's marks; the clock and the spinner follow when the picture is shown.
void RemotePlaybackViewController::pictureStep() {
  isFirstFrame = false;
  isPlayOver = false;
}

void RemotePlaybackViewController::hideView() {
  progressView->stopAnimating();
  progressView->setHidden(true);
  LblProgress->setHidden(true);
}

void RemotePlaybackViewController::YUVNotify(const uint8_t* yuv, int length, int width, int height,
                                             unsigned timestamp, const char*) {
  // Marked on arrival, before the picture is handed on, so the watchdog measures the stream and
  // not the drawing.
  pictureStep();
  m_chrome.showYUV(yuv, length, width, height, timestamp, 0);
}

void RemotePlaybackViewController::ImageNotify(orvella::ImagePtr image, unsigned timestamp,
                                               const char*) {
  pictureStep();
  m_chrome.showImage(std::move(image), timestamp, 0);
}
