#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/CAdpcm.h"
#include "core/CCircleBuf.h"
#include "core/CPCMPlayer.h"
#include "core/CPCMRecorder.h"

// The sound of one camera session: camera audio decoded into a ring and played, and microphone
// sound captured into the talk ring for the talk-back writer. The session owns one and reaches
// the rest of itself through the hooks.
class CSessionAudio {
 public:
  struct Hooks {
    // Queues a request text on the command channel; the result is not needed here.
    std::function<void(const char* cgi)> sendCgi;
    // Whether SD-card playback runs (its sound comes through the audio ring without a request).
    std::function<bool()> playbackStarted;
    // Sets the talk flag and starts the talk-back writer thread; and clears it and joins it.
    std::function<void()> startTalkWriter;
    std::function<void()> stopTalkWriter;
  };

  static constexpr int kRingBytes = 1024 * 1024;
  static constexpr int kTalkPcmBytes = 1024;  // 512 samples, 64 ms
  static constexpr int kTalkAdpcmBytes = 256;
  static constexpr int kCameraAdpcmMax = 2048;

  explicit CSessionAudio(Hooks hooks);
  ~CSessionAudio();  // StopTalk, StopAudio
  CSessionAudio(const CSessionAudio&) = delete;
  CSessionAudio& operator=(const CSessionAudio&) = delete;

  int StartAudio();
  int StopAudio();
  int StartTalk();
  int StopTalk();

  // Audio reader: when camera audio is started, decodes one block of at most 2048 ADPCM bytes
  // into pcm (4 bytes each) and writes it to the audio ring (a full ring drops it). Returns
  // whether audio is started; pcm is left empty otherwise.
  bool DecodeCameraAudio(const unsigned char* adpcm, int n, std::vector<unsigned char>& pcm);
  // Talk-back writer: when the talk ring holds 1024 bytes, takes them and encodes them into out
  // (256 bytes). Returns 1 then, else 0.
  int ReadTalkFrame(unsigned char out[kTalkAdpcmBytes]);

  bool AudioStarted() const { return m_bAudioStarted.load(); }
  bool TalkStarted() const { return m_bTalkStarted.load(); }
  CCircleBuf& AudioBuf() { return m_AudioBuf; }
  CCircleBuf& TalkBuf() { return m_TalkBuf; }

  // The platform's calls for the next buffer to play and for each captured buffer.
  void PlaybackCallback(orvella::AudioOutputQueue& queue, orvella::AudioQueueBuffer& buffer);
  void RecordCallback(orvella::AudioInputQueue& queue, orvella::AudioQueueBuffer& buffer);

 private:
  Hooks m_hooks;
  CCircleBuf m_AudioBuf;
  CCircleBuf m_TalkBuf;
  // Decodes camera audio for the live audio reader and the SD-card reader, which may both run:
  // guarded, with the ring write, by m_AudioDecodeLock.
  CAdpcm m_AudioAdpcm;
  std::mutex m_AudioDecodeLock;
  CAdpcm m_TalkAdpcm;  // encodes talk-back, on the talk-back writer thread only
  std::unique_ptr<CPCMPlayer> m_pPlayer;
  std::unique_ptr<CPCMRecorder> m_pRecorder;
  std::atomic<bool> m_bAudioStarted{false};
  std::atomic<bool> m_bTalkStarted{false};
};
