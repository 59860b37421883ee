#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvella {

struct Notification {
  std::string name;
  // What the poster names: a device ID text for "statuschange", empty when there is none.
  std::any object;
  std::map<std::string, std::any> userInfo;
};

// Synchronous notifications: post() calls every observer of the name, in the order they were added,
// before it returns. Observers are keyed by an owner pointer that removes them all at once.
class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification&)>;

  static NotificationCenter& shared();

  void addObserver(const void* owner, const std::string& name, Observer observer);
  // Every observation of owner, or only those of name.
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name);
  void post(const Notification& notification);
  void post(const std::string& name, std::any object = {});
  size_t observerCount(const std::string& name) const;
  void removeAll();

 private:
  struct Entry {
    uint64_t id;
    const void* owner;
    std::string name;
    Observer observer;
  };
  std::vector<Entry> m_entries;
  uint64_t m_nextId = 1;
};

// Names posted by the platform layer.
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShow";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHide";
inline constexpr const char* kKeyboardFrameEndKey = "KeyboardFrameEnd";           // Rect
inline constexpr const char* kKeyboardAnimationDurationKey = "KeyboardDuration";  // double
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "ApplicationDidEnterBackground";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "ApplicationWillEnterForeground";
inline constexpr const char* kApplicationMemoryWarningNotification = "ApplicationMemoryWarning";

}  // namespace orvella
