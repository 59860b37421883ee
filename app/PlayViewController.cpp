#include "app/PlayViewController.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/CustomToast.h"
#include "app/MyPlayToolbar.h"
#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewResultProtocol.h"
#include "app/PresetDialog.h"
#include "app/VideoLayout.h"
#include "browser/NotifyEventProtocol.h"
#include "core/CCameraMediaSource.h"
#include "core/CCircleBuf.h"
#include "core/MyGLViewController.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "ui-common/Hop.h"
#include "ui-common/mytoast.h"

using orvella::Color;
using orvella::localized;
using orvella::log;
using orvella::MainLoop;
using orvella::Rect;

namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kFullScreenKey = "isFullScreen";
constexpr int kStreamId = 10;
constexpr int kVideoRingBytes = 0x100000;
constexpr double kReconnectDelay = 5.0;
constexpr double kRebuildDelay = 1.0;
constexpr int kMaxSourceRebuilds = 5;
constexpr int kParamTypeDefaultParams = 9;
constexpr double kToolbarAnimation = 0.4;

// Resolution codes and the video sizes they stand for.
struct ResolutionSize {
  int code, width, height;
  const char* title;
};
constexpr ResolutionSize kResolutions[] = {
    {0, 640, 480, "VGA"}, {1, 320, 240, "QVGA"}, {3, 1280, 720, "720P"}};

const ResolutionSize* resolutionOfCode(int code) {
  for (const auto& r : kResolutions)
    if (r.code == code) return &r;
  return nullptr;
}

const ResolutionSize* resolutionOfSize(int width, int height) {
  for (const auto& r : kResolutions)
    if (r.width == width && r.height == height) return &r;
  return nullptr;
}

}  // namespace

PlayViewController::PlayViewController(const std::string& layoutName)
    : ViewController(layoutName) {}

PlayViewController::~PlayViewController() {
  // A view dropped without StopPlay (the application leaving) must not be called back any more.
  if (!isStop) {
    isStop = true;
    releaseStream();
  }
  MainLoop::main().cancelAfter(this);
  if (timeoutTimer) timeoutTimer->invalidate();
  if (reconnectCheckTimer) reconnectCheckTimer->invalidate();
}

orvella::OutletTable PlayViewController::outlets() {
  using orvella::outlet;
  return {outlet("imgView", imgView),
          outlet("progressView", progressView),
          outlet("LblProgress", LblProgress),
          outlet("timeoutLabel", timeoutLabel),
          outlet("btnLeft", btnLeft),
          outlet("btnRight", btnRight),
          outlet("btnUp", btnUp),
          outlet("btnDown", btnDown),
          outlet("btnMicrophone", btnMicrophone),
          outlet("labelRecord", labelRecord),
          outlet("labelSpeed", labelSpeed),
          outlet("imgUp", imgUp),
          outlet("imgDown", imgDown),
          outlet("imgLeft", imgLeft),
          outlet("imgRight", imgRight)};
}

void PlayViewController::scheduleOnMain(double delay, void (PlayViewController::*action)()) {
  Hop::after(delay, *this, [action](PlayViewController& self) { (self.*action)(); });
}

// ---- Loading ------------------------------------------------------------------------------------

void PlayViewController::viewDidLoad() {
  measureScreen();
  view()->setBackgroundColor(Color::black());
  if (labelRecord) labelRecord->setAdjustsFontSizeToFitWidth(true);
  if (imgView) imgView->setBackgroundColor(Color::black());
  buildWidgets();
  connectControls();
  buildSteeringArrows();
  buildTapView();
  buildLabels();
  showConnecting();
  m_handOver.attach(
      *this,
      OrvellaAppDelegate::is43Version() ? FrameHandOver::Form::Image : FrameHandOver::Form::YUV,
      [this](const FramePicture& picture) { return showPicture(picture); });
  orvella::UserDefaults::standard().setBool(kFullScreenKey, true);
  askCameraClock();
  if (!startStream()) return;
  getCameraParams();

  scheduleOnMain(1.0, &PlayViewController::playViewTouch);
  if (imgView) {
    imgStartWidth = imgView->frame().width();
    imgStartHeight = imgView->frame().height();
  }
}

