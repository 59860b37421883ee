#include "platform/ui/Button.h"

#include "platform/foundation/StringTable.h"

namespace orvella {

namespace {
// "title.highlighted" → Highlighted; no suffix → Normal.
bool splitState(const std::string& key, std::string& base, ControlState& state) {
  size_t dot = key.find('.');
  base = key.substr(0, dot);
  if (dot == std::string::npos) return state = ControlState::Normal, true;
  std::string suffix = key.substr(dot + 1);
  if (suffix == "highlighted")
    state = ControlState::Highlighted;
  else if (suffix == "selected")
    state = ControlState::Selected;
  else if (suffix == "disabled")
    state = ControlState::Disabled;
  else
    return false;
  return true;
}
}  // namespace

bool Button::setAttribute(const std::string& key, const std::string& value, std::string& error) {
  std::string base;
  ControlState state;
  if (!splitState(key, base, state)) return Control::setAttribute(key, value, error);
  if (base == "title")
    m_titles[state] = value;
  else if (base == "titlekey")
    m_titles[state] = localized(value);
  else if (base == "image")
    m_images[state] = value;
  else if (base == "bgimage")
    m_backgrounds[state] = value;
  else if (base == "color") {
    Color c;
    if (!Color::parse(value, c))
      error = "bad colour '" + value + "'";
    else
      m_titleColors[state] = c;
  } else if (key == "font") {
    if (!Font::parse(value, m_font)) error = "font needs family:size";
  } else {
    return Control::setAttribute(key, value, error);
  }
  return true;
}

}  // namespace orvella
