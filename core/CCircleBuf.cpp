/*
 * Moves records through a ring of bytes that threads share under one mutex. Write checks the free
 * space and lets CopyIn split a record at the end of storage; Read1 joins the pieces again. The
 * stock count, not the two positions, tells a full ring from an empty one, since the positions are
 * equal in both. Reading and counting frames follows the length word in each head, so the read
 * position must stand at a head. Stored writes signal m_stocked, and calls that can free space
 * signal m_roomMade, after the lock is released.
 */
#include "core/CCircleBuf.h"

#include <cstring>
#include <new>

#include "core/LittleEndian.h"

using orvella::loadLE32;
using orvella::storeLE32;

namespace {

// Tells the writers waiting for room, once the ring's lock is released: declared before the guard.
class RoomNotice {
 public:
  // Locals are destroyed in reverse order, so a guard declared after this object unlocks first,
  // and woken writers do not run into a held mutex. The notice goes out on each return path, even
  // when nothing was taken; waiters then recheck their condition.
  explicit RoomNotice(std::condition_variable& roomMade) : m_roomMade(roomMade) {}
  ~RoomNotice() { m_roomMade.notify_all(); }
  RoomNotice(const RoomNotice&) = delete;
  RoomNotice& operator=(const RoomNotice&) = delete;

 private:
  std::condition_variable& m_roomMade;
};

}  // namespace

void VIDEO_BUF_HEAD::Store(uint8_t out[kSize]) const {
  // The order of this list is the stored format and must match Load: word i lies at byte 4 * i, so
  // len, the fourth, is at 12.
  const uint32_t words[] = {
      head, timestamp, sec, len, frametype, static_cast<uint32_t>(timezone), camtimestamp};
  for (int i = 0; i < 7; ++i) storeLE32(out + 4 * i, words[i]);
}

VIDEO_BUF_HEAD VIDEO_BUF_HEAD::Load(const uint8_t in[kSize]) {
  VIDEO_BUF_HEAD h;
  h.head = loadLE32(in);
  h.timestamp = loadLE32(in + 4);
  h.sec = loadLE32(in + 8);
  h.len = loadLE32(in + 12);
  h.frametype = loadLE32(in + 16);
  h.timezone = static_cast<int32_t>(loadLE32(in + 20));
  h.camtimestamp = loadLE32(in + 24);
  return h;
}

int CCircleBuf::Create(int n) {
  if (n <= 0) return 0;
  // Allocated before the old storage is touched, so a failure leaves the ring and its content as
  // they were.
  auto* storage = new (std::nothrow) uint8_t[n];
  if (storage == nullptr) return 0;
  const RoomNotice notice(m_roomMade);
  std::lock_guard<std::mutex> guard(m_lock);
  delete[] m_pBuf;
  m_pBuf = storage;
  m_nSize = n;
  m_nStock = m_nReadPos = m_nWritePos = 0;
  return 1;
}

void CCircleBuf::Release() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    delete[] m_pBuf;
    m_pBuf = nullptr;
    m_nSize = m_nStock = m_nReadPos = m_nWritePos = 0;
    ++m_wakes;  // what a waiter waits for cannot come without storage
  }
  m_stocked.notify_all();
  m_roomMade.notify_all();
}

// The caller holds m_lock and has checked the room. With size 10, write position 7 and n = 5,
// three bytes fill the end, two go to the front and the position becomes 2. When n equals the
// tail, the second copy is empty and the position wraps to 0, so it never rests at m_nSize.
void CCircleBuf::CopyIn(const void* bytes, int n) {
  const auto* src = static_cast<const uint8_t*>(bytes);
  const int tail = m_nSize - m_nWritePos;
  if (n < tail) {
    memcpy(m_pBuf + m_nWritePos, src, n);
    m_nWritePos += n;
  } else {
    memcpy(m_pBuf + m_nWritePos, src, tail);
    memcpy(m_pBuf, src + tail, n - tail);
    m_nWritePos = n - tail;
  }
  m_nStock += n;
}

