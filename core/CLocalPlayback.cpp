/*
 * Plays a recording with three threads of its own plus the audio queue's callback. The reader
 * thread takes records from the file in order, putting H.264 and JPEG frames in the video ring and
 * PCM in the audio ring; a full ring makes it wait, which throttles the reading. The present
 * thread empties the video ring, decodes and calls the delegate, and its pauses drive the play
 * clock that the time thread reports. Stopping m_Run cuts the waits short, and the rings are freed
 * only when their users have ended.
 */
#include "core/CLocalPlayback.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/CH264Decoder.h"
#include "platform/foundation/Log.h"

namespace {

constexpr int kPollMs = 10;
constexpr int kStartDelayMs = 20;
constexpr int kVideoRetryMs = 1;
constexpr int kPictureRetryMs = 10;
constexpr int kAudioRetryMs = 10;
constexpr int kPositionPeriodMs = 1000;
// Holds the audio queue's thread after each buffer, as the camera sound player does.
constexpr int kAfterAudioBufferMs = 235;

// How a record's frame type travels through the video ring.
enum RecordRoute { kVideoRing, kPictureRing, kAudioRing, kSkip };

// Types 0 and 1 both go to the H.264 decoder and 3 is a JPEG picture; ReadRecord passes over types
// not listed here.
RecordRoute routeOf(uint32_t frametype) {
  switch (frametype) {
    case 0:
    case 1:
      return kVideoRing;
    case 3:
      return kPictureRing;
    case REC_FRAME_TYPE_PCM:
      return kAudioRing;
    default:
      return kSkip;
  }
}

}  // namespace

// Wait divides by the speed-up, so zero and negative values become 1.
CLocalPlayback::CLocalPlayback(int speedup) : m_nSpeedup(speedup > 0 ? speedup : 1) {}

CLocalPlayback::~CLocalPlayback() { StopPlayback(); }

// The flags are reset first because the threads act on them at once, and each ring exists before
// its readers start. The file stays open after the last picture, so another start returns 0 until
// StopPlayback has closed it.
signed char CLocalPlayback::StartPlayback(const char* path) {
  if (m_File.IsOpen() || !path || !m_File.Open(path)) return 0;
  m_bEnd = false;
  m_bReaderDone = false;
  m_bPause = false;
  m_nElapsed = 0;
  m_nAudioReadNumber = 0;
  m_pAudioBuf = std::make_unique<CCircleBuf>();
  m_pAudioBuf->Create(kAudioRingBytes);
  m_pPCMPlayer = std::make_unique<CPCMPlayer>(
      [this](orvella::AudioOutputQueue& queue, orvella::AudioQueueBuffer& buffer) {
        ProcessAudioBuf(queue, buffer);
      });
  m_pPCMPlayer->StartPlay();
  m_pVideoBuf = std::make_unique<CCircleBuf>();
  m_pVideoBuf->Create(kVideoRingBytes);
  m_Run.Start();
  m_PlaybackThread = std::thread(&CLocalPlayback::PlaybackProcess, this);
  m_TimeThread = std::thread(&CLocalPlayback::updateTimeProcess, this);
  m_PlayUpThread = std::thread(&CLocalPlayback::PlayUpProcess, this);
  return 1;
}

// Call it from a thread other than the three it joins, so not from inside a delegate call. The
// flag goes first to cut waits short; the audio ring outlives the player, whose callback reads it.
void CLocalPlayback::StopPlayback() {
  m_Run.Stop();
  for (std::thread* t : {&m_PlaybackThread, &m_TimeThread, &m_PlayUpThread}) {
    if (t->joinable()) t->join();
  }
  m_File.Close();
  if (m_pPCMPlayer) {
    m_pPCMPlayer->StopPlay();
    m_pPCMPlayer.reset();
  }
  m_pAudioBuf.reset();
  m_pVideoBuf.reset();
}

void CLocalPlayback::Pause(signed char pause) { m_bPause = pause != 0; }

void CLocalPlayback::SetPlaybackDelegate(PlaybackProtocol* delegate) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_pDelegate = delegate;
}

// Microseconds keep short waits from rounding away: 1 ms at speed-up 4 is 1000 / 4 = 250
// microseconds, where whole milliseconds would give 0.
bool CLocalPlayback::Wait(int ms) {
  return m_Run.Sleep(std::chrono::microseconds(int64_t{ms} * 1000 / m_nSpeedup));
}

// The one place where the clock advances. It counts steps, not measured time, so a speed-up leaves
// it in recording units: n = 180 adds 1 + 180 = 181 ms.
bool CLocalPlayback::CustomSleep(int n) {
  ++m_nElapsed;
  for (int i = 0; i < n; ++i) {
    ++m_nElapsed;
    if (!m_Run.Running() || !Wait(1)) return false;
  }
  return true;
}

