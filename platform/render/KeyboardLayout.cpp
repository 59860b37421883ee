/*
 * Computes where the synthetic keyboard's keys lie for a frame and keyboard type, finds the key
 * under a point and passes a pressed key on to the shared Keyboard. No layout is kept:
 * keyboardKeys builds the list afresh from its arguments, so drawing and hit testing agree as long
 * as they pass the same frame and type.
 */
#include "platform/render/KeyboardLayout.h"

#include <algorithm>

namespace orvella {

namespace {

void addRow(std::vector<Key>& keys, const std::vector<std::string>& labels, double y, double height,
            double keyWidth, double left) {
  // Slots touch, but each key is cut in by 2 points at the sides and 3 above and below: a 32 by 54
  // slot holds a 28 by 48 key, and a click in the gap finds no key.
  for (size_t i = 0; i < labels.size(); ++i)
    keys.push_back({Key::Kind::Character, labels[i],
                    Rect{left + i * keyWidth + 2, y + 3, keyWidth - 4, height - 6}});
}

std::vector<std::string> split(const std::string& letters) {
  std::vector<std::string> out;
  for (char c : letters) out.emplace_back(1, c);
  return out;
}

}  // namespace

std::vector<Key> keyboardKeys(const Rect& frame, KeyboardType type) {
  std::vector<Key> keys;
  const double x = frame.x(), y = frame.y(), w = frame.width();
  if (type == KeyboardType::NumberPad) {
    const double rowHeight = frame.height() / 4;
    const std::vector<std::vector<std::string>> rows{
        {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
    for (size_t r = 0; r < rows.size(); ++r)
      addRow(keys, rows[r], y + r * rowHeight, rowHeight, w / 3, x);
    addRow(keys, {"0"}, y + 3 * rowHeight, rowHeight, w / 3, x + w / 3);
    keys.push_back({Key::Kind::Backspace, "del",
                    Rect{x + 2 * w / 3 + 2, y + 3 * rowHeight + 3, w / 3 - 4, rowHeight - 6}});
    return keys;
  }
  // Digits on a row of their own: camera ids and passwords mix them with letters.
  const double keyWidth = w / 10, rows = 5, h = frame.height() / rows;
  addRow(keys, split("1234567890"), y, h, keyWidth, x);
  addRow(keys, split("qwertyuiop"), y + h, h, keyWidth, x);
  addRow(keys, split("asdfghjkl"), y + 2 * h, h, keyWidth, x + keyWidth / 2);
  addRow(keys, split("zxcvbnm"), y + 3 * h, h, keyWidth, x + keyWidth * 1.5);
  // The seven letters end at 1.5 + 7 = 8.5 key widths, so del takes the remaining 1.5 of the ten.
  keys.push_back({Key::Kind::Backspace, "del",
                  Rect{x + 8.5 * keyWidth + 2, y + 3 * h + 3, 1.5 * keyWidth - 4, h - 6}});
  addRow(keys, split(type == KeyboardType::EmailAddress ? "@." : "-."), y + 4 * h, h, keyWidth, x);
  keys.push_back({Key::Kind::Space, "space",
                  Rect{x + 2 * keyWidth + 2, y + 4 * h + 3, 5.5 * keyWidth - 4, h - 6}});
  keys.push_back({Key::Kind::Return, "return",
                  Rect{x + 7.5 * keyWidth + 2, y + 4 * h + 3, 2.5 * keyWidth - 4, h - 6}});
  return keys;
}

// The result points into keys, so it is good only while that vector lives and is not changed.
const Key* keyAt(const std::vector<Key>& keys, Point point) {
  auto it =
      std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.frame.contains(point); });
  return it == keys.end() ? nullptr : &*it;
}

void pressKey(const Key& key) {
  Keyboard& keyboard = Keyboard::shared();
  switch (key.kind) {
    case Key::Kind::Character:
      keyboard.type(key.label);
      break;
    case Key::Kind::Space:
      keyboard.type(" ");
      break;
    case Key::Kind::Backspace:
      keyboard.backspace();
      break;
    case Key::Kind::Return:
      keyboard.pressReturn();
      break;
  }
}

}  // namespace orvella
