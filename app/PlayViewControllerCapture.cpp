// The live view's pictures, recordings, listening and push-to-talk: files go into the camera's
// folder and the snapshot and recording indexes; sound goes through the channel manager.
#include <ctime>

#include "app/CaptureFileName.h"
#include "app/CustomToast.h"
#include "app/FreeSpaceReport.h"
#include "app/MyPlayToolbar.h"
#include "app/PlayViewController.h"
#include "browser/NotifyEventProtocol.h"
#include "core/PPPPChannelManagement.h"
#include "platform/audio/AudioQueue.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "store/CameraFolder.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "ui-common/Hop.h"

using orvella::localized;
using orvella::log;

namespace {

constexpr const char* kFileTimeFormat = "yyyy-MM-dd_HH:mm:ss";
constexpr const char* kIndexDateFormat = "yyyy-MM-dd";
constexpr double kResumeListening = 3.0;
constexpr int kRecordButton = 1, kSoundButton = 2, kResolutionButton = 6;

std::string local(time_t time, const char* format) {
  return orvella::formatDate(time, format, false);
}

}  // namespace

// ---- Pictures -----------------------------------------------------------------------------------

void PlayViewController::btnTakePicture() {
  if (isTakepicturing) return;
  isTakepicturing = true;
  // A picture that could not be written is not reported as taken.
  const orvella::ImagePtr picture = pictureToSave();
  if (picture && savePicture(picture)) {
    CustomToast::showWithText(localized("TakePictureSuccess"), view(), true);
    log("拍照完成....");
    if (PicNotifyDelegate) PicNotifyDelegate->NotifyReloadData();
  }
  isTakepicturing = false;
}

// The last JPEG picture, or the last decoded frame; none before the first frame.
orvella::ImagePtr PlayViewController::pictureToSave() {
  if (m_videoFormat == REC_VIDEO_FORMAT_JPEG) return m_pPicPathMgt ? imageSnapshot : nullptr;
  if (m_videoFormat == REC_VIDEO_FORMAT_H264) return lastPicture();
  return nullptr;
}

bool PlayViewController::savePicture(const orvella::ImagePtr& picture) {
  const std::string folder = orvella::cameraFolderPath(cameraKey());
  if (!picture || folder.empty() || !orvella::createFolder(folder)) return false;
  // Name and index date from one reading of the clock, so both name the same day.
  const time_t now = std::time(nullptr);
  const std::string name =
      captureFileName(folder, cameraKey(), local(now, kFileTimeFormat), ".jpg");
  if (name.empty() || !orvella::writeFileAtomically(folder + "/" + name, picture->toJPEG(1.0)))
    return false;
  if (m_pPicPathMgt) m_pPicPathMgt->InsertPicPath(cameraKey(), local(now, kIndexDateFormat), name);
  return true;
}

// ---- Recording ----------------------------------------------------------------------------------

void PlayViewController::btnRecordVidoe() {
  if (m_videoFormat == kVideoFormatUnknown) return;
  if (m_recording.exists())
    stopRecording();
  else
    startRecording();
}

void PlayViewController::stopRecording() {
  if (labelRecord) labelRecord->setHidden(true);
  endRecording();
}

// Completes the file and gives the controls back; the resolution may change again.
void PlayViewController::endRecording() {
  playBottomToolBar->SetBtnEnable(true, kResolutionButton);
  playBottomToolBar->SetBtnTitleColor(orvella::Color::white(), orvella::ControlState::Normal,
                                      kResolutionButton);
  isRecording = false;
  m_recording.stop();
  if (RecNotifyDelegate) RecNotifyDelegate->NotifyReloadData();
  playBottomToolBar->SetBtnSelect(false, kRecordButton);
}

