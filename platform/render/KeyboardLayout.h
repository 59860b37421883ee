#pragma once

#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Keyboard.h"

namespace orvella {

// The synthetic keyboard's keys, in window coordinates within its frame: what the renderer draws
// and what a click on the desktop window presses.
struct Key {
  enum class Kind { Character, Backspace, Return, Space };
  Kind kind = Kind::Character;
  std::string label;  // the character typed, or the key's caption
  Rect frame;
};

std::vector<Key> keyboardKeys(const Rect& keyboardFrame, KeyboardType type);
// The key under point, or nullptr.
const Key* keyAt(const std::vector<Key>& keys, Point point);
// Sends what key stands for to the keyboard's first responder.
void pressKey(const Key& key);

}  // namespace orvella
