/*
 * Turns touches into control events and passes them to the registered handlers. A press highlights
 * the control, movement keeps the highlight in step with the finger, and a release clears it and
 * sends one of two events depending on where it happened. The enabled, highlighted and selected
 * flags together decide the state that is reported.
 */
#include "platform/ui/Control.h"

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

void Control::addAction(ControlEvent event, Handler handler) {
  m_handlers.emplace_back(event, std::move(handler));
}

void Control::removeActions(ControlEvent event) {
  std::erase_if(m_handlers, [&](auto& h) { return h.first == event; });
}

bool Control::hasActions(ControlEvent event) const {
  for (auto& h : m_handlers)
    if (h.first == event) return true;
  return false;
}

void Control::sendActions(ControlEvent event) {
  auto self = shared_from_this();  // a handler may remove this control from its screen
  // Runs over a copy because a handler may add or remove actions, which would invalidate the
  // iteration; such changes count from the next event.
  auto handlers = m_handlers;
  for (auto& [e, handler] : handlers)
    if (e == event) handler(*this);
}

ControlState Control::state() const {
  // The order is the precedence: disabled hides highlighted, which hides selected.
  if (!m_enabled) return ControlState::Disabled;
  if (m_highlighted) return ControlState::Highlighted;
  if (m_selected) return ControlState::Selected;
  return ControlState::Normal;
}

void Control::touchesBegan(const TouchSet&) {
  if (!m_enabled) return;
  m_highlighted = true;
  sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches) {
  if (!m_enabled || touches.empty()) return;
  m_highlighted = bounds().contains(convertFromWindow(touches[0].location));
}

void Control::touchesEnded(const TouchSet& touches) {
  if (!m_enabled || touches.empty()) return;
  // Cleared before any callback, so handlers no longer see the control as highlighted.
  m_highlighted = false;
  if (bounds().contains(convertFromWindow(touches[0].location))) {
    // Held across both calls, since tapped could release the control before sendActions takes its
    // own reference.
    auto self = shared_from_this();
    tapped(touches[0]);
    sendActions(ControlEvent::TouchUpInside);
  } else {
    sendActions(ControlEvent::TouchUpOutside);
  }
}

void Control::touchesCancelled(const TouchSet&) { m_highlighted = false; }

const AttributeTable& Control::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      View::layoutAttributes(),
      {
          {"enabled", flagAttribute<Control>("enabled needs 0 or 1",
                                             [](Control& c, bool on) { c.m_enabled = on; })},
          {"selected", flagAttribute<Control>("selected needs 0 or 1",
                                              [](Control& c, bool on) { c.m_selected = on; })},
      });
  return table;
}

}  // namespace orvella
