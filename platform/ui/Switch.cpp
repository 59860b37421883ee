#include "platform/ui/Switch.h"

namespace orvella {

void Switch::tapped(const Touch&) {
  m_on = !m_on;
  sendActions(ControlEvent::ValueChanged);
}

bool Switch::setAttribute(const std::string& key, const std::string& value, std::string& error) {
  if (key != "on") return Control::setAttribute(key, value, error);
  if (!parseBool(value, m_on)) error = "on needs 0 or 1";
  return true;
}

}  // namespace orvella
