// The live view's camera controls: arrows and swipes, patrols, presets, the I/O output, the
// infrared LED, picture settings, resolution and play modes. Each becomes one camera request,
// through the channel manager for a P2P camera and the HTTP client for a camera reached by
// address.
#include <unistd.h>

#include <cstdlib>

#include "app/CustomToast.h"
#include "app/MyPlayToolbar.h"
#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/PlayViewController.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "ui-common/Hop.h"

using orvella::ControlEvent;
using orvella::log;

namespace {

// The commands of decoder_control the controls send.
enum PtzCommand {
  kPtzUp = 0,
  kPtzDown = 2,
  kPtzLeft = 4,
  kPtzRight = 6,
  // Each stop code is its start code plus one: up 0 and 1, down 2 and 3, left 4 and 5, right 6 and
  // 7. The patrol pairs below follow the same pattern.
  kPtzUpStop = 1,
  kPtzDownStop = 3,
  kPtzLeftStop = 5,
  kPtzRightStop = 7,
  kPtzVerticalPatrol = 26,
  kPtzVerticalPatrolStop = 27,
  kPtzHorizontalPatrol = 28,
  kPtzHorizontalPatrolStop = 29,
  // Set and call codes alternate from here, two per preset, so only the first pair is named. With
  // 16 presets they run up to 60 for set and 61 for call; presetDialogOnClick does the sum.
  kPtzSetPreset1 = 30,
  kPtzCallPreset1 = 31,
  kPtzOutputOn = 94,
  kPtzOutputOff = 95,
  kPtzLeftPressed = 100,
  kPtzRightPressed = 101,
  kPtzDownPressed = 102,
  kPtzUpPressed = 103,
};

// The params of camera_control the controls send.
enum CameraParam {
  kParamResolution = 0,
  kParamBrightness = 1,
  kParamContrast = 2,
  kParamMainsFrequency = 3,
  kParamMirror = 5,
  kParamFrameRate = 6,
  kParamBitRate = 13,
  kParamInfraredLed = 14,
};

constexpr int kSwipeMinimum = 60;  // points the finger must travel
constexpr int kSwipeStep = 1;      // the HTTP step of a swipe; other commands send 0
constexpr double kSwipeShown = 2.0;
constexpr double kParamsAfterResolution = 3.0;
constexpr double kResolutionAfterPlayMode = 10.0;
// usleep counts microseconds, so this is a tenth of a millisecond.
constexpr useconds_t kBitRateToFrameRatePause = 100;
constexpr int kPresetCallMode = 101;
constexpr int kPresetSetMode = 102;
constexpr int kPresets = 16;
constexpr int kDefaultBrightness = 1;
constexpr int kDefaultContrast = 128;

// Resolution codes in the order the button steps through them.
constexpr int kVGA = 0, kQVGA = 1, k720P = 3;

struct PlayMode {
  const char* log;
  int bitRate, frameRate, resolution;
};
// The row index is the tag of the tapped button, so the rows must stay in the order of the titles
// buildDialogs gives seeMoreDialog.
constexpr PlayMode kPlayModes[] = {
    {"质量优先", 2500, 10, kVGA}, {"速度优先", 800, 20, kQVGA}, {"画质中等", 1300, 15, kVGA}};

// These values must equal the type numbers buildDialogs passes for the same dialogs, where they
// are written as plain literals.
enum DialogType { kPlayModeDialog = 2, kPowerLineDialog = 4, kAlarmDialog = 5 };

}  // namespace

// A P2P camera gets every command, whatever the reach. For an HTTP camera a P2POnly command is
// dropped without a word, and httpStep matters only on that path.
void PlayViewController::sendPtz(int command, Reach reach, int httpStep) {
  if (isP2P) {
    if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->PTZ_Control(strDID.c_str(), command);
  } else if (reach == Reach::BothPaths && netUtiles) {
    netUtiles->PTZControl(m_strIp, m_strPort, m_strUser, m_strPwd, command, httpStep);
  }
}

// Routes like sendPtz. Nothing is returned, so callers update their buttons and fields without
// knowing whether a request went out.
void PlayViewController::sendCameraControl(int param, int value, Reach reach) {
  if (isP2P) {
    if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->CameraControl(strDID.c_str(), param, value);
  } else if (reach == Reach::BothPaths && netUtiles) {
    netUtiles->CameraControl(m_strIp, m_strPort, m_strUser, m_strPwd, param, value);
  }
}

