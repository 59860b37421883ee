#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/LiveRecording.h"
#include "app/MoreViewPlayProtocol.h"
#include "app/MyPlayToolbarDelegate.h"
#include "app/MySetDialogDelegate.h"
#include "app/MyVerticalScrollToolBarDelegate.h"
#include "app/PresetDialogDelegate.h"
#include "app/SlideAnimation.h"
#include "app/VideoLayout.h"
#include "core/NotifyMessageProtocol.h"
#include "core/PPPPObjectProtocol.h"
#include "core/RecordFile.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"
#include "ui-common/FrameHandOver.h"

class PicPathManagement;
class RecPathManagement;
class NotifyEventProtocol;
class CPPPPChannelManagement;
class CCameraMediaSource;
class CCircleBuf;
class MyGLViewController;
class MyPlayToolbar;
class MySetDialog;
class MyVerticalScrollToolBar;
class NetWorkUtiles;
class PlayViewResultProtocol;
class PresetDialog;

// The full-screen landscape live view of one camera: it starts the camera's stream (through the
// channel manager, or its own HTTP stream source for a camera reached by address), shows the
// frames, resumes a lost stream, limits relay sessions and hands the last picture back on leaving.
// Frame, parameter and status callbacks arrive on worker threads; pictures reach the screen through
// its frame hand-over, every other widget change through the main-thread hop.
class PlayViewController : public orvella::ViewController,
                           public PPPPObjectProtocol,
                           public NotifyMessageProtocol,
                           public MoreViewPlayProtocol,
                           public MyPlayToolbarDelegate,
                           public MyVerticalScrollToolBarDelegate,
                           public MySetDialogDelegate,
                           public PresetDialogDelegate {
 public:
  // Relay sessions close after this many seconds of video.
  static constexpr int kRelayTimeoutSec = 180;

  explicit PlayViewController(const std::string& layoutName = "");
  ~PlayViewController() override;

  void setM_pPPPPChannelMgt(CPPPPChannelManagement* manager) { m_pPPPPChannelMgt = manager; }
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  void setPicNotifyDelegate(NotifyEventProtocol* receiver) { PicNotifyDelegate = receiver; }
  void setRecNotifyDelegate(NotifyEventProtocol* receiver) { RecNotifyDelegate = receiver; }
  void setIsP2P(bool p2p) { isP2P = p2p; }
  void setCameraName(const std::string& name) { cameraName = name; }
  void setStrDID(const std::string& did) { strDID = did; }
  void setM_nP2PMode(int mode) { m_nP2PMode = mode; }
  void setM_strUser(const std::string& user) { m_strUser = user; }
  void setM_strPwd(const std::string& pwd) { m_strPwd = pwd; }
  void setM_strIp(const std::string& ip) { m_strIp = ip; }
  void setM_strPort(const std::string& port) { m_strPort = port; }
  void setPlayViewResultDelegate(PlayViewResultProtocol* receiver) {
    playViewResultDelegate = receiver;
  }
  void setNetUtiles(NetWorkUtiles* client) { netUtiles = client; }
  void setIsMoreView(bool more) { isMoreView = more; }

  const std::string& strCameraName() const { return cameraName; }
  const std::string& strCameraDID() const { return strDID; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  unsigned supportedOrientations() const override { return orvella::kLandscape; }
  orvella::OutletTable outlets() override;
  void touchesBegan(const orvella::TouchSet& touches) override;
  void touchesMoved(const orvella::TouchSet& touches) override;
  void touchesEnded(const orvella::TouchSet& touches) override;
  void touchesCancelled(const orvella::TouchSet& touches) override;

  // Stops the stream and leaves; bForce 1 closes without the disconnect toast.
  virtual void StopPlay(int bForce);
  // The user's way out (top toolbar button 7).
  void btnExit();
  void stopMoreViewPlay() override { StopPlay(1); }

  // Session and stream-source callbacks (worker threads).
  void PPPPStatus(const char* did, int statusType, int status) override;
  void ParamNotify(int type, const void* params) override;
  void CameraDefaultParams(int contrast, int bright, int resolution, int flip, int frame) override;
  void YUVNotify(const uint8_t* yuv, int length, int width, int height, unsigned timestamp,
                 const char* did) override;
  void ImageNotify(orvella::ImagePtr image, unsigned timestamp, const char* did) override;
  void AVData(const uint8_t* jpeg, int length, unsigned timestamp) override;
  void H264Data(const uint8_t* frame, int length, int type, unsigned timestamp,
                const char* did) override;
  void ImageData(const uint8_t* jpeg, int length, unsigned timestamp) override;
  void AudioDataBack(const uint8_t* pcm, int length) override;
  void DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS datetime) override;
  void NotifyMessage(int code) override;

  // Widget taps (main thread).
  void playToolbarClick(int type, int index) override;
  void VerScrollBarClick(int type, int index) override;
  void mySetDialogOnClick(int tag, int type) override;
  void presetDialogOnClick(int tag) override;

  // Display (main thread).
  void setDisplayMode();
  void btnSwitchScreen();
  void UpdateVieoDisplay();
  void updateVideoResolution();
  void playViewTouch();

  // Read by tests and the views above it.
  bool isStopped() const { return isStop; }
  bool isPlaying() const { return bPlaying; }
  int videoFormat() const { return m_videoFormat; }
  int displayMode() const { return m_nDisplayMode; }
  int secondsLeft() const { return m_nTimeoutSec; }
  int reconnectCount() const { return ddnsDisconnectNumber; }
  MyGLViewController* glView() const { return myGLViewController.get(); }
  // What became of the frames of the stream shown, stage by stage.
  FrameCounts::Figures frameCounts() const { return m_handOver.figures(); }
  MyPlayToolbar* topToolBar() const { return playTopToolBar.get(); }
  MyPlayToolbar* bottomToolBar() const { return playBottomToolBar.get(); }
  MyVerticalScrollToolBar* sideBar() const { return verScrollToolBar.get(); }
  PresetDialog* presetPad() const { return preDialog.get(); }
  MySetDialog* playModeDialog() const { return seeMoreDialog.get(); }
  MySetDialog* powerLineDialog() const { return waveDialog.get(); }
  MySetDialog* alarmChoiceDialog() const { return alarmDialog.get(); }
  orvella::Slider* contrastSlider() const { return sliderContrast.get(); }
  orvella::Slider* brightnessSlider() const { return sliderBrightness.get(); }
  bool isRecordingNow() const { return isRecording; }
  bool isListening() const { return isMicrophoneShow; }

  // Outlets of the layout.
  std::shared_ptr<orvella::ImageView> imgView;
  std::shared_ptr<orvella::ActivityIndicator> progressView;
  std::shared_ptr<orvella::Label> LblProgress;
  std::shared_ptr<orvella::Label> timeoutLabel;
  std::shared_ptr<orvella::Button> btnLeft, btnRight, btnUp, btnDown;
  std::shared_ptr<orvella::Button> btnMicrophone;
  std::shared_ptr<orvella::Label> labelRecord;
  std::shared_ptr<orvella::Label> labelSpeed;
  std::shared_ptr<orvella::ImageView> imgUp, imgDown, imgLeft, imgRight;
  // Built in code.
  std::shared_ptr<orvella::Label> OSDLabel;
  std::shared_ptr<orvella::Label> TimeStampLabel;

 private:
  // viewDidLoad's steps.
  void measureScreen();
  void buildSteeringArrows();
  void buildTapView();
  void showConnecting();
  void askCameraClock();
  bool startStream();
  // The dialogs, side bar, tool bars and picture sliders, over the laid-out views.
  void buildWidgets();
  void buildDialogs(bool phone);
  void buildSideBar(bool phone);
  void buildToolBars(bool phone);
  void buildPictureSliders();
  void placeArrowButtons();
  void buildLabels();
  void StartPlay();
  void startP2PStream();
  void getCameraParams();
  void releaseStream();
  void destroyMediaSource();
  // The newest picture on the main thread; false once the view is closing.
  bool showPicture(const FramePicture& picture);
  void firstPicture(const FramePicture& picture);
  void countLiveFrames();
  void noteVideoSize(int width, int height);
  void setTimeText(const std::string& text);
  std::string timeText(unsigned timestamp) const;
  void CreateGLView();
  void updateImage(const orvella::ImagePtr& image);
  void enableButton();
  void hideProgress();
  void handleTimer();
  void reConnectLivestream();
  void checkReconnectOk();
  void ShowToolBar(bool show);
  void animationStop();
  void showFourBtn(bool hidden);
  orvella::ImagePtr lastPicture();
  // The pop-ups that slide in over the picture, each with its open flag.
  enum class Popup { SideBar, Preset, PlayMode, PowerLine, Alarm, FrameRate };
  struct PopupPlace {
    orvella::View* view;
    SlideAxis axis;
    double offset;
    bool* shown;
  };
  PopupPlace placeOf(Popup popup);
  void togglePopup(Popup popup);
  void closePopup(Popup popup);
  orvella::View* zoomTarget() const;
  void scheduleOnMain(double delay, void (PlayViewController::*action)());

  // Camera controls. A P2P-only control reaches a camera reached by address nowhere: it names
  // the view's device ID, which such a camera has not.
  enum class Reach { P2POnly, BothPaths };
  void sendPtz(int command, Reach reach, int httpStep = 0);
  void sendCameraControl(int param, int value, Reach reach);
  void connectControls();
  void arrowPressed(int command);
  void ptzImageTouched(int tag);
  void swipeSteer(orvella::Point end);
  bool showSwipe();
  void hindeProgressView();
  void showSpinner();
  void btnTourVertical();
  void btnTourHorizonal();
  void btnVerticalMirror();
  void btnHorizonalMirror();
  void btnResolution();
  void setResolution();
  void toggleSlider(bool contrast);
  void updateContrast();
  void updateBrightness();
  void btnDefaultCameraParam();
  void btnLed(bool on);
  void btnGPIO(bool on);
  void playModeChosen(int tag);
  void powerLineChosen(int tag);

  // Pictures, recording, listening and talk.
  void btnTakePicture();
  bool savePicture(const orvella::ImagePtr& picture);
  orvella::ImagePtr pictureToSave();
  std::string cameraKey() const { return isP2P ? strDID : m_strIp; }
  void btnRecordVidoe();
  void startRecording();
  void stopRecording();
  void endRecording();
  bool isOutOfMemory();
  void checkSpaceWhileRecording(bool due);
  void stopRecordForMemoryOver();
  void btnSpeak();
  void btnOpenTalkCloseListen();
  void btnOpenListenCloseTalk();
  void delayOpenAudio();
  void StartAudio();
  void StopAudio();
  void StartTalk();
  void StopTalk();
  // Tells the person, once per view, that there is no sound device to listen or talk with.
  void tellWhenNoSoundDevice(bool capture);

  // Inputs.
  CPPPPChannelManagement* m_pPPPPChannelMgt = nullptr;
  PicPathManagement* m_pPicPathMgt = nullptr;
  RecPathManagement* m_pRecPathMgt = nullptr;
  NotifyEventProtocol* PicNotifyDelegate = nullptr;
  NotifyEventProtocol* RecNotifyDelegate = nullptr;
  bool isP2P = true;
  std::string cameraName;
  std::string strDID;
  int m_nP2PMode = 1;
  std::string m_strIp, m_strPort, m_strUser, m_strPwd;
  NetWorkUtiles* netUtiles = nullptr;
  PlayViewResultProtocol* playViewResultDelegate = nullptr;
  bool isMoreView = false;

  // Widgets.
  std::shared_ptr<MyGLViewController> myGLViewController;
  std::shared_ptr<orvella::View> tapView;
  std::shared_ptr<MyPlayToolbar> playTopToolBar, playBottomToolBar;
  std::shared_ptr<MyVerticalScrollToolBar> verScrollToolBar;
  std::shared_ptr<MySetDialog> setDialog, seeMoreDialog, waveDialog, alarmDialog, frameDialog;
  std::shared_ptr<PresetDialog> preDialog;
  std::shared_ptr<orvella::Label> labelContrast, labelBrightness;
  std::shared_ptr<orvella::Slider> sliderContrast, sliderBrightness;

  // State touched by worker threads.
  std::atomic<bool> isStop{false};
  std::atomic<bool> bManualStop{false};
  std::atomic<bool> isDataComeback{false};
  std::atomic<bool> isDelayOpenAudio{false};
  std::atomic<bool> bPlaying{false};
  // A REC_VIDEO_FORMAT once the first picture came.
  static constexpr int kVideoFormatUnknown = -1;
  std::atomic<int> m_videoFormat{kVideoFormatUnknown};
  std::atomic<int> m_StreamCodecType{STREAM_CODEC_H264};
  std::atomic<bool> m_bGetStreamCodecType{false};
  std::atomic<bool> bGetVideoParams{false};
  std::atomic<int> networkspeed{0};
  std::atomic<int> timezone{0};
  std::atomic<int> nResolution{0};
  std::atomic<int> m_Contrast{0}, m_Brightness{0}, m_nFlip{0}, mFrame{0};
  std::atomic<int> m_nVideoWidth{0}, m_nVideoHeight{0};
  // Pictures to the screen, and the last one for the snapshot and the list's thumbnail.
  FrameHandOver m_handOver;
  LiveRecording m_recording;
  std::atomic<bool> isRecording{false};

  // Main-thread state.
  orvella::ImagePtr imageSnapshot;
  orvella::TimerPtr timeoutTimer;
  orvella::TimerPtr reconnectCheckTimer;
  int m_nTimeoutSec = kRelayTimeoutSec;
  int ddnsDisconnectNumber = 0;
  int m_nDisplayMode = VIDEO_DISPLAY_NATURAL;
  int m_nScreenWidth = 0, m_nScreenHeight = 0;
  int L = 0, S = 0;
  bool m_bToolBarShow = true;
  bool noSoundDeviceTold = false;
  bool isFoutBtnShow = false;
  bool m_bContrastShow = false, m_bBrightnessShow = false;
  bool m_bUpDownMirror = false, m_bLeftRightMirror = false;
  bool m_bPtzIsUpDown = false, m_bPtzIsLeftRight = false;
  bool isCallPreset = true;
  orvella::Point beginPoint;
  bool isMove = false;
  bool isTakepicturing = false;
  bool isMicrophoneShow = false;
  std::string recordFileName, recordFilePath, recordFileDate;
  bool isSetDialogShow = false, isPresetDialogShow = false, isSeeMoreDialogShow = false;
  bool isFrameDialogShow = false, isAlarmDialogShow = false, isWaveDialogShow = false;
  bool isScale = false;
  double lastDistance = 0;
  double imgStartWidth = 0, imgStartHeight = 0;

  // Address cameras.
  std::unique_ptr<CCircleBuf> m_pVideoBuf;
  std::unique_ptr<CCameraMediaSource> m_pCameraMediaSource;
};

// Makes the live view on the layout given ("PlayView" or "PlayView_Ipad").
std::shared_ptr<PlayViewController> makePlayViewController(const std::string& layoutName);
