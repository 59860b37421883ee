#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutAttributes.h"

namespace orvella {

namespace {
constexpr double kTextMargin = 8;
constexpr double kCaretWidth = 2;
}  // namespace

// Set while one field hands the focus to the next: the keyboard stays up, unannounced.
bool TextField::s_switching = false;

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (m_delegate && !m_delegate->textFieldShouldBeginEditing(*this)) return false;
  // Moving from one field to the next keeps the keyboard up.
  if (Responder* previous = Responder::current()) {
    s_switching = true;
    bool resigned = previous->resignFirstResponder();
    s_switching = false;
    if (!resigned) return false;
  }
  setCurrent(this);
  if (m_delegate) m_delegate->textFieldDidBeginEditing(*this);
  sendActions(ControlEvent::EditingDidBegin);
  Keyboard::shared().show(m_keyboard);
  Keyboard::shared().reveal(*this);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (m_delegate && !m_delegate->textFieldShouldEndEditing(*this)) return false;
  setCurrent(nullptr);
  if (m_delegate) m_delegate->textFieldDidEndEditing(*this);
  sendActions(ControlEvent::EditingDidEnd);
  if (!s_switching) Keyboard::shared().hide();
  return true;
}

std::string TextField::displayText() const {
  if (!m_secure) return m_text;
  std::string dots;
  for (size_t i = decodeUtf8(m_text).size(); i > 0; --i) dots += "\u2022";
  return dots;
}

Rect TextField::textRect() const {
  const Rect box = bounds();
  return {box.x() + kTextMargin, box.y(), std::max(0.0, box.width() - 2 * kTextMargin),
          box.height()};
}

double TextField::textScroll() const {
  if (!isEditing() || m_text.empty()) return 0;
  const double width = measureText(displayText(), m_font).width + kCaretWidth;
  return std::max(0.0, width - textRect().width());
}

Rect TextField::caretRect() const {
  if (!isEditing()) return {};
  const Rect box = textRect();
  const double width = m_text.empty() ? 0 : measureText(displayText(), m_font).width;
  double left = box.x() - textScroll();
  if (width <= box.width() && m_alignment == TextAlignment::Center)
    left += (box.width() - width) / 2;
  else if (width <= box.width() && m_alignment == TextAlignment::Right)
    left += box.width() - width;
  const double height = m_font.size * 1.2;
  return {left + width, box.y() + (box.height() - height) / 2, kCaretWidth, height};
}

void TextField::replace(TextRange range, const std::string& replacement) {
  if (m_delegate && !m_delegate->shouldChangeCharacters(*this, range, replacement)) return;
  size_t from = utf8OffsetOfUtf16(m_text, range.location);
  size_t to = utf8OffsetOfUtf16(m_text, range.location + range.length);
  m_text.replace(from, to - from, replacement);
  sendActions(ControlEvent::EditingChanged);
}

void TextField::insertText(const std::string& text) { replace({utf16Length(m_text), 0}, text); }

void TextField::deleteBackward() {
  size_t length = utf16Length(m_text);
  if (length == 0) return;
  std::vector<char32_t> cps = decodeUtf8(m_text);
  size_t width = cps.back() >= 0x10000 ? 2 : 1;
  replace({length - width, width}, "");
}

void TextField::returnKey() {
  if (m_delegate) m_delegate->textFieldShouldReturn(*this);
}

const AttributeTable& TextField::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      Control::layoutAttributes(),
      {
          {"text", textAttribute<TextField>(
                       [](TextField& f, const std::string& text) { f.m_text = text; })},
          {"placeholder", textAttribute<TextField>([](TextField& f, const std::string& text) {
             f.m_placeholder = text;
           })},
          {"placeholderkey", textAttribute<TextField>([](TextField& f, const std::string& key) {
             f.m_placeholder = localized(key);
           })},
          {"secure", flagAttribute<TextField>("secure needs 0 or 1",
                                              [](TextField& f, bool on) { f.m_secure = on; })},
          {"keyboard", choiceAttribute<TextField, KeyboardType>(
                           {{"number", KeyboardType::NumberPad},
                            {"email", KeyboardType::EmailAddress},
                            {"default", KeyboardType::Default}},
                           "keyboard takes default, number or email",
                           [](TextField& f, KeyboardType type) { f.m_keyboard = type; })},
          {"font",
           fontAttribute<TextField>([](TextField& f, const Font& font) { f.m_font = font; })},
          {"align", parsedAttribute<TextField, TextAlignment>(
                        parseAlignment, "align takes left, center or right",
                        [](TextField& f, TextAlignment alignment) { f.m_alignment = alignment; })},
      });
  return table;
}

}  // namespace orvella