int CCircleBuf::Write(const void* bytes, int n) { return Write(bytes, n, nullptr, 0); }

int CCircleBuf::Write(const void* head, int headLen, const void* body, int bodyLen) {
  if (headLen < 0 || bodyLen < 0) return 0;
  // Summed in 64 bits, since two large int lengths could overflow before the comparison with the
  // free space.
  const int64_t n = int64_t{headLen} + bodyLen;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (n == 0 || m_nSize - m_nStock < n) return 0;
    if (headLen > 0) CopyIn(head, headLen);
    if (bodyLen > 0) CopyIn(body, bodyLen);
    m_nLastRecord = static_cast<int>(n);
  }
  m_stocked.notify_all();
  return static_cast<int>(n);
}

int CCircleBuf::WriteFrame(const VIDEO_BUF_HEAD& head, const void* payload, int payloadLen) {
  // Readers find the next head through len, so a wrong value would put them out of step with the
  // frames.
  if (payloadLen < 0 || head.len != static_cast<uint32_t>(payloadLen)) return 0;
  uint8_t bytes[VIDEO_BUF_HEAD::kSize];
  head.Store(bytes);
  return Write(bytes, sizeof bytes, payload, payloadLen);
}

int CCircleBuf::Read(void* destination, int n) {
  const RoomNotice notice(m_roomMade);
  std::lock_guard<std::mutex> guard(m_lock);
  return Read1(destination, n);
}

int CCircleBuf::Read1(void* destination, int n) {
  if (n <= 0 || m_nStock < n) return 0;
  auto* dst = static_cast<uint8_t*>(destination);
  // Stock is not zero here, so equal positions mean a full ring and belong to the wrapping branch.
  // With size 10, read position 8 and n = 5, two bytes come from the end, three from the front,
  // and the position becomes 3.
  if (m_nWritePos > m_nReadPos) {
    memcpy(dst, m_pBuf + m_nReadPos, n);
    m_nReadPos += n;
  } else {
    const int tail = m_nSize - m_nReadPos;
    if (n < tail) {
      memcpy(dst, m_pBuf + m_nReadPos, n);
      m_nReadPos += n;
    } else {
      memcpy(dst, m_pBuf + m_nReadPos, tail);
      memcpy(dst + tail, m_pBuf, n - tail);
      m_nReadPos = n - tail;
    }
  }
  m_nStock -= n;
  return n;
}

void CCircleBuf::Skip1(int n) {
  m_nReadPos = (m_nReadPos + n) % m_nSize;
  m_nStock -= n;
}

uint8_t* CCircleBuf::ReadOneFrame(int& length, VIDEO_BUF_HEAD& head,
                                  const std::function<uint8_t*(int)>& room) {
  const RoomNotice notice(m_roomMade);
  std::lock_guard<std::mutex> guard(m_lock);
  length = 0;
  uint8_t bytes[VIDEO_BUF_HEAD::kSize];
  if (m_nStock == 0 || Read1(bytes, sizeof bytes) == 0) return nullptr;
  const VIDEO_BUF_HEAD read = VIDEO_BUF_HEAD::Load(bytes);
  // A corrupt length must not ask for room: the payload can only be what the ring still holds.
  if (read.len == 0 || read.len > static_cast<uint32_t>(m_nStock)) return nullptr;
  const int n = static_cast<int>(read.len);
  uint8_t* payload = room(n);
  if (payload == nullptr) {
    Skip1(n);  // the whole frame goes, so the next read starts at a head
    return nullptr;
  }
  Read1(payload, n);
  // Set only on success: after a failed read length is 0 and the caller's head is unchanged.
  head = read;
  length = n;
  return payload;
}

