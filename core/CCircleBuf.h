#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Head in front of every frame held in a ring: seven 32-bit words, stored little-endian.
struct VIDEO_BUF_HEAD {
  static constexpr int kSize = 28;
  static constexpr uint32_t kSessionMark = 0x00FF00FF;  // camera session and HTTP live stream

  uint32_t head = 0;          // head mark; 0 from the recorder
  uint32_t timestamp = 0;     // milliseconds (or the camera's own stamp for live video)
  uint32_t sec = 0;           // seconds of an SD-card playback frame, else 0
  uint32_t len = 0;           // payload length, the only word the ring reads
  uint32_t frametype = 0;     // AV_FRAME_TYPE
  int32_t timezone = 0;       // camera time-zone offset in seconds (recorder and player only)
  uint32_t camtimestamp = 0;  // camera timestamp in seconds (recorder and player only)

  void Store(uint8_t out[kSize]) const;
  static VIDEO_BUF_HEAD Load(const uint8_t in[kSize]);
};
static_assert(sizeof(VIDEO_BUF_HEAD) == VIDEO_BUF_HEAD::kSize);

// A lock-guarded byte ring that never blocks: a write stores all its bytes or none, a read takes
// exactly the asked count or nothing, and the caller decides whether to drop, wait or retry.
class CCircleBuf {
 public:
  CCircleBuf() = default;
  ~CCircleBuf() { Release(); }
  CCircleBuf(const CCircleBuf&) = delete;
  CCircleBuf& operator=(const CCircleBuf&) = delete;

  // n <= 0 leaves the ring as it was and returns 0; else fresh empty storage of n bytes, 1.
  int Create(int n);
  void Release();

  // n, or 0 when the free space is less than n (nothing stored).
  int Write(const void* bytes, int n);
  // Stores head then body as one record, all or nothing, without joining them first.
  int Write(const void* head, int headLen, const void* body, int bodyLen);
  // A frame behind its VIDEO_BUF_HEAD (whose len must equal payloadLen) as one record.
  int WriteFrame(const VIDEO_BUF_HEAD& head, const void* payload, int payloadLen);

  // n, or 0 when fewer than n bytes are held (nothing taken).
  int Read(void* destination, int n);

  // One whole frame: its payload (owned by the caller) and head, or null with length 0. A head
  // whose length exceeds what the ring holds is consumed and dropped without allocating.
  std::unique_ptr<uint8_t[]> ReadOneFrame1(int& length, VIDEO_BUF_HEAD& head);
  // As ReadOneFrame1, but the payload goes into the room that room(n) gives for its n bytes (a
  // decoder's own buffer, say), which is returned. room runs under the ring's lock and must not
  // use the ring; when it gives null the frame is dropped.
  uint8_t* ReadOneFrame(int& length, VIDEO_BUF_HEAD& head,
                        const std::function<uint8_t*(int)>& room);

  int GetStock();
  // Bytes of storage, 0 without: no record longer than this is ever stored.
  int GetSize();
  // Waits until something is held, `running` drops, Wake or Release is called, or `limit`
  // passed; true when something is held. The flag closes the gap between a waiter's last look at
  // it and a Wake that came just before the wait began.
  bool WaitForStock(std::chrono::milliseconds limit, const std::atomic<int>& running);
  // Waits until n bytes are held, `running` drops, Wake or Release is called, or `limit` passed.
  // A stopper clears the flag before it calls Wake, so no stop is missed.
  void WaitForStock(int n, std::chrono::milliseconds limit, const std::atomic<int>& running);
  // Likewise until a write of n bytes would fit; at once without storage, where nothing fits.
  void WaitForRoom(int n, std::chrono::milliseconds limit, const std::atomic<int>& running);
  // Ends the waits under way at once (a reader or writer being stopped).
  void Wake();
  // Drops everything held; storage is kept.
  void Reset();
  // Drops everything held when it is more than the record written last: a consumer that fell
  // behind skips its backlog, while one that keeps up still gets the record it had no moment to
  // take (the frame before a key frame that arrived with it). The frames dropped.
  int DropBacklog();
  // Drops every frame held, storage kept; their count.
  int DropFrames();

 private:
  int Read1(void* destination, int n);  // caller holds m_lock
  void Skip1(int n);                    // caller holds m_lock; n at most the stock
  void Reset1();                        // caller holds m_lock
  int FramesHeld1();                    // caller holds m_lock; the ring holds frames only
  int DropFrames1();                    // caller holds m_lock; the frames dropped
  void CopyIn(const void* bytes, int n);
  template <class Ready>
  bool WaitUntil(std::condition_variable& changed, std::chrono::milliseconds limit,
                 const std::atomic<int>* running, Ready ready);

  uint8_t* m_pBuf = nullptr;
  int m_nSize = 0;
  int m_nStock = 0;
  int m_nReadPos = 0;
  int m_nWritePos = 0;
  int m_nLastRecord = 0;  // bytes of the last write
  unsigned m_wakes = 0;
  std::mutex m_lock;
  std::condition_variable m_stocked;
  std::condition_variable m_roomMade;
};