void PlayViewController::measureScreen() {
  const Rect screen = orvella::Application::shared().screenBounds();
  L = static_cast<int>(screen.height());
  S = static_cast<int>(screen.width());
  const Rect app = orvella::Application::shared().applicationFrame();
  m_nScreenWidth = static_cast<int>(app.height());
  m_nScreenHeight = static_cast<int>(app.width());
}

void PlayViewController::showConnecting() {
  if (timeoutLabel) timeoutLabel->setHidden(true);
  if (progressView) {
    progressView->setHidden(false);
    progressView->startAnimating();
  }
  if (LblProgress) {
    LblProgress->setText(localized("Connecting"));
    LblProgress->setHidden(false);
  }
}

// The camera's clock gives the time zone of the time label.
void PlayViewController::askCameraClock() {
  if (isP2P) {
    if (m_pPPPPChannelMgt) {
      m_pPPPPChannelMgt->SetDateTimeDelegate(strDID.c_str(), this);
      m_pPPPPChannelMgt->PPPPSetSystemParams(strDID.c_str(), MSG_TYPE_GET_PARAMS, nullptr, 0);
    }
  } else if (netUtiles) {
    netUtiles->setDateProtocol(this);
  }
}

// False when the live stream could not be asked for; the view then closes.
bool PlayViewController::startStream() {
  if (isP2P) {
    if (!m_pPPPPChannelMgt ||
        m_pPPPPChannelMgt->StartPPPPLivestream(strDID.c_str(), kStreamId, this) == 0) {
      Hop::post(*this, [](PlayViewController& self) { self.StopPlay(0); });
      return false;
    }
    countLiveFrames();
  } else {
    if (netUtiles) netUtiles->setImageNotifyProtocol(this);
    StartPlay();
  }
  return true;
}

void PlayViewController::viewWillAppear(bool /*animated*/) {
  if (isMoreView) {
    log("PlayView...more  viewWillAppear");
    if (OrvellaAppDelegate* app = OrvellaAppDelegate::shared()) app->setMoreViewPlayProtocol(this);
  }
}

void PlayViewController::viewDidAppear(bool /*animated*/) {
  // Turned a quarter to landscape over the application frame (the window frames its content
  // after the will-appear call, so the turn is set once it is on screen).
  const Rect app = orvella::Application::shared().applicationFrame();
  view()->setFrame(Rect(app.x() + (app.width() - app.height()) / 2,
                        app.y() + (app.height() - app.width()) / 2, app.height(), app.width()));
  view()->setTransform({90, 1});
}

// ---- Stream -------------------------------------------------------------------------------------

void PlayViewController::StartPlay() {
  m_pVideoBuf = std::make_unique<CCircleBuf>();
  m_pVideoBuf->Create(kVideoRingBytes);
  m_pCameraMediaSource = std::make_unique<CCameraMediaSource>(
      m_strIp.c_str(), std::atoi(m_strPort.c_str()), ENUM_VIDEO_MODE_H264, m_strUser.c_str(),
      m_strPwd.c_str(), m_pVideoBuf.get());
  m_pCameraMediaSource->SetMessageReceiver(this);
  m_pCameraMediaSource->SetFrameReceiver(this);
  m_handOver.countInto(m_pCameraMediaSource->Counts(), m_strIp);
  m_pCameraMediaSource->Start();
}

void PlayViewController::getCameraParams() {
  if (isP2P) {
    if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->GetCGI(strDID.c_str(), CGI_IEGET_CAM_PARAMS);
  } else if (netUtiles) {
    netUtiles->getCameraDefaultParams(m_strIp, m_strPort, m_strUser, m_strPwd,
                                      kParamTypeDefaultParams);
  }
}

void PlayViewController::destroyMediaSource() {
  if (m_pCameraMediaSource) {
    m_pCameraMediaSource->SetMessageReceiver(nullptr);
    m_pCameraMediaSource->SetFrameReceiver(nullptr);
    m_pCameraMediaSource.reset();  // joins its threads
  }
  m_pVideoBuf.reset();
}

