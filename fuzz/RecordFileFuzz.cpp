// Arbitrary bytes as a recording file, read the way the player and the thumbnail reader read it:
// trailer from the end, then the head and every record up to the first damage. Nothing read may
// lie outside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/CRecordFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("recording", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  CRecordFileReader reader;
  if (reader.Open("/proc/self/fd/" + std::to_string(fd))) {
    uint32_t count = 0, total = 0;
    reader.GetIndexInfo(count, total);
    REC_INDEX_TRAILER trailer;
    if (reader.ReadIndex(trailer)) {
      if (trailer.index.size() != count || trailer.totaltime != total) abort();
      for (uint32_t offset : trailer.index) {
        if (offset < REC_FILE_HEAD::kSize || offset + uint64_t{REC_DATA_HEAD::kSize} > size)
          abort();
      }
    }
    REC_FILE_HEAD head;
    if (reader.ReadFileHead(head) == CRecordFileReader::kRead) {
      REC_DATA_HEAD record;
      std::vector<uint8_t> payload;
      uint64_t read = REC_FILE_HEAD::kSize;
      while (reader.ReadDataHead(record) == CRecordFileReader::kRead) {
        const bool skip = record.frametype & 1;
        const CRecordFileReader::Result body =
            skip ? reader.SkipPayload(record.len) : reader.ReadPayload(record.len, payload);
        if (body != CRecordFileReader::kRead) break;
        read += REC_DATA_HEAD::kSize + uint64_t{record.len};
        if (read > size || (!skip && payload.size() != record.len)) abort();
      }
    }
  }
  close(fd);
  return 0;
}
