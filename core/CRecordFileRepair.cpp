/*
 * Rebuilds the missing index by walking the records from the front. Repair first looks for a
 * usable trailer, then checks the file head, which also places the reader at the first record for
 * wholeRecords. What that collects goes to cutAndComplete, which truncates the file at the end of
 * the last whole record and appends the trailer there.
 */
#include "core/CRecordFileRepair.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "core/CRecordFileReader.h"
#include "core/RecordFile.h"
#include "platform/foundation/Log.h"

namespace {

// The trailer of the whole records of a file without one, and where they end.
struct Records {
  REC_INDEX_TRAILER trailer;
  uint64_t end = REC_FILE_HEAD::kSize;
};

Records wholeRecords(CRecordFileReader& file) {
  Records records;
  uint32_t videoFrames = 0;
  REC_DATA_HEAD head;
  // Stops at the first head or payload that is short or lacks its magic; end has then not moved
  // past the last whole record.
  while (file.ReadDataHead(head) == CRecordFileReader::kRead &&
         file.SkipPayload(head.len) == CRecordFileReader::kRead) {
    // Offsets are 32-bit in the trailer; a recording never comes near 4 GiB.
    if (REC_INDEX_TRAILER::IsKeyPicture(head.frametype))
      records.trailer.index.push_back(static_cast<uint32_t>(records.end));
    // Every frame that is not PCM counts as a picture, and the length in seconds comes from that
    // count.
    if (head.frametype != REC_FRAME_TYPE_PCM) ++videoFrames;
    records.end += REC_DATA_HEAD::kSize + uint64_t{head.len};
  }
  records.trailer.totaltime = REC_INDEX_TRAILER::TotalSeconds(videoFrames);
  return records;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes, uint64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool cutAndComplete(const std::string& path, const Records& records) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // The cut comes first so that no torn bytes remain behind the trailer, which is looked for at
  // the very end of the file.
  const bool ok = ftruncate(fd, static_cast<off_t>(records.end)) == 0 &&
                  writeAll(fd, records.trailer.Store(), records.end) && fsync(fd) == 0;
  // close stands first so that the descriptor is released even when a step above failed.
  return close(fd) == 0 && ok;
}

}  // namespace

CRecordFileRepair::Result CRecordFileRepair::Repair(const std::string& path) {
  CRecordFileReader file;
  if (!file.Open(path)) return kForeign;
  REC_INDEX_TRAILER trailer;
  if (file.ReadIndex(trailer)) return kWhole;
  REC_FILE_HEAD head;
  switch (file.ReadFileHead(head)) {
    case CRecordFileReader::kShort:
      return kEmpty;
    case CRecordFileReader::kBadMagic:
      return kForeign;
    case CRecordFileReader::kRead:
      break;
  }
  const Records records = wholeRecords(file);
  file.Close();
  if (records.trailer.index.empty()) return kEmpty;  // a recording opens with a key picture
  if (!cutAndComplete(path, records)) return kForeign;
  orvella::log("recording %s was cut short: completed after its last whole record, %u s",
               path.c_str(), records.trailer.totaltime);
  return kRepaired;
}