void PlayViewController::releaseStream() {
  if (isP2P) {
    if (m_pPPPPChannelMgt) {
      m_pPPPPChannelMgt->StopPPPPAudio(strDID.c_str());
      m_pPPPPChannelMgt->StopPPPPTalk(strDID.c_str());
      m_pPPPPChannelMgt->StopPPPPLivestream(strDID.c_str());
      m_pPPPPChannelMgt->SetDateTimeDelegate(strDID.c_str(), nullptr);
    }
  } else {
    log("stop...ddns");
    if (netUtiles) {
      netUtiles->setImageNotifyProtocol(nullptr);
      netUtiles->setDateProtocol(nullptr);
    }
    destroyMediaSource();
  }
}

void PlayViewController::StopPlay(int bForce) {
  // Closing twice would switch away whatever the window shows by then.
  if (isStop.exchange(true)) return;
  const auto keep = Hop::keep(*this);
  log("StopPlay....");
  isDataComeback = false;
  isDelayOpenAudio = false;
  if (m_recording.stop()) {  // completes the recording file
    isRecording = false;
    if (RecNotifyDelegate) RecNotifyDelegate->NotifyReloadData();
  }
  releaseStream();
  MainLoop::main().cancelAfter(this);
  if (timeoutTimer) timeoutTimer->invalidate();
  timeoutTimer.reset();
  if (reconnectCheckTimer) reconnectCheckTimer->invalidate();
  reconnectCheckTimer.reset();

  OrvellaAppDelegate* app = OrvellaAppDelegate::shared();
  if (isMoreView) {
    if (app) app->setMoreViewPlayProtocol(nullptr);
    if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->CameraControl(strDID.c_str(), 0, 1);
    dismissViewController(true);
  } else if (app) {
    app->switchBack();
  }
  if (bForce == 1 || bManualStop) return;
  if (isMoreView)
    CustomToast::showWithText(localized("PPPPStatusDisconnected"), view(), true);
  else
    mytoast::showWithText(localized("PPPPStatusDisconnected"));
}

void PlayViewController::btnExit() {
  if (m_recording.exists()) {
    CustomToast::showWithText(localized("play_stop_record_p"), view(), true);
    return;
  }
  isDelayOpenAudio = false;
  bManualStop = true;
  if (playViewResultDelegate && bPlaying)
    playViewResultDelegate->playViewExitResultImg(lastPicture(), isP2P ? strDID : m_strIp);
  StopPlay(0);
}

orvella::ImagePtr PlayViewController::lastPicture() {
  if (m_videoFormat == REC_VIDEO_FORMAT_H264) return m_handOver.snapshot();
  return imageSnapshot;
}

// ---- Frames (worker threads) --------------------------------------------------------------------

std::string PlayViewController::timeText(unsigned timestamp) const {
  return orvella::formatDate(static_cast<time_t>(timestamp) - timezone, kTimeFormat, true);
}

void PlayViewController::YUVNotify(const uint8_t* yuv, int length, int width, int height,
                                   unsigned timestamp, const char* /*did*/) {
  if (isStop) return;
  isDataComeback = true;
  networkspeed += length;
  m_StreamCodecType = STREAM_CODEC_H264;
  m_handOver.takeYUV(yuv, length, width, height, timestamp);
}

void PlayViewController::ImageNotify(orvella::ImagePtr image, unsigned timestamp,
                                     const char* /*did*/) {
  if (isStop || !image) return;
  isDataComeback = true;
  int unknown = kVideoFormatUnknown;
  if (m_videoFormat.compare_exchange_strong(unknown, REC_VIDEO_FORMAT_JPEG))
    Hop::post(*this, [](PlayViewController& self) { self.enableButton(); });
  m_handOver.takeImage(std::move(image), timestamp);
}

