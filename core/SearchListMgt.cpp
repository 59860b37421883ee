/*
 * Keeps found cameras in arrival order, one per address and port pair, behind a mutex. Adding
 * tests for a duplicate and appends under one lock, so two threads can't both insert the same
 * pair.
 */
#include "core/SearchListMgt.h"

#include <strings.h>

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  // Without the size test, "80" would match "8080".
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

// Callers must already hold m_lock; it isn't recursive, so this must not take it again.
bool SearchListMgt::Absent(const std::string& addr, const std::string& port) const {
  for (const auto& entry : CameraArray) {
    if (sameIgnoringCase(entry.ipaddr, addr) && sameIgnoringCase(entry.port, port)) return false;
  }
  return true;
}

bool SearchListMgt::AddCamera(const std::string& mac, const std::string& name,
                              const std::string& addr, const std::string& port,
                              const std::string& did) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!Absent(addr, port)) return false;
  CameraArray.push_back(SearchCameraEntry{mac, addr, port, did, name});
  return true;
}

std::optional<SearchCameraEntry> SearchListMgt::GetCameraAtIndex(int index) const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= CameraArray.size()) return std::nullopt;
  // Returned as a copy, since a later add or clear could invalidate a reference once the lock is
  // released.
  return CameraArray[static_cast<size_t>(index)];
}

int SearchListMgt::GetCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(CameraArray.size());
}

void SearchListMgt::ClearList() {
  std::lock_guard<std::mutex> guard(m_lock);
  CameraArray.clear();
}

bool SearchListMgt::CheckCamere(const std::string& addr, const std::string& port) const {
  std::lock_guard<std::mutex> guard(m_lock);
  return Absent(addr, port);
}
