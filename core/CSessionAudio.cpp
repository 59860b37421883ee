/*
 * Runs two separate sound paths, each through a ring that joins two threads. DecodeCameraAudio
 * fills the audio ring and PlaybackCallback empties it into the player's buffers; RecordCallback
 * fills the talk ring and ReadTalkFrame empties it as encoded frames. The start methods create the
 * ring and the device object, and the stop methods take them down.
 */
#include "core/CSessionAudio.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "core/CCommandProtocol.h"
#include "platform/foundation/Log.h"

namespace {

// Holds the platform's audio thread after each buffer, pacing the reads of the audio ring.
constexpr auto kAfterBufferPause = std::chrono::milliseconds(135);

}  // namespace

CSessionAudio::CSessionAudio(Hooks hooks) : m_hooks(std::move(hooks)) {}

CSessionAudio::~CSessionAudio() {
  StopTalk();
  StopAudio();
}

int CSessionAudio::StartAudio() {
  if (m_bAudioStarted) {
    orvella::log("if (m_bAudioStarted == 1)");
    return 1;
  }
  // The ring comes before the player, whose callback reads from it.
  m_AudioBuf.Create(kRingBytes);
  if (!m_hooks.playbackStarted()) {
    m_hooks.sendCgi(CCommandProtocol::AudioStreamCgi(true).c_str());
  }
  m_pPlayer = std::make_unique<CPCMPlayer>(
      [this](orvella::AudioOutputQueue& queue, orvella::AudioQueueBuffer& buffer) {
        PlaybackCallback(queue, buffer);
      });
  m_pPlayer->StartPlay();
  // Until this is set DecodeCameraAudio discards what it is given.
  m_bAudioStarted = true;
  return 1;
}

int CSessionAudio::StopAudio() {
  if (m_bAudioStarted) {
    m_AudioBuf.Release();
    m_hooks.sendCgi(CCommandProtocol::AudioStreamCgi(false).c_str());
    m_pPlayer.reset();
    m_bAudioStarted = false;
  }
  return 1;
}

int CSessionAudio::StartTalk() {
  if (m_bTalkStarted) {
    return 1;
  }
  m_hooks.startTalkWriter();
  m_TalkBuf.Create(kRingBytes);
  if (!m_pRecorder) {
    m_pRecorder = std::make_unique<CPCMRecorder>(
        [this](orvella::AudioInputQueue& queue, orvella::AudioQueueBuffer& buffer) {
          RecordCallback(queue, buffer);
        });
    m_pRecorder->StartRecord();
  }
  m_bTalkStarted = true;
  return 1;
}

int CSessionAudio::StopTalk() {
  if (m_bTalkStarted) {
    // The recorder goes first so that no callback writes any more, then the writer thread is
    // joined, and only then is the ring it reads released.
    m_pRecorder.reset();
    m_hooks.stopTalkWriter();
    m_TalkBuf.Release();
    m_bTalkStarted = false;
  }
  return 1;
}

bool CSessionAudio::DecodeCameraAudio(const unsigned char* adpcm, int n,
                                      std::vector<unsigned char>& pcm) {
  pcm.clear();
  if (!m_bAudioStarted || n <= 0 || n > kCameraAdpcmMax) {
    // A block of unusable size still returns true while audio is started, with pcm empty.
    return m_bAudioStarted;
  }
  pcm.resize(4 * static_cast<size_t>(n));
  // One lock over both steps writes the blocks to the ring in the order they were decoded.
  std::lock_guard<std::mutex> guard(m_AudioDecodeLock);
  m_AudioAdpcm.ADPCMDecode(adpcm, n, pcm.data());
  m_AudioBuf.Write(pcm.data(), static_cast<int>(pcm.size()));
  return true;
}

int CSessionAudio::ReadTalkFrame(unsigned char out[kTalkAdpcmBytes]) {
  unsigned char pcm[kTalkPcmBytes];
  if (m_TalkBuf.Read(pcm, kTalkPcmBytes) == 0) {
    return 0;
  }
  m_TalkAdpcm.ADPCMEncode(pcm, kTalkPcmBytes, out);
  return 1;
}

void CSessionAudio::PlaybackCallback(orvella::AudioOutputQueue& queue,
                                     orvella::AudioQueueBuffer& buffer) {
  if (m_AudioBuf.Read(buffer.data.data(), CPCMPlayer::kBlockBytes) == 0) {
    std::memset(buffer.data.data(), 0, CPCMPlayer::kBlockBytes);
  }
  buffer.byteSize = CPCMPlayer::kBlockBytes;
  // Enqueued before the pause, even when silent, because playback goes on only as long as buffers
  // come back.
  queue.enqueueBuffer(&buffer);
  std::this_thread::sleep_for(kAfterBufferPause);
}

void CSessionAudio::RecordCallback(orvella::AudioInputQueue& queue,
                                   orvella::AudioQueueBuffer& buffer) {
  const int n = static_cast<int>(buffer.byteSize);
  if (m_TalkBuf.Write(buffer.data.data(), n) == 0) {
    // Talk-back fell behind: drop what was not sent rather than the newest sound.
    m_TalkBuf.Reset();
    m_TalkBuf.Write(buffer.data.data(), n);
  }
  // Handed back only after the copy, since the queue may fill it again at once.
  queue.enqueueBuffer(&buffer);
}