// Run this after buildWidgets: the two sliders are used without a null check, while the arrows and
// the microphone may be absent.
void PlayViewController::connectControls() {
  struct Arrow {
    orvella::Button* button;
    int pressed, released;
  };
  // Each arrow steers for as long as it is held: the left one sends 100 on touch down and 5 when
  // the finger lifts inside it.
  const Arrow arrows[] = {{btnLeft.get(), kPtzLeftPressed, kPtzLeftStop},
                          {btnRight.get(), kPtzRightPressed, kPtzRightStop},
                          {btnUp.get(), kPtzUpPressed, kPtzUpStop},
                          {btnDown.get(), kPtzDownPressed, kPtzDownStop}};
  // The command is captured by value because the arrows table is gone by the time a button fires.
  auto sendsPtz = [this](int command) {
    return Hop::guard(*this, [command](PlayViewController& self, orvella::Control&) {
      self.arrowPressed(command);
    });
  };
  for (const Arrow& arrow : arrows) {
    if (!arrow.button) continue;
    arrow.button->addAction(ControlEvent::TouchDown, sendsPtz(arrow.pressed));
    arrow.button->addAction(ControlEvent::TouchUpInside, sendsPtz(arrow.released));
  }
  auto calls = [this](void (PlayViewController::*action)()) {
    return Hop::guard(*this,
                      [action](PlayViewController& self, orvella::Control&) { (self.*action)(); });
  };
  // The sliders act on the finger lifting, not on each change of value, so a drag does not flood
  // the camera with requests.
  sliderContrast->addAction(ControlEvent::TouchUpInside,
                            calls(&PlayViewController::updateContrast));
  sliderBrightness->addAction(ControlEvent::TouchUpInside,
                              calls(&PlayViewController::updateBrightness));
  if (btnMicrophone) {
    // Push-to-talk: holding the button stops listening and starts talk, and letting go ends talk
    // and schedules listening again.
    btnMicrophone->addAction(ControlEvent::TouchDown,
                             calls(&PlayViewController::btnOpenTalkCloseListen));
    btnMicrophone->addAction(ControlEvent::TouchUpInside,
                             calls(&PlayViewController::btnOpenListenCloseTalk));
  }
}

void PlayViewController::arrowPressed(int command) { sendPtz(command, Reach::P2POnly); }

void PlayViewController::ptzImageTouched(int tag) {
  // Indexed by the tags buildSteeringArrows hands out in the order up, down, left, right: tag 2
  // sends kPtzLeft. Keep both orders the same.
  static constexpr int kByTag[] = {kPtzUp, kPtzDown, kPtzLeft, kPtzRight};
  if (tag >= 0 && tag < 4) sendPtz(kByTag[tag], Reach::P2POnly);
}

// ---- Swipe over the picture ---------------------------------------------------------------------

void PlayViewController::touchesBegan(const orvella::TouchSet& touches) {
  log("touchesBegan");
  // Kept in the picture's own coordinates, as swipeSteer converts the end point the same way
  // before subtracting.
  if (!touches.empty() && imgView) beginPoint = imgView->convertFromWindow(touches[0].location);
}

void PlayViewController::swipeSteer(orvella::Point endInWindow) {
  if (!bPlaying || !imgView) return;
  const orvella::Point end = imgView->convertFromWindow(endInWindow);
  const int startX = static_cast<int>(beginPoint.x);
  // Only the start is checked, and only across the width; the finger may leave the picture before
  // it lifts.
  if (startX < 0 || startX > imgView->frame().width()) return;
  const int dx = static_cast<int>(end.x) - startX;
  const int dy = static_cast<int>(end.y) - static_cast<int>(beginPoint.y);
  // The picture follows the finger: dragging it left turns the camera right, up turns it down.
  if (std::abs(dx) >= kSwipeMinimum) {
    log(dx < 0 ? "left" : "right");
    sendPtz(dx < 0 ? kPtzRight : kPtzLeft, Reach::BothPaths, kSwipeStep);
    // A slanted swipe can send two commands: dx -80 and dy 70 send kPtzRight, then kPtzUp. If the
    // spinner of an earlier swipe is still showing, the horizontal command has gone out but the
    // vertical one is skipped.
    if (!showSwipe()) return;
  }
  if (std::abs(dy) > kSwipeMinimum) {
    log(dy < 0 ? "up" : "down");
    sendPtz(dy < 0 ? kPtzDown : kPtzUp, Reach::BothPaths, kSwipeStep);
    showSwipe();
  }
}

// Shows the spinner for a while after a swipe command; false when it already shows one.
bool PlayViewController::showSwipe() {
  // Keeps a single hide timer pending, so a swipe during the two seconds does not lengthen the
  // spinner's time.
  if (isMove) return false;
  isMove = true;
  showSpinner();
  scheduleOnMain(kSwipeShown, &PlayViewController::hindeProgressView);
  return true;
}