void CLocalPlayback::PlaybackProcess() {
  uint32_t count = 0, total = 0;
  m_File.GetIndexInfo(count, total);
  m_nIndexCount = count;
  m_nTotalTime = total;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    orvella::log("m_nTotalTime=%d", static_cast<int>(total));
    if (PlaybackProtocol* delegate = m_pDelegate)
      delegate->PlaybackTotalTime(static_cast<int>(total));
  }
  REC_FILE_HEAD fileHead;
  // m_bReaderDone stays false on this path, so PlayUpProcess does not send a second PlaybackStop.
  if (m_File.ReadFileHead(fileHead) != CRecordFileReader::kRead) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (PlaybackProtocol* delegate = m_pDelegate) delegate->PlaybackStop();
    return;
  }
  int audioWriteNumber = 0;
  REC_DATA_HEAD head;
  std::vector<uint8_t> payload;
  while (m_Run.Running()) {
    if (m_bPause) {
      Wait(kPollMs);
      continue;
    }
    if (!ReadRecord(head, payload)) break;
    const RecordRoute route = routeOf(head.frametype);
    if (route == kSkip || payload.empty()) continue;
    const int n = static_cast<int>(payload.size());
    if (route == kAudioRing) {
      ++audioWriteNumber;
      // Sound is stored as plain bytes without a header, so the callback can read blocks that
      // straddle records. Waiting here also holds back video, since one thread reads both.
      const bool stored = WriteRetrying(
          [&] { return m_pAudioBuf->Write(payload.data(), n); }, kAudioRetryMs,
          [&] {
            orvella::log("ret==0写入音频数据失败,再写audiowritenumber=%d", audioWriteNumber);
          });
      if (stored) orvella::log("ret==1写入音频数据成功,audiowritenumber=%d", audioWriteNumber);
      continue;
    }
    VIDEO_BUF_HEAD frame;
    frame.timestamp = head.timestamp;
    frame.len = head.len;
    frame.frametype = route == kPictureRing ? 3 : 1;
    frame.timezone = head.timezone;
    frame.camtimestamp = head.camtimestamp;
    const bool stored =
        WriteRetrying([&] { return m_pVideoBuf->WriteFrame(frame, payload.data(), n); },
                      route == kPictureRing ? kPictureRetryMs : kVideoRetryMs,
                      [] { orvella::log("ret==0写入视频数据失败,再写"); });
    if (stored) orvella::log("ret==1写入视频数据成功");
  }
}

// One record whose payload the rings can hold. false ends reading: at the trailer (the normal end)
// or at a torn or unreadable record, after which what was read still plays to its end.
bool CLocalPlayback::ReadRecord(REC_DATA_HEAD& head, std::vector<uint8_t>& payload) {
  for (;;) {
    const CRecordFileReader::Result result = m_File.ReadDataHead(head);
    if (result == CRecordFileReader::kShort) {
      orvella::log("datahead is error");
      break;
    }
    if (result == CRecordFileReader::kBadMagic) {
      orvella::log("datahead.head != 0xffff0000 播放完成");
      break;
    }
    const RecordRoute route = routeOf(head.frametype);
    // The sum is 64-bit so that a huge length cannot wrap and seem to fit. The header size is
    // counted for sound too, so a PCM record of exactly 2 MiB is skipped.
    const uint64_t ringBytes = route == kAudioRing ? kAudioRingBytes : kVideoRingBytes;
    const bool fits = route != kSkip && head.len + uint64_t{VIDEO_BUF_HEAD::kSize} <= ringBytes;
    // A record no ring can ever take is passed over rather than waited for.
    const CRecordFileReader::Result body =
        fits ? m_File.ReadPayload(head.len, payload) : m_File.SkipPayload(head.len);
    if (body != CRecordFileReader::kRead) {
      orvella::log("read data error");
      break;
    }
    // Reached only when the whole body was read or skipped, so a torn last frame is not counted as
    // received.
    if (route == kVideoRing || route == kPictureRing) {
      m_Counts->add(FrameCounts::kReceived);
      if (!fits || head.len == 0) m_Counts->add(FrameCounts::kGated);
    }
    if (fits) return true;
  }
  // By now the last record has been written to its ring, which lets the present thread trust an
  // empty ring once it sees this flag.
  std::lock_guard<std::mutex> guard(m_Lock);
  m_bReaderDone = true;
  return false;
}

// Relies on ReadRecord having dropped records larger than the ring, which would be retried until a
// stop. During a pause it keeps trying, as nothing drains the ring.
bool CLocalPlayback::WriteRetrying(const std::function<int()>& write, int pauseMs,
                                   const std::function<void()>& onFull) {
  while (write() == 0) {
    if (!m_Run.Running()) return false;
    onFull();
    if (!Wait(pauseMs)) return false;
  }
  return true;
}

