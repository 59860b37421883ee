#pragma once

// Receives a camera's SD-card recording list, one call per file; bEnd marks the last of the page.
class SDCardRecordFileSearchProtocol {
 public:
  virtual ~SDCardRecordFileSearchProtocol() = default;
  virtual void SDCardRecordFileSearchResult(const char* /*name*/, int /*fileSize*/, bool /*bEnd*/,
                                            int /*PageCount*/) {}
};