void PlayViewController::startRecording() {
  if (isOutOfMemory()) {
    CustomToast::showWithText(localized("deviceMemoryOver"), view(), true);
    return;
  }
  if (labelRecord) labelRecord->setHidden(false);
  const std::string folder = orvella::cameraFolderPath(cameraKey());
  if (!folder.empty()) orvella::createFolder(folder);
  const time_t now = std::time(nullptr);
  recordFileName = captureFileName(folder, cameraKey(), local(now, kFileTimeFormat), ".rec");
  recordFilePath = folder.empty() || recordFileName.empty() ? "" : folder + "/" + recordFileName;
  log("录像。。。recordFilePath=%s  cameraName=%s", recordFilePath.c_str(), cameraName.c_str());
  // A recording whose file cannot be made is not shown as running.
  if (!m_recording.start(recordFilePath, m_videoFormat, strDID)) {
    log("录像失败");
    if (labelRecord) labelRecord->setHidden(true);
    return;
  }
  recordFileDate = local(now, kIndexDateFormat);
  if (m_pRecPathMgt) m_pRecPathMgt->InsertPath(cameraKey(), recordFileDate, recordFileName);
  playBottomToolBar->SetBtnSelect(true, kRecordButton);
  playBottomToolBar->SetBtnEnable(false, kResolutionButton);
  playBottomToolBar->SetBtnTitleColor(orvella::Color::grey(), orvella::ControlState::Normal,
                                      kResolutionButton);
  isRecording = true;
}

// Reads the free space of the documents' file system, shows it on the recording label and says
// whether it is too short to record. Any thread.
bool PlayViewController::isOutOfMemory() {
  orvella::FileSystemSpace space;
  orvella::fileSystemSpace(orvella::documentsPath(), space);
  const FreeSpaceReport report = freeSpaceReport(space);
  if (!report.isShort) log("memory=%s", report.text.c_str());
  const std::string text = report.text + " " + localized("play_recording");
  Hop::post(*this, [text](PlayViewController& self) {
    if (self.labelRecord) self.labelRecord->setText(text);
  });
  return report.isShort;
}

void PlayViewController::checkSpaceWhileRecording(bool due) {
  if (due && isOutOfMemory())
    Hop::post(*this, [](PlayViewController& self) { self.stopRecordForMemoryOver(); });
}

// The label keeps the last free-space text.
void PlayViewController::stopRecordForMemoryOver() {
  if (isStop || !m_recording.exists()) return;
  endRecording();
  CustomToast::showWithText(localized("deviceMemoryOver"), view(), true);
}

// ---- Listening and talk -------------------------------------------------------------------------

void PlayViewController::btnSpeak() {
  isDelayOpenAudio = false;
  const bool wasListening = isMicrophoneShow;
  StopTalk();
  if (wasListening)
    StopAudio();
  else
    StartAudio();
  playBottomToolBar->SetBtnSelect(!wasListening, kSoundButton);
  // The microphone slides in from beyond the right edge while listening is on.
  if (btnMicrophone) slideView(*btnMicrophone, SlideAxis::X, -150, wasListening);
  isMicrophoneShow = !wasListening;
}

void PlayViewController::btnOpenTalkCloseListen() {
  log("btnOpenTalkCloseListen");
  // A resume still pending from the last release would start listening while talking.
  isDelayOpenAudio = false;
  StopAudio();
  StartTalk();
  playBottomToolBar->SetBtnImage("micro_on.png", orvella::ControlState::Selected, kSoundButton);
}

void PlayViewController::btnOpenListenCloseTalk() {
  log("btnOpenListenCloseTalk");
  StopTalk();
  isDelayOpenAudio = true;
  scheduleOnMain(kResumeListening, &PlayViewController::delayOpenAudio);
  playBottomToolBar->SetBtnImage("audio.png", orvella::ControlState::Selected, kSoundButton);
}

void PlayViewController::delayOpenAudio() {
  if (isDelayOpenAudio) StartAudio();
}

void PlayViewController::StartAudio() {
  if (!m_pPPPPChannelMgt) return;
  m_pPPPPChannelMgt->StartPPPPAudio(strDID.c_str());
  tellWhenNoSoundDevice(false);
}

void PlayViewController::StopAudio() {
  if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->StopPPPPAudio(strDID.c_str());
}

void PlayViewController::StartTalk() {
  if (!m_pPPPPChannelMgt) return;
  m_pPPPPChannelMgt->StartPPPPTalk(strDID.c_str());
  tellWhenNoSoundDevice(true);
}

void PlayViewController::tellWhenNoSoundDevice(bool capture) {
  if (noSoundDeviceTold || !orvella::audioDeviceMissing(capture)) return;
  noSoundDeviceTold = true;
  CustomToast::showWithText(localized("play_no_sound_device"), view(), true);
}

void PlayViewController::StopTalk() {
  if (m_pPPPPChannelMgt) m_pPPPPChannelMgt->StopPPPPTalk(strDID.c_str());
}