void PlayViewController::AVData(const uint8_t* jpeg, int length, unsigned timestamp) {
  if (isStop) return;
  networkspeed += length;
  m_StreamCodecType = STREAM_CODEC_JPEG;
  int unknown = kVideoFormatUnknown;
  if (m_videoFormat.compare_exchange_strong(unknown, REC_VIDEO_FORMAT_JPEG))
    Hop::post(*this, [](PlayViewController& self) { self.enableButton(); });
  orvella::ImagePtr image =
      orvella::Image::fromJPEG(std::string(reinterpret_cast<const char*>(jpeg), length));
  m_handOver.takeImage(image, timestamp);
  if (isRecording && image)
    checkSpaceWhileRecording(m_recording.addressPicture(image->toJPEG(1.0), timezone, timestamp));
}

void PlayViewController::H264Data(const uint8_t* frame, int length, int type, unsigned timestamp,
                                  const char* /*did*/) {
  if (isStop) return;
  int unknown = kVideoFormatUnknown;
  if (m_videoFormat.compare_exchange_strong(unknown, REC_VIDEO_FORMAT_H264))
    Hop::post(*this, [](PlayViewController& self) { self.enableButton(); });
  checkSpaceWhileRecording(m_recording.h264Frame(frame, length, type, timezone, timestamp));
}

void PlayViewController::ImageData(const uint8_t* jpeg, int length, unsigned timestamp) {
  log("ImageData...len=%d", length);
  if (isStop) return;
  checkSpaceWhileRecording(m_recording.p2pPicture(jpeg, length, timezone, timestamp));
}

void PlayViewController::AudioDataBack(const uint8_t* pcm, int length) {
  log("AudioDataBack.....len=%d", length);
  m_recording.audio(pcm, length);
}

// The hand-over's side, on the main thread.

bool PlayViewController::showPicture(const FramePicture& picture) {
  if (isStop) return false;
  if (!bPlaying) firstPicture(picture);
  setTimeText(isP2P ? timeText(picture.timestamp) : std::string());
  if (picture.image) {
    updateImage(picture.image);
  } else if (myGLViewController) {
    myGLViewController->WriteYUVFrame(picture.yuv.data(), static_cast<int>(picture.yuv.size()),
                                      picture.width, picture.height);
  }
  return true;
}

// The GL view comes with the first YUV frame; the first picture tells the resolution, but for the
// JPEG stream of a camera reached by address.
void PlayViewController::firstPicture(const FramePicture& picture) {
  bPlaying = true;
  if (!picture.image) CreateGLView();
  if (isP2P || m_StreamCodecType == STREAM_CODEC_H264) {
    if (picture.image)
      noteVideoSize(picture.image->width(), picture.image->height());
    else
      noteVideoSize(picture.width, picture.height);
  }
  // The frame-rate choice (built on the first frame) is a camera control.
  hideProgress();
}

// A session the camera list started again has counts of its own.
void PlayViewController::countLiveFrames() {
  if (m_pPPPPChannelMgt)
    m_handOver.countInto(m_pPPPPChannelMgt->LiveFrameCounts(strDID.c_str()), strDID);
}

void PlayViewController::noteVideoSize(int width, int height) {
  m_nVideoWidth = width;
  m_nVideoHeight = height;
  if (const ResolutionSize* r = resolutionOfSize(width, height)) {
    nResolution = r->code;
    updateVideoResolution();
  }
  setDisplayMode();
}

// ---- Parameters ---------------------------------------------------------------------------------

void PlayViewController::ParamNotify(int type, const void* params) {
  if (isStop || !params) return;
  const int* values = static_cast<const int*>(params);
  if (type == STREAM_CODEC_TYPE) {
    m_StreamCodecType = values[0];
    m_bGetStreamCodecType = true;
  } else if (type == CGI_IEGET_CAM_PARAMS) {
    nResolution = values[0];
    m_Brightness = values[1];
    m_Contrast = values[2];
    m_nFlip = values[7];
    mFrame = values[8];
    bGetVideoParams = true;
    log("PlayViewController ParamNotify...nResolution=%d", values[0]);
    Hop::post(*this, [](PlayViewController& self) { self.UpdateVieoDisplay(); });
  }
}