void PlayViewController::hindeProgressView() {
  // Cleared even when there is no spinner view, since showSwipe refuses for as long as it is set.
  isMove = false;
  if (progressView) progressView->setHidden(true);
}

void PlayViewController::showSpinner() {
  if (!progressView) return;
  progressView->setHidden(false);
  progressView->startAnimating();
}

// ---- Patrols, presets, mirrors ------------------------------------------------------------------

void PlayViewController::btnTourVertical() {
  // The flag still holds the state before the tap here: a running patrol gets the stop code, an
  // idle one the start code. It is flipped last, after the button has been given the new state.
  sendPtz(m_bPtzIsUpDown ? kPtzVerticalPatrolStop : kPtzVerticalPatrol, Reach::BothPaths);
  playTopToolBar->SetBtnSelect(!m_bPtzIsUpDown, 1);
  m_bPtzIsUpDown = !m_bPtzIsUpDown;
}

void PlayViewController::btnTourHorizonal() {
  sendPtz(m_bPtzIsLeftRight ? kPtzHorizontalPatrolStop : kPtzHorizontalPatrol, Reach::BothPaths);
  playTopToolBar->SetBtnSelect(!m_bPtzIsLeftRight, 2);
  m_bPtzIsLeftRight = !m_bPtzIsLeftRight;
}

void PlayViewController::presetDialogOnClick(int tag) {
  log("presetDialogOnClick  tag=%d", tag);
  if (tag == kPresetCallMode || tag == kPresetSetMode) {
    // The mode buttons only choose what the numbered buttons will do, so the dialog stays open for
    // the choice of a preset.
    isCallPreset = tag == kPresetCallMode;
    return;
  }
  // Preset 3 sends 31 + 2 * 2 = 35 in call mode and 34 in set mode. A tag outside 1 to 16 sends
  // nothing and just closes the dialog.
  if (tag >= 1 && tag <= kPresets)
    sendPtz((isCallPreset ? kPtzCallPreset1 : kPtzSetPreset1) + 2 * (tag - 1), Reach::BothPaths);
  closePopup(Popup::Preset);
}

void PlayViewController::btnVerticalMirror() {
  const bool upDown = !m_bUpDownMirror;
  playTopToolBar->SetBtnSelect(upDown, 3);
  // One param carries both mirrors, up-down worth 1 and left-right worth 2, so the other mirror's
  // state must be sent along or it would be switched off. Turning this one on while left-right is
  // on sends 3.
  sendCameraControl(kParamMirror, upDown + 2 * m_bLeftRightMirror, Reach::BothPaths);
  m_bUpDownMirror = upDown;
}

void PlayViewController::btnHorizonalMirror() {
  const bool leftRight = !m_bLeftRightMirror;
  playTopToolBar->SetBtnSelect(leftRight, 4);
  sendCameraControl(kParamMirror, 2 * leftRight + m_bUpDownMirror, Reach::BothPaths);
  m_bLeftRightMirror = leftRight;
}

// ---- Resolution and play modes ------------------------------------------------------------------

void PlayViewController::btnResolution() {
  // The next step depends on the current resolution and the codec, so a P2P camera has to have
  // both flags set first.
  if (isP2P && !(bGetVideoParams && m_bGetStreamCodecType)) return;
  // Read once, so the whole chain below decides on a single value even if the field changes
  // meanwhile.
  const int current = nResolution;
  int next;
  // A JPEG stream swaps between two codes, and any code but kVGA goes back to kVGA. Other streams
  // step 0, 1, 3, 0, and an unknown code ends the method before anything is sent.
  if (m_StreamCodecType == STREAM_CODEC_JPEG) {
    next = current == kVGA ? kQVGA : kVGA;
  } else if (current == kVGA) {
    next = kQVGA;
  } else if (current == kQVGA) {
    next = k720P;
  } else if (current == k720P) {
    next = kVGA;
  } else {
    return;
  }
  showSpinner();
  nResolution = next;
  sendCameraControl(kParamResolution, next, Reach::BothPaths);
  scheduleOnMain(kParamsAfterResolution, &PlayViewController::getCameraParams);
}

void PlayViewController::setResolution() {
  log("setResolution...nResolution=%d", nResolution.load());
  // Sends whatever nResolution holds when the timer fires, so a step of the resolution button made
  // during the ten-second wait replaces the play mode's choice.
  sendCameraControl(kParamResolution, nResolution, Reach::BothPaths);
  scheduleOnMain(kParamsAfterResolution, &PlayViewController::getCameraParams);
  if (progressView) progressView->setHidden(true);
}

