/*
 * Takes a recording apart with positioned reads that all pass through ReadAt, which refuses ranges
 * outside the size taken at Open. The index is found from the end of the file backwards, without
 * moving the read position. Records are read forwards: ReadFileHead sets the position, and each
 * ReadDataHead must be followed by ReadPayload or SkipPayload with the head's length to reach the
 * next record.
 */
#include "core/CRecordFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/LittleEndian.h"

using orvella::loadLE32;

bool CRecordFileReader::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  // Only a regular file has a size to trust; anything else reads as empty.
  m_size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  m_pos = 0;
  return true;
}

void CRecordFileReader::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_size = m_pos = 0;
}

bool CRecordFileReader::ReadAt(uint64_t offset, void* destination, size_t n) {
  // Subtracting only after offset is known to be within the size keeps the test from overflowing:
  // with size 100 and offset 90, n may be at most 10.
  if (m_fd < 0 || offset > m_size || n > m_size - offset) return false;
  auto* dst = static_cast<uint8_t*>(destination);
  while (n > 0) {
    const ssize_t got = pread(m_fd, dst, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file has become shorter since Open.
    if (got <= 0) return false;
    dst += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

uint64_t CRecordFileReader::TrailerStart(uint32_t count) const {
  // Worked out in 64 bits, since a damaged count near 2^32 times 4 would wrap in 32.
  const uint64_t trailerSize = REC_INDEX_TRAILER::kFixedSize + uint64_t{count} * 4;
  if (m_size < REC_FILE_HEAD::kSize + trailerSize) return 0;
  return m_size - trailerSize;
}

bool CRecordFileReader::HasTrailerAt(uint64_t start) {
  char begin[REC_INDEX_TRAILER::kBeginSize];
  return start != 0 && ReadAt(start, begin, sizeof begin) &&
         std::memcmp(begin, REC_INDEX_TRAILER::kBegin, sizeof begin) == 0;
}

bool CRecordFileReader::FindTrailer(uint32_t& count, uint32_t& totalSeconds, uint64_t& start) {
  // The last 16 bytes are count, total seconds and the end mark: 4, 4 and 8 bytes.
  uint8_t tail[16];
  if (m_size < sizeof tail || !ReadAt(m_size - sizeof tail, tail, sizeof tail) ||
      std::memcmp(tail + 8, REC_INDEX_TRAILER::kEnd, REC_INDEX_TRAILER::kEndSize) != 0)
    return false;
  count = loadLE32(tail);
  totalSeconds = loadLE32(tail + 4);
  start = TrailerStart(count);
  return HasTrailerAt(start);
}

void CRecordFileReader::GetIndexInfo(uint32_t& count, uint32_t& totalSeconds) {
  uint64_t start = 0;
  // FindTrailer may have filled both in before the begin mark failed to match.
  if (!FindTrailer(count, totalSeconds, start)) count = totalSeconds = 0;
}

bool CRecordFileReader::ReadIndex(REC_INDEX_TRAILER& trailer) {
  uint32_t count = 0, total = 0;
  uint64_t start = 0;
  if (!FindTrailer(count, total, start)) return false;
  // FindTrailer has shown that this many bytes fit in the file, which bounds the allocation.
  std::vector<uint8_t> words(uint64_t{count} * 4);
  if (!ReadAt(start + REC_INDEX_TRAILER::kBeginSize, words.data(), words.size())) return false;
  std::vector<uint32_t> offsets(count);
  for (uint32_t i = 0; i < count; ++i) {
    offsets[i] = loadLE32(words.data() + 4 * i);
    // Each names a whole record head between the file head and the trailer.
    if (offsets[i] < REC_FILE_HEAD::kSize || offsets[i] + uint64_t{REC_DATA_HEAD::kSize} > start)
      return false;
  }
  // Handed over only after every offset has passed, so a failure leaves the caller's trailer as it
  // was.
  trailer.index = std::move(offsets);
  trailer.totaltime = total;
  return true;
}

CRecordFileReader::Result CRecordFileReader::ReadFileHead(REC_FILE_HEAD& head) {
  uint8_t bytes[REC_FILE_HEAD::kSize];
  if (!ReadAt(0, bytes, sizeof bytes)) return kShort;
  m_pos = sizeof bytes;
  head = REC_FILE_HEAD::Load(bytes);
  return head.head == REC_FILE_HEAD::kMagic ? kRead : kBadMagic;
}

CRecordFileReader::Result CRecordFileReader::ReadDataHead(REC_DATA_HEAD& head) {
  uint8_t bytes[REC_DATA_HEAD::kSize];
  if (!ReadAt(m_pos, bytes, sizeof bytes)) return kShort;
  m_pos += sizeof bytes;
  head = REC_DATA_HEAD::Load(bytes);
  return head.head == REC_DATA_HEAD::kMagic ? kRead : kBadMagic;
}

CRecordFileReader::Result CRecordFileReader::ReadPayload(uint32_t len,
                                                         std::vector<uint8_t>& payload) {
  if (m_pos > m_size || len > m_size - m_pos) return kShort;
  payload.resize(len);
  if (!ReadAt(m_pos, payload.data(), len)) return kShort;
  m_pos += len;
  return kRead;
}

CRecordFileReader::Result CRecordFileReader::SkipPayload(uint32_t len) {
  // Nothing is read here, so the length has to be tested against the size before the position
  // moves.
  if (m_pos > m_size || len > m_size - m_pos) return kShort;
  m_pos += len;
  return kRead;
}
