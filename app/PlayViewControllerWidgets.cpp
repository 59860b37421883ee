// The live view's widgets: the bars, dialogs, sliders, arrows and labels built when the view
// loads, what a tap on a bar or the side bar does, and where each pop-up slides.
#include <algorithm>

#include "app/MyPlayToolbar.h"
#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "app/PresetDialog.h"
#include "app/SlideAnimation.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "ui-common/Hop.h"

using orvella::Color;
using orvella::localized;
using orvella::log;
using orvella::Rect;

namespace {

// One level fills all three colour channels; the alpha is separate.
Color grey(double white, double alpha) { return Color{white, white, white, alpha}; }

// Comes back hidden and without text or frame; buildLabels measures the text with this font and
// sets the frame.
std::shared_ptr<orvella::Label> makeOnScreenLabel() {
  auto label = std::make_shared<orvella::Label>();
  label->setFont(orvella::Font{"Arial", 18, false});
  label->setNumberOfLines(0);
  label->setLineBreak(orvella::LineBreak::WordWrap);
  label->setBackgroundColor(Color::white(0.3));
  label->setCornerRadius(2);
  label->setClipsToBounds(true);
  label->setHidden(true);
  return label;
}
}  // namespace

// ---- Building -----------------------------------------------------------------------------------

void PlayViewController::buildSteeringArrows() {
  for (auto* arrow : {imgUp.get(), imgDown.get(), imgLeft.get(), imgRight.get()})
    if (arrow) arrow->setHidden(true);
  int tag = 0;
  for (auto* arrow : {imgUp.get(), imgDown.get(), imgLeft.get(), imgRight.get()}) {
    if (!arrow) continue;
    // The tag is the index into the command table of ptzImageTouched, so this list must keep the
    // order up, down, left, right.
    arrow->setTag(tag++);
    arrow->setUserInteractionEnabled(true);
    // Steering by the arrow pictures belongs to the camera controls.
    arrow->addGestureRecognizer(std::make_shared<orvella::TapGestureRecognizer>(
        Hop::guard(*this, [](PlayViewController& self, orvella::GestureRecognizer& g) {
          // The tag is read back from the tapped view, which lets one handler serve all the arrow
          // pictures.
          self.ptzImageTouched(g.view()->tag());
        })));
  }
}

void PlayViewController::buildTapView() {
  tapView = std::make_shared<orvella::View>(Rect(0, 0, L, S));
  tapView->setBackgroundColor(grey(0.392, 0.5));
  tapView->addGestureRecognizer(std::make_shared<orvella::TapGestureRecognizer>(Hop::guard(
      *this, [](PlayViewController& self, orvella::GestureRecognizer&) { self.playViewTouch(); })));
  view()->addSubview(tapView);
  // Sent behind its siblings so that it takes only the taps no other widget claims; it has to be a
  // subview before it can be moved.
  view()->sendSubviewToBack(tapView.get());
}

// The builders must all run before the loop, which dereferences every pointer in its list.
void PlayViewController::buildWidgets() {
  const bool phone = OrvellaAppDelegate::isiPhone();
  buildDialogs(phone);
  buildSideBar(phone);
  buildToolBars(phone);
  buildPictureSliders();
  // The order of the list is the stacking order, later views on top. The bars follow the dialogs,
  // so a dialog slides out from beneath the top bar, and the sliders follow the labels that serve
  // as their backdrops.
  for (orvella::View* v : std::initializer_list<orvella::View*>{
           setDialog.get(), preDialog.get(), seeMoreDialog.get(), waveDialog.get(),
           alarmDialog.get(), verScrollToolBar.get(), playTopToolBar.get(), playBottomToolBar.get(),
           labelContrast.get(), labelBrightness.get(), sliderContrast.get(),
           sliderBrightness.get()})
    view()->addSubview(v->shared_from_this());
  placeArrowButtons();
}