void PlayViewController::CameraDefaultParams(int contrast, int bright, int resolution, int flip,
                                             int frame) {
  if (isStop) return;
  m_Contrast = contrast;
  m_Brightness = bright;
  nResolution = resolution;
  m_nFlip = flip;
  mFrame = frame;
  bGetVideoParams = true;
  m_bGetStreamCodecType = true;
  Hop::post(*this, [](PlayViewController& self) { self.UpdateVieoDisplay(); });
}

void PlayViewController::DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS datetime) {
  timezone = datetime.tz;
}

// ---- Reconnect ----------------------------------------------------------------------------------

void PlayViewController::PPPPStatus(const char* did, int statusType, int status) {
  if (bManualStop || isStop) return;
  if (!did || strDID != did || statusType != MSG_NOTIFY_TYPE_PPPP_STATUS ||
      status != PPPP_STATUS_DISCONNECT)
    return;
  log("断线。。。。。");
  isDataComeback = false;
  Hop::post(*this, [](PlayViewController& self) {
    self.scheduleOnMain(kReconnectDelay, &PlayViewController::reConnectLivestream);
  });
}

void PlayViewController::reConnectLivestream() {
  if (isStop) return;
  log("reConnectLivestream...");
  if (m_pPPPPChannelMgt &&
      m_pPPPPChannelMgt->StartPPPPLivestream(strDID.c_str(), kStreamId, this) != 0) {
    countLiveFrames();
    if (reconnectCheckTimer) reconnectCheckTimer->invalidate();
    reconnectCheckTimer = Hop::timer(kReconnectDelay, false, *this,
                                     [](PlayViewController& self) { self.checkReconnectOk(); });
  } else {
    Hop::post(*this, [](PlayViewController& self) { self.StopPlay(0); });
  }
}

void PlayViewController::checkReconnectOk() {
  log("checkReconnectOk...isDataComeback=%d", isDataComeback ? 1 : 0);
  if (!isDataComeback) Hop::post(*this, [](PlayViewController& self) { self.StopPlay(0); });
}

void PlayViewController::NotifyMessage(int code) {
  log("NotifyMessage... msgType: %d", code);
  if (isStop) return;
  // Every report of the source means its stream has ended: connecting, sending or receiving.
  if (code < MEDIA_SOURCE_CONNECT_FAILED || code > MEDIA_SOURCE_RECEIVE_FAILED) return;
  Hop::post(*this, [](PlayViewController& self) {
    if (self.isStop) return;
    if (self.ddnsDisconnectNumber >= kMaxSourceRebuilds) {
      self.StopPlay(0);  // DDNSStop
      return;
    }
    // Destroying the source joins the thread that reported, so it happens here.
    self.destroyMediaSource();
    ++self.ddnsDisconnectNumber;
    Hop::after(kRebuildDelay, self, [](PlayViewController& view) {
      if (!view.isStop) view.StartPlay();
    });
  });
}

// ---- Main-thread updates ------------------------------------------------------------------------

void PlayViewController::setTimeText(const std::string& text) {
  if (isStop || !TimeStampLabel) return;
  TimeStampLabel->setText(isP2P ? text
                                : orvella::formatDate(std::time(nullptr), kTimeFormat, false));
}

void PlayViewController::updateImage(const orvella::ImagePtr& image) {
  if (isStop) return;
  imageSnapshot = image;
  if (imgView) imgView->setImage(image);
}

void PlayViewController::enableButton() {
  if (isStop) return;
  playBottomToolBar->SetBtnEnable(true, 0);
  playBottomToolBar->SetBtnEnable(true, 1);
}

void PlayViewController::hideProgress() {
  if (isStop) return;
  log("hideProgress...");
  if (progressView) {
    progressView->stopAnimating();
    progressView->setHidden(true);
  }
  if (LblProgress) LblProgress->setHidden(true);
  if (!OSDLabel->isHidden()) TimeStampLabel->setHidden(false);
  if (m_nP2PMode == PPPP_MODE_RELAY && !timeoutTimer) {
    if (timeoutLabel) timeoutLabel->setHidden(false);
    timeoutTimer =
        Hop::timer(1.0, true, *this, [](PlayViewController& self) { self.handleTimer(); });
  }
}

