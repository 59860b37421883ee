#pragma once

#include <string>

#include "platform/ui/Geometry.h"

namespace orvella {

enum class KeyboardType { Default, NumberPad, EmailAddress };

// The synthetic on-screen keyboard. It rises when a text field begins editing and falls when
// editing ends, announcing both through KeyboardWillShow / KeyboardWillHide with its end frame (in
// window coordinates) and the slide's duration. Typed keys go to the first responder.
class Keyboard {
 public:
  static constexpr double kDuration = 0.25;
  static Keyboard& shared();

  bool isVisible() const { return m_visible; }
  KeyboardType type() const { return m_type; }
  // The frame it takes when shown: the bottom 216 points of a phone, 264 of a tablet.
  Rect frame() const;

  void show(KeyboardType type);
  void hide();
  // Sends each character of utf8 text to the first responder, one at a time.
  void type(const std::string& text);
  // A paste: the first line of text to the first responder as one change, as a field offers it
  // to its delegate.
  void paste(const std::string& text);
  void backspace();
  void pressReturn();
  void reset() { m_visible = false; }

 private:
  bool m_visible = false;
  KeyboardType m_type = KeyboardType::Default;
};

}  // namespace orvella