// The dialogs are placed just outside the view, above its top or left of its edge, and slide in
// later. A frame changed here needs its offset in placeOf changed too: seeMoreDialog starts at y
// -130 and its offset of 175 brings it to 45, just under the 40-point top bar.
void PlayViewController::buildDialogs(bool phone) {
  setDialog = std::make_shared<MySetDialog>(Rect(-80, 50, 80, 180), 4);
  setDialog->setBackgroundColor(grey(0.5, 0.8));
  setDialog->setBtnImag("Led.png", 0);
  setDialog->setBtnImag("led_open.png", 1);
  setDialog->setBtnTitle(localized("preset"), 2);
  setDialog->setBtnTitle(localized("play_watchmode"), 3);
  setDialog->setMType(1);

  preDialog = std::make_shared<PresetDialog>(Rect(L - (phone ? 231 : 240), -190, 200, 190), 4);
  preDialog->setBackgroundColor(grey(0.5, 0.8));

  // The button count comes from the titles, and a title's position becomes the button's index. The
  // type is what mySetDialogOnClick branches on, so it must match DialogType there.
  auto dialog = [this](const Rect& frame, std::vector<std::string> titles, int type) {
    auto d = std::make_shared<MySetDialog>(frame, static_cast<int>(titles.size()));
    for (size_t i = 0; i < titles.size(); ++i) d->setBtnTitle(titles[i], static_cast<int>(i));
    d->setMType(type);
    d->setDiaDelegate(this);
    return d;
  };
  // The titles must keep the order of the rows in kPlayModes, because the tapped index picks the
  // row.
  seeMoreDialog = dialog(
      Rect(100, -130, 120, 130),
      {localized("play_goodvalue"), localized("play_fastspeed"), localized("play_goodfast")}, 2);
  // Starts 60 points higher than its own height requires, and its larger offset of 225 makes up
  // for that: it ends at y 45, like the play mode dialog.
  waveDialog = dialog(Rect(100, -180, 120, 120), {"50Hz", "60Hz"}, 4);
  alarmDialog = dialog(Rect((L - 120) * 0.5, -120, 120, 120),
                       {localized("play_alarmopen"), localized("play_alarmclose")}, 5);
  setDialog->setDiaDelegate(this);
  preDialog->setDiaDelegate(this);
}

void PlayViewController::buildSideBar(bool phone) {
  // The bar is 40 wide and starts at x -50, so it waits 10 points outside the left edge; the
  // offset of 50 in placeOf brings it to 0. Its y of 41 clears the top bar.
  verScrollToolBar = std::make_shared<MyVerticalScrollToolBar>(Rect(-50, 41, 40, phone ? 200 : 440),
                                                               10, 1.0f, phone);
  verScrollToolBar->setBtnTitle(localized("play_mode"), 0);
  verScrollToolBar->setBtnTitleColor(Color::white(), orvella::ControlState::Normal, 0);
  const char* sideImages[] = {"contrast.png",   "brightness.png", "ptzdefault.png",
                              "led_open.png",   "led_close.png",  "gpio_open.png",
                              "gpio_close.png", "waves.png",      "playalarm.png"};
  // Button 0 carries a title, so the pictures start at button 1: sideImages[3] lands on button 4,
  // which VerScrollBarClick treats as LED on. Moving a picture means moving its case too, and
  // btnLed and btnGPIO select their buttons by the same numbers.
  for (int i = 0; i < 9; ++i) verScrollToolBar->setBtnImag(sideImages[i], i + 1);
  verScrollToolBar->setMType(0);
  verScrollToolBar->setDelegate(this);
}

void PlayViewController::buildToolBars(bool phone) {
  // Both bars share this layout of eight buttons, with plain text on 5 and a wider button 6. The
  // type tells playToolbarClick which bar was tapped, 0 for the top and 1 for the bottom.
  auto bar = [&](const Rect& frame, int type) {
    auto b = std::make_shared<MyPlayToolbar>(frame, 8);
    if (!phone) b->setMSpace(10);
    b->SetBtnWidth(60, 6);
    b->SetBtnTitleColor(Color::white(), orvella::ControlState::Normal, 5);
    b->SetBtnBackgroudColor(Color::clear(), 5);
    b->SetBtnBackgroudImage("", orvella::ControlState::Highlighted, 5);
    b->SetBtnBackgroudImage("", orvella::ControlState::Selected, 5);
    // Answers no touch, yet at full strength: a disabled button's fading made the camera name
    // unreadable over bright video.
    b->SetBtnTouchable(false, 5);
    b->setMType(type);
    b->setDelegate(this);
    return b;
  };
  playTopToolBar = bar(Rect(0, 0, L, 40), 0);
  const char* topImages[] = {"more.png", "vert_tour.png", "hori_tour.png", "hori_mirror.png",
                             "vert_mirror.png"};
  // Pictures fill buttons 0 to 4; 5 shows the camera name, 6 a title and 7 the exit picture. The
  // indexes are those of the cases in playToolbarClick.
  for (int i = 0; i < 5; ++i)
    playTopToolBar->SetBtnImage(topImages[i], orvella::ControlState::Normal, i);
  playTopToolBar->SetBtnImage("exitbutton.png", orvella::ControlState::Normal, 7);
  playTopToolBar->SetBtnTitle("Preset", 6);
  playTopToolBar->SetBtnTitle(cameraName, 5);

  playBottomToolBar = bar(Rect(0, S - 40, L, 40), 1);
  const char* bottomImages[] = {"takepic.png", "record.png", "audio.png"};
  for (int i = 0; i < 3; ++i)
    playBottomToolBar->SetBtnImage(bottomImages[i], orvella::ControlState::Normal, i);
  playBottomToolBar->SetBtnImage("ptz_playmode_enlarge.png", orvella::ControlState::Normal, 7);
  playBottomToolBar->SetBtnTitle("QVGA", 6);
  playBottomToolBar->SetBtnTitleColor(Color::white(), orvella::ControlState::Normal, 6);
  // The picture, record and zoom buttons start disabled, while sound, resolution and screen
  // switching can be tapped at once.
  for (int i : {0, 1, 3, 4}) playBottomToolBar->SetBtnEnable(false, i);
}

