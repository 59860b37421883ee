/*
 * Edits one line of UTF-8 text while counting the caret and ranges in UTF-16 units. Focus changes
 * ask the delegate first, then announce themselves and show or hide the keyboard. Typed input and
 * deletions pass through replace, where the delegate may refuse them. The caret steps along the
 * offsets boundaries returns, and the drawing geometry is worked out from text, font and caret at
 * each call, with nothing cached.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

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

// Returns false when the field cannot take focus, its delegate declines or the present holder will
// not let go. The delegate is asked before that holder resigns, so its refusal leaves the other
// field editing.
bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (m_delegate && !m_delegate->textFieldShouldBeginEditing(*this)) return false;
  // Moving from one field to the next keeps the keyboard up.
  if (Responder* previous = Responder::current()) {
    s_switching = true;
    bool resigned = previous->resignFirstResponder();
    // Cleared before the result is looked at, so that a refusal cannot leave the flag set and keep
    // the keyboard up at a later resign.
    s_switching = false;
    if (!resigned) return false;
  }
  setCurrent(this);
  m_caret = kAtEnd;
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

// Counts code points, not bytes or units: an emoji of four bytes and two UTF-16 units gives one
// dot.
std::string TextField::shown(const std::string& text) const {
  if (!m_secure) return text;
  std::string dots;
  for (size_t i = decodeUtf8(text).size(); i > 0; --i) dots += "\u2022";
  return dots;
}

std::string TextField::displayText() const { return shown(m_text); }

Rect TextField::textRect() const {
  const Rect box = bounds();
  // The clamp gives a box narrower than both margins, 16 in all, a width of zero and not a
  // negative one.
  return {box.x() + kTextMargin, box.y(), std::max(0.0, box.width() - 2 * kTextMargin),
          box.height()};
}

// Holds at least the 0. For "a" followed by an emoji of two units it gives 0, 1, 3, so the caret
// cannot step to 2, inside the pair.
std::vector<size_t> TextField::boundaries() const {
  std::vector<size_t> at{0};
  for (char32_t cp : decodeUtf8(m_text)) at.push_back(at.back() + utf16Width(cp));
  return at;
}

// The minimum turns kAtEnd into the text's length, and pulls back a caret left beyond the end when
// the text has become shorter.
size_t TextField::caret() const { return std::min(m_caret, utf16Length(m_text)); }

void TextField::setCaret(size_t units) { m_caret = units >= utf16Length(m_text) ? kAtEnd : units; }

double TextField::widthBefore(size_t units) const {
  if (units == 0) return 0;
  // The text is cut first and masked afterwards, because units count in the real text and not in
  // the dots.
  return measureText(shown(m_text.substr(0, utf8OffsetOfUtf16(m_text, units))), m_font).width;
}

double TextField::textScroll() const {
  if (!isEditing() || m_text.empty()) return 0;
  // Zero until the caret's right edge passes the box. With a box 100 wide and the caret 130 in,
  // 130 + 2 - 100 moves the text left by 32.
  return std::max(0.0, widthBefore(caret()) + kCaretWidth - textRect().width());
}

double TextField::textLeft() const {
  const Rect box = textRect();
  const double width = m_text.empty() ? 0 : measureText(displayText(), m_font).width;
  double left = box.x() - textScroll();
  // Alignment applies only to text that fits: 60 wide in a box of 100 starts 20 in when centred
  // and 40 in when right-aligned. Wider text starts at the left edge, less the scroll.
  if (width <= box.width() && m_alignment == TextAlignment::Center)
    left += (box.width() - width) / 2;
  else if (width <= box.width() && m_alignment == TextAlignment::Right)
    left += box.width() - width;
  return left;
}

Rect TextField::caretRect() const {
  if (!isEditing()) return {};
  const Rect box = textRect();
  const double height = m_font.size * 1.2;
  return {textLeft() + widthBefore(caret()), box.y() + (box.height() - height) / 2, kCaretWidth,
          height};
}

// The first tap only asks for focus, which puts the caret at the end; a tap while editing places
// it.
void TextField::tapped(const Touch& touch) {
  if (!isEditing()) {
    becomeFirstResponder();
    return;
  }
  // The boundary nearest the touch.
  const double x = convertFromWindow(touch.location).x - textLeft();
  size_t nearest = 0;
  double distance = std::abs(x);
  for (size_t at : boundaries()) {
    const double d = std::abs(widthBefore(at) - x);
    // The strict comparison keeps the earlier boundary on a tie.
    if (d < distance) nearest = at, distance = d;
  }
  setCaret(nearest);
}

// The delegate sees the text still unchanged. The range is turned into byte offsets, as
// std::string counts bytes. The caret is left to the callers, who move it only when this returns
// true.
bool TextField::replace(TextRange range, const std::string& replacement) {
  if (m_delegate && !m_delegate->shouldChangeCharacters(*this, range, replacement)) return false;
  size_t from = utf8OffsetOfUtf16(m_text, range.location);
  size_t to = utf8OffsetOfUtf16(m_text, range.location + range.length);
  m_text.replace(from, to - from, replacement);
  sendActions(ControlEvent::EditingChanged);
  return true;
}

void TextField::insertText(const std::string& text) {
  // Read before the change: a caret standing at the end would follow the new text, and the length
  // would then be added twice.
  const size_t at = caret();
  if (replace({at, 0}, text)) setCaret(at + utf16Length(text));
}

void TextField::deleteBackward() {
  const size_t at = caret();
  if (at == 0) return;
  const std::vector<size_t> bounds = boundaries();
  // Finds the boundary before the caret: with boundaries 0, 1, 3 and the caret at 3 it is 1, so
  // both units of the last character go. The check for 0 above keeps the step back inside the
  // vector.
  const size_t before = *(std::lower_bound(bounds.begin(), bounds.end(), at) - 1);
  if (replace({before, at - before}, "")) setCaret(before);
}

void TextField::deleteForward() {
  const size_t at = caret();
  const std::vector<size_t> bounds = boundaries();
  const auto next = std::upper_bound(bounds.begin(), bounds.end(), at);
  // At the end no boundary lies beyond the caret and the delegate is not asked. The caret needs no
  // move, since what goes lies after it.
  if (next != bounds.end()) replace({at, *next - at}, "");
}

void TextField::moveCaret(CaretMove move) {
  const size_t at = caret();
  const std::vector<size_t> bounds = boundaries();
  switch (move) {
    case CaretMove::Left:
      if (at > 0) setCaret(*(std::lower_bound(bounds.begin(), bounds.end(), at) - 1));
      break;
    case CaretMove::Right:
      if (auto next = std::upper_bound(bounds.begin(), bounds.end(), at); next != bounds.end())
        setCaret(*next);
      break;
    case CaretMove::Start:
      setCaret(0);
      break;
    case CaretMove::End:
      m_caret = kAtEnd;
      break;
  }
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
             // The key is looked up when the attribute is applied. It shares m_placeholder with
             // "placeholder", so whichever is applied later stays.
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