std::unique_ptr<uint8_t[]> CCircleBuf::ReadOneFrame1(int& length, VIDEO_BUF_HEAD& head) {
  std::unique_ptr<uint8_t[]> payload;
  ReadOneFrame(length, head, [&payload](int n) {
    payload.reset(new (std::nothrow) uint8_t[n]);
    return payload.get();
  });
  if (length == 0) payload.reset();
  return payload;
}

int CCircleBuf::GetStock() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nStock;
}

int CCircleBuf::GetSize() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nSize;
}

template <class Ready>
bool CCircleBuf::WaitUntil(std::condition_variable& changed, std::chrono::milliseconds limit,
                           const std::atomic<int>* running, Ready ready) {
  std::unique_lock<std::mutex> guard(m_lock);
  // Comparing with a count taken at entry lets one Wake end all current waits, with no flag to
  // reset afterwards.
  const unsigned wakes = m_wakes;
  return changed.wait_for(guard, limit, [&] {
    return ready() || m_wakes != wakes || (running != nullptr && running->load() == 0);
  }) && ready();
}

bool CCircleBuf::WaitForStock(std::chrono::milliseconds limit, const std::atomic<int>& running) {
  return WaitUntil(m_stocked, limit, &running, [this] { return m_nStock > 0; });
}

void CCircleBuf::WaitForStock(int n, std::chrono::milliseconds limit,
                              const std::atomic<int>& running) {
  WaitUntil(m_stocked, limit, &running, [&] { return m_nStock >= n; });
}

void CCircleBuf::WaitForRoom(int n, std::chrono::milliseconds limit,
                             const std::atomic<int>& running) {
  WaitUntil(m_roomMade, limit, &running,
            [&] { return m_pBuf == nullptr || m_nSize - m_nStock >= n; });
}

void CCircleBuf::Wake() {
  {
    // Changed under the lock, so a waiter cannot check the count and then fall asleep past this
    // wake.
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_wakes;
  }
  m_stocked.notify_all();
  m_roomMade.notify_all();
}

void CCircleBuf::Reset() {
  const RoomNotice notice(m_roomMade);
  std::lock_guard<std::mutex> guard(m_lock);
  Reset1();
}

int CCircleBuf::DropBacklog() {
  const RoomNotice notice(m_roomMade);
  std::lock_guard<std::mutex> guard(m_lock);
  // With a last record of 100 bytes, a stock of 100 stays; a stock of 150 is dropped whole, the
  // last record included.
  return m_nStock > m_nLastRecord ? DropFrames1() : 0;
}

int CCircleBuf::DropFrames() {
  const RoomNotice notice(m_roomMade);
  std::lock_guard<std::mutex> guard(m_lock);
  return DropFrames1();
}

int CCircleBuf::DropFrames1() {
  const int frames = FramesHeld1();
  Reset1();
  return frames;
}

// Walks the heads from the read position: readers take whole frames, so one starts there.
int CCircleBuf::FramesHeld1() {
  int frames = 0;
  int at = m_nReadPos;
  // With 100 bytes held and payloads of 20 and 10, the records take 48 and 38 bytes; the 14 left
  // cannot hold a head, so the count is 2. Heads are gathered byte by byte because one may wrap
  // around the end of storage.
  for (int left = m_nStock; left >= VIDEO_BUF_HEAD::kSize; ++frames) {
    uint8_t bytes[VIDEO_BUF_HEAD::kSize];
    for (int i = 0; i < VIDEO_BUF_HEAD::kSize; ++i) bytes[i] = m_pBuf[(at + i) % m_nSize];
    const int64_t record = int64_t{VIDEO_BUF_HEAD::kSize} + VIDEO_BUF_HEAD::Load(bytes).len;
    if (record > left) break;
    left -= static_cast<int>(record);
    at = static_cast<int>((at + record) % m_nSize);
  }
  return frames;
}

void CCircleBuf::Reset1() { m_nStock = m_nReadPos = m_nWritePos = 0; }