void PlayViewController::handleTimer() {
  if (m_nTimeoutSec <= 0) {
    StopPlay(1);
    return;
  }
  if (timeoutLabel)
    timeoutLabel->setText(localized("RelayModeTimeout") + " " + std::to_string(m_nTimeoutSec) +
                          " " + localized("StrSeconds"));
  --m_nTimeoutSec;
}

void PlayViewController::CreateGLView() {
  if (isStop || myGLViewController) return;
  if (imgView) imgView->setHidden(true);
  myGLViewController = std::make_shared<MyGLViewController>();
  myGLViewController->view()->setFrame(Rect(0, 0, m_nScreenWidth, m_nScreenHeight));
  view()->addSubview(myGLViewController->viewPtr());
  for (orvella::View* v :
       std::initializer_list<orvella::View*>{OSDLabel.get(),         TimeStampLabel.get(),
                                             labelBrightness.get(),  labelContrast.get(),
                                             sliderBrightness.get(), sliderContrast.get(),
                                             timeoutLabel.get(),     setDialog.get(),
                                             preDialog.get(),        seeMoreDialog.get(),
                                             frameDialog.get(),      progressView.get(),
                                             btnMicrophone.get(),    labelSpeed.get(),
                                             labelRecord.get(),      verScrollToolBar.get(),
                                             playTopToolBar.get(),   playBottomToolBar.get(),
                                             waveDialog.get(),       btnLeft.get(),
                                             btnRight.get(),         btnUp.get(),
                                             btnDown.get(),          alarmDialog.get()})
    if (v) view()->bringSubviewToFront(v);
}

// ---- Display ------------------------------------------------------------------------------------

void PlayViewController::setDisplayMode() {
  Rect frame;
  if (!videoRectForMode(m_nDisplayMode, m_nVideoWidth, m_nVideoHeight, m_nScreenWidth,
                        m_nScreenHeight, frame))
    return;
  if (imgView) imgView->setFrame(frame);
  if (myGLViewController) myGLViewController->view()->setFrame(frame);
  playBottomToolBar->SetBtnImage(m_nDisplayMode == VIDEO_DISPLAY_STRETCHED
                                     ? "ptz_playmode_fullscreen"
                                     : "ptz_playmode_standard",
                                 orvella::ControlState::Normal, 7);
}

void PlayViewController::btnSwitchScreen() {
  m_nDisplayMode =
      m_nDisplayMode == VIDEO_DISPLAY_NATURAL ? VIDEO_DISPLAY_STRETCHED : VIDEO_DISPLAY_NATURAL;
  setDisplayMode();
}

void PlayViewController::updateVideoResolution() {
  log("updateVideoResolution  0 VGA  1 QVGA  3 720P nResolution: %d", nResolution.load());
  if (const ResolutionSize* r = resolutionOfCode(nResolution)) {
    m_nVideoWidth = r->width;
    m_nVideoHeight = r->height;
    setDisplayMode();
    playBottomToolBar->SetBtnTitle(r->title, 6);
  } else {
    setDisplayMode();
  }
}

void PlayViewController::UpdateVieoDisplay() {
  if (isStop) return;
  updateVideoResolution();
  if (bPlaying && progressView) progressView->setHidden(true);
  const int flip = m_nFlip;
  if (flip >= 0 && flip <= 3) {
    m_bUpDownMirror = (flip & 1) != 0;
    m_bLeftRightMirror = (flip & 2) != 0;
    playTopToolBar->SetBtnSelect(m_bUpDownMirror, 3);
    playTopToolBar->SetBtnSelect(m_bLeftRightMirror, 4);
  }
  sliderContrast->setValue(m_Contrast);
  sliderBrightness->setValue(m_Brightness);
  orvella::UserDefaults& defaults = orvella::UserDefaults::standard();
  if (defaults.boolForKey(kFullScreenKey)) {
    log("全屏");
    m_nDisplayMode = VIDEO_DISPLAY_STRETCHED;
    setDisplayMode();
    defaults.setBool(kFullScreenKey, false);
    m_nDisplayMode = VIDEO_DISPLAY_NATURAL;
  }
}

