#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutAttributes.h"

namespace orvella {

// Set while one field hands the focus to the next: the keyboard stays up, unannounced.
bool TextField::s_switching = false;

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

Rect Keyboard::frame() const {
  Rect screen = Application::shared().screenBounds();
  double height = Application::shared().deviceKind() == DeviceKind::Tablet ? 264 : 216;
  return {0, screen.height() - height, screen.width(), height};
}

void Keyboard::show(KeyboardType type) {
  m_type = type;
  if (m_visible) return;
  m_visible = true;
  NotificationCenter::shared().post(
      Notification{kKeyboardWillShowNotification,
                   {},
                   {{kKeyboardFrameEndKey, frame()}, {kKeyboardAnimationDurationKey, kDuration}}});
}

void Keyboard::hide() {
  if (!m_visible) return;
  m_visible = false;
  Rect gone = frame().offsetBy(0, frame().height());
  NotificationCenter::shared().post(
      Notification{kKeyboardWillHideNotification,
                   {},
                   {{kKeyboardFrameEndKey, gone}, {kKeyboardAnimationDurationKey, kDuration}}});
}

void Keyboard::type(const std::string& text) {
  for (char32_t cp : decodeUtf8(text)) {
    auto* field = dynamic_cast<TextField*>(Responder::current());
    if (!field || !m_visible) return;
    if (cp == '\n')
      field->returnKey();
    else
      field->insertText(encodeUtf8({cp}));
  }
}

void Keyboard::paste(const std::string& text) {
  if (auto* field = dynamic_cast<TextField*>(Responder::current()); field && m_visible)
    field->insertText(text.substr(0, text.find_first_of("\r\n")));
}

void Keyboard::backspace() {
  if (auto* field = dynamic_cast<TextField*>(Responder::current()); field && m_visible)
    field->deleteBackward();
}

void Keyboard::pressReturn() {
  if (auto* field = dynamic_cast<TextField*>(Responder::current()); field && m_visible)
    field->returnKey();
}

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
