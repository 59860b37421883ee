/*
 * Tracks whether the keyboard is up, announces its rise and fall, and passes keys to the text
 * field that is the current responder. reveal() works only after show(), since it needs the
 * keyboard to be up. It saves each scroll view's inset and offset in m_shifted before moving it,
 * and hide() puts them back.
 */
#include "platform/ui/Keyboard.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"

namespace orvella {

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

Rect Keyboard::frame() const {
  Rect screen = Application::shared().screenBounds();
  double height = Application::shared().deviceKind() == DeviceKind::Tablet ? 264 : 216;
  // On a 320 x 480 phone this is {0, 264, 320, 216}.
  return {0, screen.height() - height, screen.width(), height};
}

void Keyboard::show(KeyboardType type) {
  m_type = type;
  // A field that takes over while the keyboard is up changes the type without a second
  // announcement.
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
  restoreScrolls();
}

void Keyboard::reveal(View& view) {
  if (!m_visible) return;
  ScrollView* scroll = enclosingScrollView(view);
  if (!scroll || !scroll->window()) return;
  const double top = frame().y();
  const Rect shown = scroll->convertRect(scroll->bounds(), nullptr);
  // Zero when the scroll view ends above the keyboard; a list filling a 480-point phone screen is
  // covered by 216.
  const double covered = std::clamp(shown.maxY() - top, 0.0, shown.height());
  Shifted* entry = shiftedEntry(*scroll);
  // Starts from the saved inset, not the current one, so moving from field to field doesn't add
  // the covered height again.
  EdgeInsets inset = entry->inset;
  inset.bottom += covered;
  scroll->setContentInset(inset);
  const Rect at = view.convertRect(view.bounds(), scroll);
  Point offset = scroll->contentOffset();
  const double visible = scroll->bounds().height() - covered;
  if (at.y() >= offset.y && at.maxY() <= offset.y + visible) return;
  // Moved as the screens move theirs: with 10 points to spare above and below.
  const Rect wanted{at.x(), at.y() - 10, at.width(), at.height() + 20};
  // With 264 points visible and a field at y 300, 30 high, wanted runs from 290 to 340, so the
  // offset becomes 76. The top edge is checked last, so a view too tall for the gap shows its top.
  if (wanted.maxY() > offset.y + visible) offset.y = wanted.maxY() - visible;
  if (wanted.y() < offset.y) offset.y = wanted.y();
  scroll->setContentOffset(scroll->clampedOffset(offset));
}

ScrollView* Keyboard::enclosingScrollView(View& view) {
  for (View* v = view.superview(); v; v = v->superview())
    if (auto* scroll = dynamic_cast<ScrollView*>(v)) return scroll;
  return nullptr;
}

// The pointer is into m_shifted and holds only until the next entry is added. The scroll view must
// be owned by a shared_ptr.
Keyboard::Shifted* Keyboard::shiftedEntry(ScrollView& scroll) {
  for (Shifted& entry : m_shifted)
    if (entry.view.lock().get() == &scroll) return &entry;
  m_shifted.push_back({std::static_pointer_cast<ScrollView>(scroll.shared_from_this()),
                       scroll.contentInset(), scroll.contentOffset()});
  return &m_shifted.back();
}

void Keyboard::restoreScrolls() {
  std::vector<Shifted> shifted = std::move(m_shifted);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  m_shifted.clear();
  for (const Shifted& entry : shifted) {
    std::shared_ptr<ScrollView> scroll = entry.view.lock();
    if (!scroll) continue;
    scroll->setContentInset(entry.inset);
    // A finger dragging the list keeps it where it is.
    const Point offset = scroll->isDragging() ? scroll->contentOffset() : entry.offset;
    scroll->setContentOffset(scroll->clampedOffset(offset));
  }
}

TextField* Keyboard::editedField() const {
  auto* field = dynamic_cast<TextField*>(Responder::current());
  return m_visible ? field : nullptr;
}

void Keyboard::type(const std::string& text) {
  for (char32_t cp : decodeUtf8(text)) {
    // Looked up again for every character, as the one before may have ended editing or moved it to
    // another field.
    TextField* field = editedField();
    if (!field) return;
    if (cp == '\n')
      field->returnKey();
    else
      field->insertText(encodeUtf8({cp}));
  }
}

void Keyboard::paste(const std::string& text) {
  // Without a line break the search gives npos and substr takes the whole text; "ab\ncd" gives
  // "ab".
  if (TextField* field = editedField())
    field->insertText(text.substr(0, text.find_first_of("\r\n")));
}

void Keyboard::backspace() {
  if (TextField* field = editedField()) field->deleteBackward();
}

void Keyboard::deleteForward() {
  if (TextField* field = editedField()) field->deleteForward();
}

void Keyboard::moveCaret(CaretMove move) {
  if (TextField* field = editedField()) field->moveCaret(move);
}

void Keyboard::pressReturn() {
  if (TextField* field = editedField()) field->returnKey();
}

}  // namespace orvella
