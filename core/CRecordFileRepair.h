#pragma once

#include <string>

// Completes a recording whose writer ended without stopping (the process killed, the power gone):
// such a file has no index trailer, and its last record may be cut. The whole records are kept,
// the cut one dropped, and the trailer written from what the file holds, so the recording plays
// and lists with its real length. Run at start-up, when no recorder writes.
class CRecordFileRepair {
 public:
  enum Result {
    kWhole,     // it had its trailer; untouched
    kRepaired,  // cut after its last whole record and given its trailer
    kEmpty,     // no whole record (or not even a whole head): nothing to keep
    kForeign,   // not a recording file, or it could not be written; untouched
  };

  static Result Repair(const std::string& path);
};