// The picture sliders' values follow the camera; moving them is a camera control.
void PlayViewController::buildPictureSliders() {
  auto backdrop = [&](double x) {
    // Ten points taller than the upright slider, which leaves 5 at each end. The radius of 15 is
    // half the width, so the ends are fully round.
    auto label = std::make_shared<orvella::Label>(Rect(x, (S - 170) * 0.5, 30, 170));
    label->setBackgroundColor(Color{0, 0, 0, 0.5});
    label->setCornerRadius(15);
    label->setClipsToBounds(true);
    label->setHidden(true);
    return label;
  };
  auto slider = [&](double x) {
    // A 160-point slider turned upright stands in (x, (S - 160) / 2, 30, 160), over its backdrop.
    auto s = std::make_shared<orvella::Slider>();
    // The frame describes the slider before its turn, centred on the backdrop. For x 50 it spans
    // -15 to 145 with its centre at 65, and turned about that centre it covers 50 to 80.
    s->setFrame(Rect(x + 15 - 80, (S - 30) * 0.5, 160, 30));
    s->setTransform({-90, 1});
    // The range has to include the values btnDefaultCameraParam sets, 1 and 128.
    s->setRange(1.0, 255.0);
    s->setHidden(true);
    return s;
  };
  labelContrast = backdrop(50);
  sliderContrast = slider(50);
  // Backdrop and slider take the same x, or the slider would stand beside its backdrop.
  labelBrightness = backdrop(L - 50);
  sliderBrightness = slider(L - 50);
}

// Arrow buttons and the microphone: their actions are camera controls and talk-back.
void PlayViewController::placeArrowButtons() {
  const double side = 45;
  const std::pair<orvella::Button*, Rect> arrows[] = {
      {btnLeft.get(), Rect(0, (S - side) * 0.5, side, side)},
      {btnRight.get(), Rect(L - side, (S - side) * 0.5, side, side)},
      {btnUp.get(), Rect((L - side) * 0.5, 0, side, side)},
      {btnDown.get(), Rect((L - side) * 0.5, S - side, side, side)}};
  for (const auto& [button, frame] : arrows)
    if (button) button->setFrame(frame);
  if (btnMicrophone) {
    btnMicrophone->setBackgroundImage("microphoneselected.png", orvella::ControlState::Highlighted);
    btnMicrophone->setBackgroundImage("microphone.png", orvella::ControlState::Normal);
    btnMicrophone->setBackgroundColor(Color::clear());
    Rect f = btnMicrophone->frame();
    // Parks the button 150 points to the right of its resting place, which is 10 points inside the
    // edge; btnSpeak slides it by -150. With a width of 60 it waits at L + 80 and shows at L - 70.
    // The two 150s must stay equal.
    f.origin.x = L - f.width() - 10 + 150;
    btnMicrophone->setFrame(f);
  }
}

void PlayViewController::buildLabels() {
  OSDLabel = makeOnScreenLabel();
  OSDLabel->setText(cameraName);
  const orvella::Size name = orvella::measureText(cameraName, OSDLabel->font(), 170);
  // A long name may need several lines, but the label never gets taller than 100 points.
  OSDLabel->setFrame(Rect(10, 10, name.width, std::min(name.height, 100.0)));
  view()->addSubview(OSDLabel);

  TimeStampLabel = makeOnScreenLabel();
  // The sample only supplies the size: the label is measured once, for a full date and time, and
  // placed so that it ends 10 points short of the right edge.
  const orvella::Size time = orvella::measureText("2012-07-04 08:05:30", TimeStampLabel->font());
  TimeStampLabel->setFrame(Rect(L - 10 - time.width, 10, time.width, time.height));
  view()->addSubview(TimeStampLabel);
}

// ---- Widget taps --------------------------------------------------------------------------------

