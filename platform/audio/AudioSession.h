#pragma once

#include <functional>

namespace orvella {

// The process's audio session. On this desktop every queue may play and record at once through
// the default devices, so the settings only record what was asked for.
class AudioSession {
 public:
  enum class Category { Ambient, PlayAndRecord };
  struct State {
    bool initialized = false;
    bool active = false;
    Category category = Category::Ambient;
    bool defaultToSpeaker = false;
    bool mixWithOthers = false;
    bool duckOthers = false;
  };

  static void initialize(std::function<void(bool beginInterruption)> interruptionListener);
  static void setActive(bool active);
  static void setCategory(Category category);
  static void setOverrideCategoryDefaultToSpeaker(bool on);
  static void setOverrideCategoryMixWithOthers(bool on);
  static void setOverrideCategoryDuckOthers(bool on);
  static State state();
};

}  // namespace orvella
