#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

namespace orvella {

class TextField;

// A span of text in UTF-16 code units, the units the screens' length checks count in.
struct TextRange {
  size_t location = 0, length = 0;
  bool operator==(const TextRange&) const = default;
};

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual bool shouldChangeCharacters(TextField&, TextRange, const std::string& /*replacement*/) {
    return true;
  }
};

// One line of editable text. Keys arrive through the keyboard while it is the first responder; each
// is offered to the delegate first, with the range it would replace. Editing starts with the caret
// at the end; the arrow keys, Home and End move it, and a touch while editing places it.
class TextField : public Control {
 public:
  TextField() = default;
  explicit TextField(const Rect& frame) : Control(frame) {}

  const std::string& text() const { return m_text; }
  void setText(const std::string& text) { m_text = text, m_caret = kAtEnd; }
  const std::string& placeholder() const { return m_placeholder; }
  void setPlaceholder(const std::string& text) { m_placeholder = text; }
  bool isSecure() const { return m_secure; }
  void setSecure(bool secure) { m_secure = secure; }
  KeyboardType keyboardType() const { return m_keyboard; }
  void setKeyboardType(KeyboardType type) { m_keyboard = type; }
  const Font& font() const { return m_font; }
  void setFont(const Font& font) { m_font = font; }
  const Color& textColor() const { return m_textColor; }
  void setTextColor(const Color& color) { m_textColor = color; }
  TextAlignment alignment() const { return m_alignment; }
  void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
  TextFieldDelegate* delegate() const { return m_delegate; }
  void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
  bool isEditing() const { return isFirstResponder(); }

  // What is drawn: the text, or one dot per character of a secure field.
  std::string displayText() const;
  // Where the text is drawn, inside the box's margins.
  Rect textRect() const;
  // How far the text is moved left so that the caret stays in the box while editing.
  double textScroll() const;
  // The caret while editing; empty otherwise.
  Rect caretRect() const;
  // Where the caret stands, in the UTF-16 units of the delegate's ranges.
  size_t caret() const;

  bool canBecomeFirstResponder() const override { return isEnabled() && !isHidden(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Keyboard input at the caret.
  void insertText(const std::string& text);
  void deleteBackward();
  void deleteForward();
  void moveCaret(CaretMove move);
  void returnKey();

  const AttributeTable& layoutAttributes() const override;

 protected:
  void tapped(const Touch& touch) override;

 private:
  static constexpr size_t kAtEnd = static_cast<size_t>(-1);
  // false when the delegate refused it.
  bool replace(TextRange range, const std::string& replacement);
  void setCaret(size_t units);
  // The UTF-16 offset of every character boundary, from 0 to the text's length.
  std::vector<size_t> boundaries() const;
  // What is drawn for text: itself, or one dot per character of a secure field.
  std::string shown(const std::string& text) const;
  // The width of what is drawn for the text before units.
  double widthBefore(size_t units) const;
  // Where the text's drawing starts, the scroll and alignment applied.
  double textLeft() const;
  static bool s_switching;
  std::string m_text;
  size_t m_caret = kAtEnd;  // kAtEnd follows the end as the text changes
  std::string m_placeholder;
  bool m_secure = false;
  KeyboardType m_keyboard = KeyboardType::Default;
  Font m_font = Font::system(17);
  Color m_textColor = Color::black();
  TextAlignment m_alignment = TextAlignment::Left;
  TextFieldDelegate* m_delegate = nullptr;
};

}  // namespace orvella
