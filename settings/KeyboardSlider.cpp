/*
 * Shortens a table while the keyboard is up and restores it afterwards. start subscribes to the
 * show and hide notifications, and stop ends that; the handlers share the saved frame and the
 * m_shifted flag.
 */
#include "settings/KeyboardSlider.h"

#include <algorithm>
#include <any>

#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

using orvella::Rect;

KeyboardSlider::KeyboardSlider(orvella::ViewController& screen) : m_screen(screen) {}

// The observers capture this, so they have to go before the object does.
KeyboardSlider::~KeyboardSlider() { stop(); }

void KeyboardSlider::start() {
  orvella::NotificationCenter& center = orvella::NotificationCenter::shared();
  center.addObserver(this, orvella::kKeyboardWillShowNotification,
                     [this](const orvella::Notification& n) { keyboardWillShowNotification(n); });
  center.addObserver(this, orvella::kKeyboardWillHideNotification,
                     [this](const orvella::Notification& n) { keyboardWillHideNotification(n); });
}

void KeyboardSlider::stop() { orvella::NotificationCenter::shared().removeObserver(this); }

void KeyboardSlider::keyboardWillShowNotification(const orvella::Notification& notification) {
  if (!m_table || !m_screen.isViewLoaded()) return;
  orvella::Window* window = orvella::Application::shared().window();
  // A fallback for a notification that carries no end frame.
  Rect keyboard = orvella::Keyboard::shared().frame();
  if (auto it = notification.userInfo.find(orvella::kKeyboardFrameEndKey);
      it != notification.userInfo.end())
    if (const Rect* end = std::any_cast<Rect>(&it->second)) keyboard = *end;
  if (orvella::View* superview = m_screen.view()->superview(); superview && window)
    keyboard = window->convertRect(keyboard, superview);
  const double keyboardTop = keyboard.y();

  // The frame is saved just once, since a second show without a hide between would find the table
  // already shortened.
  if (isFirstShowing) {
    tableoldFrame = m_table->frame();
    isFirstShowing = false;
  }
  orvella::TableView* table = m_table;
  orvella::View::animate(kDuration, [&] {
    Rect frame = table->frame();
    // With the keyboard's top at 400 and the table at y 64, the height becomes 336; a table
    // starting below the keyboard's top gets 0.
    frame.size.height = std::max(0.0, keyboardTop - frame.y());
    table->setFrame(frame);
  });
  m_shifted = true;
  if (m_field) {
    Rect field = m_field->convertRect(m_field->bounds(), table);
    // Leaves 10 points of air above and below the field.
    field.origin.y -= 10;
    field.size.height += 20;
    table->scrollRectToVisible(field, false);
  }
}

void KeyboardSlider::keyboardWillHideNotification(const orvella::Notification&) {
  // A hide without a preceding show has no shift to undo.
  if (!m_shifted || !m_table) return;
  orvella::TableView* table = m_table;
  const Rect old = tableoldFrame;
  orvella::View::animate(kDuration, [&] { table->setFrame(old); });
  m_shifted = false;
}
