/*
 * Flips the stored state on a tap before sending value-changed, so that handlers read the new
 * state; the layout attribute sets it without sending.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

void Switch::tapped(const Touch&) {
  m_on = !m_on;
  sendActions(ControlEvent::ValueChanged);
}

const AttributeTable& Switch::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      Control::layoutAttributes(),
      {{"on", flagAttribute<Switch>("on needs 0 or 1", [](Switch& s, bool on) { s.m_on = on; })}});
  return table;
}

}  // namespace orvella