void PlayViewController::playToolbarClick(int type, int index) {
  // Index 5 has no case in either bar, as the button showing the camera name answers no touch.
  if (type == 0) {
    switch (index) {
      case 0:  // btnMenu
        togglePopup(Popup::SideBar);
        closePopup(Popup::Preset);
        break;
      case 1:
        btnTourVertical();
        break;
      case 2:
        btnTourHorizonal();
        break;
      case 3:
        btnVerticalMirror();
        break;
      case 4:
        btnHorizonalMirror();
        break;
      case 6:  // btnPreset
        // These pop-ups also come down from the top, so they are put away first; the side bar may
        // stay open.
        for (Popup p : {Popup::FrameRate, Popup::PlayMode, Popup::PowerLine, Popup::Alarm})
          closePopup(p);
        togglePopup(Popup::Preset);
        break;
      case 7:
        btnExit();
        break;
      default:
        break;
    }
  } else if (type == 1) {
    switch (index) {
      case 0:
        btnTakePicture();
        break;
      case 1:
        btnRecordVidoe();
        break;
      case 2:
        btnSpeak();
        break;
      case 3:
        // Both zoom buttons send the value 1 under a param of their own, and only to a P2P camera.
        sendCameraControl(17, 1, Reach::P2POnly);
        break;  // btnZoomMinus
      case 4:
        sendCameraControl(18, 1, Reach::P2POnly);
        break;  // btnZoomPlus
      case 6:
        btnResolution();
        break;
      case 7:
        btnSwitchScreen();
        break;
      default:
        break;
    }
  }
}

// The indexes are the button positions set in buildSideBar. The type is ignored, since this
// handler serves a single bar.
void PlayViewController::VerScrollBarClick(int /*type*/, int index) {
  switch (index) {
    case 0:  // btnPlayMode
      closePopup(Popup::PowerLine);
      closePopup(Popup::Preset);
      togglePopup(Popup::PlayMode);
      break;
    case 1:
      toggleSlider(true);
      break;
    case 2:
      toggleSlider(false);
      break;
    case 3:
      btnDefaultCameraParam();
      break;
    case 4:
      btnLed(true);
      break;
    case 5:
      btnLed(false);
      break;
    case 6:
      btnGPIO(true);
      break;
    case 7:
      btnGPIO(false);
      break;
    case 8:  // btnWaves
      // The play mode and power line dialogs occupy the same columns, x 100 to 220, so they would
      // cover each other if both were open.
      for (Popup p : {Popup::PlayMode, Popup::Preset, Popup::Alarm}) closePopup(p);
      togglePopup(Popup::PowerLine);
      break;
    case 9:
      log("btnAlarm");
      for (Popup p : {Popup::PlayMode, Popup::Preset, Popup::PowerLine}) closePopup(p);
      togglePopup(Popup::Alarm);
      break;
    default:
      break;
  }
}

// Pairs each pop-up with the distance from its waiting place to its open one and with the flag
// that says it is open. The flag is returned as a pointer so that togglePopup can flip the member
// itself.
PlayViewController::PopupPlace PlayViewController::placeOf(Popup popup) {
  switch (popup) {
    case Popup::SideBar:
      return {verScrollToolBar.get(), SlideAxis::X, 50, &isSetDialogShow};
    case Popup::Preset:
      // From y -190 the offset of 240 brings the dialog to 50.
      return {preDialog.get(), SlideAxis::Y, 240, &isPresetDialogShow};
    case Popup::PlayMode:
      return {seeMoreDialog.get(), SlideAxis::Y, 175, &isSeeMoreDialogShow};
    case Popup::PowerLine:
      return {waveDialog.get(), SlideAxis::Y, 225, &isWaveDialogShow};
    case Popup::Alarm:
      return {alarmDialog.get(), SlideAxis::Y, 160, &isAlarmDialogShow};
    case Popup::FrameRate:
      // Leaves the switch for the return below, so every path returns a place. That view may be
      // null, which togglePopup checks.
      break;
  }
  return {frameDialog.get(), SlideAxis::Y, 225, &isFrameDialogShow};
}

void PlayViewController::togglePopup(Popup popup) {
  PopupPlace place = placeOf(popup);
  // Returns before the flag is touched, so a pop-up without a view never counts as open.
  if (!place.view) return;
  if (popup == Popup::Preset) log("showPresetDialog...");
  // Gets the flag as it was before the tap, so the same call slides a closed pop-up in and an open
  // one back out. The flag must therefore be flipped afterwards.
  slideView(*place.view, place.axis, place.offset, *place.shown);
  *place.shown = !*place.shown;
}

void PlayViewController::closePopup(Popup popup) {
  // Does nothing for a pop-up that is already closed, so the tap handlers can close whole groups
  // without checking each one.
  if (*placeOf(popup).shown) togglePopup(popup);
}