void CLocalPlayback::PlayUpProcess() {
  if (!Wait(kStartDelayMs)) return;
  CH264Decoder decoder;
  // The ring copies each frame into the decoder's own buffer, sparing a second copy. The next read
  // reuses that buffer, so a frame must be presented before another is fetched.
  const auto room = [&decoder](int size) { return decoder.AccessUnitBuffer(size); };
  uint32_t previousTime = 0;
  VIDEO_BUF_HEAD last{};
  while (m_Run.Running()) {
    int length = 0;
    VIDEO_BUF_HEAD head;
    uint8_t* frame = nullptr;
    if (!m_bPause) {
      frame = m_pVideoBuf->ReadOneFrame(length, head, room);
      // Reader done first, then the ring found empty: nothing can follow.
      if (!frame && m_bReaderDone && m_pVideoBuf->GetStock() == 0) {
        PresentHeldPictures(decoder, last);
        m_bEnd = true;
        if (PlaybackProtocol* delegate = m_pDelegate) delegate->PlaybackStop();
        return;
      }
    }
    if (!frame) {
      Wait(kPollMs);
      continue;
    }
    PresentFrame(decoder, head, frame, length);
    last = head;
    // Pictures are paced by this wait alone; the recorded times only mark the first picture.
    if (previousTime != 0 && !CustomSleep(kFramePauseMs)) return;
    // Still 0 for the first frame, so with non-zero timestamps frames one and two go out back to
    // back and the wait starts after the second.
    previousTime = head.timestamp;
  }
}

void CLocalPlayback::PresentFrame(CH264Decoder& decoder, const VIDEO_BUF_HEAD& head, uint8_t* frame,
                                  int length) {
  if (head.frametype == 3) {
    orvella::ImagePtr image =
        orvella::Image::fromJPEG(std::string(reinterpret_cast<const char*>(frame), length));
    m_Counts->add(image ? FrameCounts::kDecoded : FrameCounts::kUndecodable);
    if (!image) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (PlaybackProtocol* delegate = m_pDelegate)
      delegate->PlaybackData(image, head.camtimestamp, head.timezone);
    return;
  }
  int width = 0, height = 0;
  if (decoder.DecoderFrame(frame, length, width, height)) {
    HandOver(decoder, head, width, height);
  } else {
    m_Counts->add(FrameCounts::kUndecodable);
  }
}

void CLocalPlayback::PresentHeldPictures(CH264Decoder& decoder, const VIDEO_BUF_HEAD& head) {
  int width = 0, height = 0;
  while (m_Run.Running() && decoder.DecoderFlush(width, height)) {
    HandOver(decoder, head, width, height);
    if (!CustomSleep(kFramePauseMs)) return;
  }
}

void CLocalPlayback::HandOver(CH264Decoder& decoder, const VIDEO_BUF_HEAD& head, int width,
                              int height) {
  m_Counts->add(FrameCounts::kDecoded);
  int yuvLength = 0;
  // The pointer belongs to the decoder and lasts until its next call, so the delegate must copy
  // what it keeps. A 1920 x 1080 picture has 3,110,400 bytes.
  const unsigned char* yuv = decoder.GetYUVFrame(yuvLength);
  if (!yuv) return;
  std::lock_guard<std::mutex> guard(m_Lock);
  if (PlaybackProtocol* delegate = m_pDelegate)
    delegate->PlaybackData(yuv, yuvLength, width, height, head.camtimestamp, head.timezone);
}

// Reports whole seconds, so a clock of 2534 ms gives 2, and repeats the same value while paused. A
// total of 0 ends it after one report.
void CLocalPlayback::updateTimeProcess() {
  while (m_Run.Running()) {
    const int seconds = m_nElapsed / 1000;
    orvella::log("updateTimeProcess....sumTime=%d", seconds);
    if (m_bEnd) return;
    if (PlaybackProtocol* delegate = m_pDelegate) delegate->PlaybackPos(seconds);
    if (!Wait(kPositionPeriodMs)) return;
    if (static_cast<uint32_t>(m_nElapsed / 1000) >= m_nTotalTime) {
      orvella::log("updateTimeProcess...结束");
      return;
    }
  }
}

void CLocalPlayback::ProcessAudioBuf(orvella::AudioOutputQueue& queue,
                                     orvella::AudioQueueBuffer& buffer) {
  uint8_t* block = buffer.data.data();
  // The ring is left unread while paused, so sound resumes where it stopped.
  if (m_bPause) {
    std::memset(block, 0, CPCMPlayer::kBlockBytes);
  } else if (m_pAudioBuf->Read(block, CPCMPlayer::kBlockBytes) == CPCMPlayer::kBlockBytes) {
    ++m_nAudioReadNumber;
    orvella::log("audioReadNumber=%d", m_nAudioReadNumber);
  } else {
    orvella::log("没有音频数据audioReadNumber=%d", m_nAudioReadNumber);
    std::memset(block, 0, CPCMPlayer::kBlockBytes);
  }
  buffer.byteSize = CPCMPlayer::kBlockBytes;
  // Silent buffers are queued again as well, because the callback needs returning buffers to keep
  // running.
  queue.enqueueBuffer(&buffer);
  Wait(kAfterAudioBufferMs);
}
