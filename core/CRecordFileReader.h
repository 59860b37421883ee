#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordFile.h"

// Reads a recording file without trusting it: every length, count and offset it holds is checked
// against the file's size before use, so a torn or foreign file reads as short or as having no
// index, never as a crash or a wild allocation. One thread at a time.
class CRecordFileReader {
 public:
  enum Result { kRead, kShort, kBadMagic };

  CRecordFileReader() = default;
  ~CRecordFileReader() { Close(); }
  CRecordFileReader(const CRecordFileReader&) = delete;
  CRecordFileReader& operator=(const CRecordFileReader&) = delete;

  // Read-only; false when it cannot be opened. The size is taken now: what is appended later is
  // not read.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  uint64_t Size() const { return m_size; }

  // The trailer's count and total seconds, both 0 when the file has no whole trailer.
  void GetIndexInfo(uint32_t& count, uint32_t& totalSeconds);
  // The whole trailer; false (and trailer untouched) when there is none or it does not fit the
  // records in front of it.
  bool ReadIndex(REC_INDEX_TRAILER& trailer);

  // From offset 0; the next record is read after it.
  Result ReadFileHead(REC_FILE_HEAD& head);
  // The head at the read position; kBadMagic normally means the trailer was reached.
  Result ReadDataHead(REC_DATA_HEAD& head);
  // The len payload bytes that follow; kShort, with nothing allocated, when the file holds fewer.
  Result ReadPayload(uint32_t len, std::vector<uint8_t>& payload);
  Result SkipPayload(uint32_t len);

 private:
  bool ReadAt(uint64_t offset, void* destination, size_t n);
  // Offset of "BEGININDEX" for a trailer of count offsets, or 0 when it cannot be there.
  uint64_t TrailerStart(uint32_t count) const;
  bool HasTrailerAt(uint64_t start);
  // "ENDINDEX" at the end and "BEGININDEX" where the count places it.
  bool FindTrailer(uint32_t& count, uint32_t& totalSeconds, uint64_t& start);

  int m_fd = -1;
  uint64_t m_size = 0;
  uint64_t m_pos = 0;
};