orvella::View* PlayViewController::zoomTarget() const {
  if (myGLViewController) return myGLViewController->view();
  return imgView.get();
}

void PlayViewController::touchesMoved(const orvella::TouchSet& touches) {
  if (touches.size() < 2) return;
  isScale = true;
  const orvella::Point a = view()->convertFromWindow(touches[0].location);
  const orvella::Point b = view()->convertFromWindow(touches[1].location);
  const double d = std::hypot(a.x - b.x, a.y - b.y);
  if (lastDistance <= 0) {
    lastDistance = d;
    return;
  }
  orvella::View* target = zoomTarget();
  if (!target || imgStartWidth <= 0) return;
  const Rect old = target->frame();
  double w = old.width();
  bool stored = false;
  if (d > lastDistance + 2) {
    log("放大");
    lastDistance = d;
    w = std::min(w + 10, 1000.0);
    stored = true;
  }
  if (d < lastDistance - 2) {
    log("缩小");
    lastDistance = d;
    w = std::max(w - 10, 50.0);
    stored = true;
  }
  if (!stored) return;
  const double h = w * imgStartHeight / imgStartWidth;
  target->setFrame(Rect(old.x() - (w - old.width()) / 2, old.y() - (h - old.height()) / 2, w, h));
}

void PlayViewController::touchesEnded(const orvella::TouchSet& touches) {
  lastDistance = 0;
  if (isScale) {  // the fingers pinched: no swipe
    isScale = false;
    return;
  }
  if (!touches.empty()) swipeSteer(touches[0].location);
}

void PlayViewController::touchesCancelled(const orvella::TouchSet& /*touches*/) {
  lastDistance = 0;
  isScale = false;
}

void PlayViewController::ShowToolBar(bool show) {
  const double top = playTopToolBar->frame().height();
  const double bottom = playBottomToolBar->frame().height();
  const double sign = show ? 1 : -1;
  orvella::View::animate(
      kToolbarAnimation,
      [&] {
        auto move = [](orvella::View* v, double dy) {
          if (!v) return;
          Rect f = v->frame();
          f.origin.y += dy;
          v->setFrame(f);
        };
        move(playTopToolBar.get(), sign * top);
        move(playBottomToolBar.get(), -sign * bottom);
        move(timeoutLabel.get(), -sign * top);
      },
      Hop::guard(*this, [show](PlayViewController& self, bool) {
        if (!show) self.animationStop();
      }));
}

void PlayViewController::animationStop() {
  if (isStop) return;
  OSDLabel->setHidden(false);
  if (bPlaying) TimeStampLabel->setHidden(false);
}

void PlayViewController::showFourBtn(bool hidden) {
  for (auto* b : {btnLeft.get(), btnRight.get(), btnUp.get(), btnDown.get()})
    if (b) b->setHidden(hidden);
}

void PlayViewController::playViewTouch() {
  if (isStop) return;
  // The bars start on screen (their frames are the shown ones), so the first toggle hides them.
  m_bToolBarShow = !m_bToolBarShow;
  ShowToolBar(m_bToolBarShow);
  showFourBtn(isFoutBtnShow);
  isFoutBtnShow = !isFoutBtnShow;
  for (Popup p : {Popup::Preset, Popup::FrameRate, Popup::PlayMode, Popup::SideBar}) closePopup(p);
  if (m_bToolBarShow) {
    OSDLabel->setHidden(true);
    TimeStampLabel->setHidden(true);
  } else {
    sliderContrast->setHidden(true);
    sliderBrightness->setHidden(true);
    labelContrast->setHidden(true);
    labelBrightness->setHidden(true);
    m_bContrastShow = false;
    m_bBrightnessShow = false;
  }
}

std::shared_ptr<PlayViewController> makePlayViewController(const std::string& layoutName) {
  return std::make_shared<PlayViewController>(layoutName);
}
