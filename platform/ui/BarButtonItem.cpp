/*
 * Gives a bar item its view: a titled or system item gets a BarItemButton that runs the item's
 * action on touch-up-inside, a custom view is handed back as it is, and a flexible space has none.
 */
#include "platform/ui/BarButtonItem.h"

namespace orvella {

namespace {

// The caption a system item shows.
std::string systemTitle(SystemItem item) {
  switch (item) {
    case SystemItem::Done:
      return "Done";
    case SystemItem::Cancel:
      return "Cancel";
    case SystemItem::Refresh:
      return "\u21bb";
    default:
      return {};
  }
}

}  // namespace

BarButtonItem::BarButtonItem(std::string title, std::function<void()> action)
    : m_title(std::move(title)), m_action(std::move(action)) {
  makeButton();
}

BarButtonItem::BarButtonItem(SystemItem item, std::function<void()> action)
    : m_system(item), m_action(std::move(action)) {
  if (item != SystemItem::FlexibleSpace) makeButton();
}

void BarButtonItem::makeButton() {
  const std::string caption = m_system == SystemItem::None ? m_title : systemTitle(m_system);
  m_button = std::make_shared<BarItemButton>(caption, BarItemButton::Kind::Plain);
  // Captures a copy of the action, not the item, so the button keeps working if it outlives the
  // item. An empty action makes the tap do nothing.
  m_button->addAction(ControlEvent::TouchUpInside, [action = m_action](Control&) {
    if (action) action();
  });
}

std::shared_ptr<View> BarButtonItem::view() const {
  if (m_customView) return m_customView;
  return m_button;
}

void BarButtonItem::setEnabled(bool enabled) {
  m_enabled = enabled;
  if (m_button) m_button->setEnabled(enabled);
}

}  // namespace orvella
