#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// Keeps a settings table's focused text field above the on-screen keyboard: while the keyboard
// shows, the table ends at its top and the field is scrolled into view; when it hides, the table
// gets back the frame it had before the keyboard first showed.
class KeyboardSlider {
 public:
  static constexpr double kDuration = 0.33;

  explicit KeyboardSlider(orvella::ViewController& screen);
  ~KeyboardSlider();
  KeyboardSlider(const KeyboardSlider&) = delete;
  KeyboardSlider& operator=(const KeyboardSlider&) = delete;

  // Observing the keyboard's will-show and will-hide notifications (while the screen shows).
  void start();
  void stop();
  // The table that slides (once the screen's view is loaded).
  void setTable(orvella::TableView* table) { m_table = table; }
  // The field being edited, or null.
  void setFocusedField(orvella::TextField* field) { m_field = field; }

  void keyboardWillShowNotification(const orvella::Notification& notification);
  void keyboardWillHideNotification(const orvella::Notification& notification);

 private:
  orvella::ViewController& m_screen;
  orvella::TableView* m_table = nullptr;
  orvella::TextField* m_field = nullptr;
  orvella::Rect tableoldFrame;
  bool isFirstShowing = true;
  bool m_shifted = false;
};