void PlayViewController::mySetDialogOnClick(int tag, int type) {
  log("mySetDialogOnClick type=%d tag=%d", type, tag);
  if (type == kPlayModeDialog) {
    playModeChosen(tag);
  } else if (type == kPowerLineDialog) {
    powerLineChosen(tag);
  } else if (type == kAlarmDialog) {
    if ((tag == 0 || tag == 1) && m_pPPPPChannelMgt)
      m_pPPPPChannelMgt->SetPlayAlarm(strDID.c_str(), 0, 0);
    togglePopup(Popup::Alarm);
  }
}

void PlayViewController::playModeChosen(int tag) {
  // The tap came from the open dialog, so toggling closes it.
  togglePopup(Popup::PlayMode);
  showSpinner();
  if (tag < 0 || tag >= static_cast<int>(std::size(kPlayModes))) return;
  const PlayMode& mode = kPlayModes[tag];
  log("%s", mode.log);
  for (int i = 0; i < static_cast<int>(std::size(kPlayModes)); ++i)
    seeMoreDialog->setBtnSelected(i == tag, i);
  // Tag 1 sends bit rate 800, then frame rate 20, and ten seconds later resolution 1 through
  // setResolution.
  sendCameraControl(kParamBitRate, mode.bitRate, Reach::BothPaths);
  usleep(kBitRateToFrameRatePause);
  sendCameraControl(kParamFrameRate, mode.frameRate, Reach::BothPaths);
  // The scheduled method takes no argument, so the target travels in this field.
  nResolution = mode.resolution;
  scheduleOnMain(kResolutionAfterPlayMode, &PlayViewController::setResolution);
}

void PlayViewController::powerLineChosen(int tag) {
  togglePopup(Popup::PowerLine);
  if (tag != 0 && tag != 1) return;
  waveDialog->setBtnSelected(tag == 0, 0);
  waveDialog->setBtnSelected(tag == 1, 1);
  // The tag itself is the value sent, 0 for the 50Hz button and 1 for the 60Hz one, so the titles
  // in buildDialogs must keep that order.
  sendCameraControl(kParamMainsFrequency, tag, Reach::P2POnly);
}

// ---- Picture settings, LED, I/O output ----------------------------------------------------------

void PlayViewController::toggleSlider(bool contrast) {
  // A reference, so the flip below lands in the member. The two sliders toggle independently and
  // can both be showing.
  bool& shown = contrast ? m_bContrastShow : m_bBrightnessShow;
  shown = !shown;
  (contrast ? labelContrast : labelBrightness)->setHidden(!shown);
  (contrast ? sliderContrast : sliderBrightness)->setHidden(!shown);
}

void PlayViewController::updateContrast() {
  const double f = sliderContrast->value();
  if (isP2P) log("sliderContrast....f=%f", f);
  // The cast drops the fraction: 128.7 is sent as 128.
  sendCameraControl(kParamContrast, static_cast<int>(f), Reach::BothPaths);
}

void PlayViewController::updateBrightness() {
  const double f = sliderBrightness->value();
  if (isP2P) log("updateBrightness....f=%f", f);
  sendCameraControl(kParamBrightness, static_cast<int>(f), Reach::BothPaths);
}

void PlayViewController::btnDefaultCameraParam() {
  sliderBrightness->setValue(kDefaultBrightness);
  sliderContrast->setValue(kDefaultContrast);
  // The sliders' own requests hang on a finger lifting, so the defaults are sent explicitly.
  // Brightness 1 is the bottom of the slider range and contrast 128 its middle.
  sendCameraControl(kParamBrightness, kDefaultBrightness, Reach::BothPaths);
  sendCameraControl(kParamContrast, kDefaultContrast, Reach::BothPaths);
  CustomToast::showWithText(orvella::localized("DefaultVideoParams"), view(), true);
}

void PlayViewController::btnLed(bool on) {
  sendCameraControl(kParamInfraredLed, on ? 1 : 0, Reach::P2POnly);
  // Buttons 4 and 5 act as an on/off pair and show the last request, not an answer from the
  // camera.
  verScrollToolBar->setBtnSelected(on, 4);
  verScrollToolBar->setBtnSelected(!on, 5);
}

void PlayViewController::btnGPIO(bool on) {
  sendPtz(on ? kPtzOutputOn : kPtzOutputOff, Reach::P2POnly);
  verScrollToolBar->setBtnSelected(on, 6);
  verScrollToolBar->setBtnSelected(!on, 7);
}
