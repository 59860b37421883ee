#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"

namespace orvella {

enum class KeyboardType { Default, NumberPad, EmailAddress };
// Where the arrow keys, Home and End move a text field's caret.
enum class CaretMove { Left, Right, Start, End };

class TextField;

// The synthetic on-screen keyboard. It rises when a text field begins editing and falls when
// editing ends, announcing both through KeyboardWillShow / KeyboardWillHide with its end frame (in
// window coordinates) and the slide's duration. Typed keys go to the first responder. While it is
// up it keeps the view being edited in sight, scrolling the list that holds it, and puts every list
// it scrolled back as it was when it falls.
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
  // Scrolls the scroll view holding view (the field taking the keyboard) so that view lies above
  // the keyboard, letting the content scroll past its end by what the keyboard covers.
  void reveal(View& view);
  // Sends each character of utf8 text to the first responder, one at a time.
  void type(const std::string& text);
  // A paste: the first line of text to the first responder as one change, as a field offers it
  // to its delegate.
  void paste(const std::string& text);
  void backspace();
  void deleteForward();
  void moveCaret(CaretMove move);
  void pressReturn();
  void reset() { m_visible = false, m_shifted.clear(); }

 private:
  // A scroll view moved for the keyboard, with the inset and offset it had before.
  struct Shifted {
    std::weak_ptr<ScrollView> view;
    EdgeInsets inset;
    Point offset;
  };
  static ScrollView* enclosingScrollView(View& view);
  // The field taking the keys while the keyboard is up, else null.
  TextField* editedField() const;
  Shifted* shiftedEntry(ScrollView& scroll);
  void restoreScrolls();

  bool m_visible = false;
  std::vector<Shifted> m_shifted;
  KeyboardType m_type = KeyboardType::Default;
};

}  // namespace orvella
