/*
 * Keeps observers in one list, in the order they were added, and calls them straight from post()
 * on the posting thread, with no lock. Ids are not reused, so post() first collects the matching
 * ids and then looks each one up again before its call. An observer added during a post does not
 * hear that notification.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace orvella {

NotificationCenter& NotificationCenter::shared() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name,
                                     Observer observer) {
  m_entries.push_back(Entry{m_nextId++, owner, name, std::move(observer)});
}

void NotificationCenter::removeObserver(const void* owner) {
  std::erase_if(m_entries, [&](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  std::erase_if(m_entries, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::post(const Notification& notification) {
  // Observers may add or remove observers while being told; those removed meanwhile are skipped.
  std::vector<uint64_t> ids;
  for (const Entry& e : m_entries)
    if (e.name == notification.name) ids.push_back(e.id);
  for (uint64_t id : ids) {
    // Searched afresh each time: an earlier observer may have changed the vector, which would
    // leave iterators dangling.
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.id == id; });
    if (it == m_entries.end()) continue;
    // A copy, since an observer that removes itself would otherwise destroy the function while it
    // runs.
    Observer observer = it->observer;
    observer(notification);
  }
}

void NotificationCenter::post(const std::string& name, std::any object) {
  post(Notification{name, std::move(object), {}});
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  return std::count_if(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.name == name; });
}

void NotificationCenter::removeAll() { m_entries.clear(); }

}  // namespace orvella
