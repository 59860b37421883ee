#include "platform/ui/Label.h"

#include "platform/foundation/StringTable.h"

namespace orvella {

Label::Label() { setUserInteractionEnabled(false); }
Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

bool parseAlignment(const std::string& value, TextAlignment& alignment) {
  if (value == "left")
    alignment = TextAlignment::Left;
  else if (value == "center")
    alignment = TextAlignment::Center;
  else if (value == "right")
    alignment = TextAlignment::Right;
  else
    return false;
  return true;
}

bool Label::setAttribute(const std::string& key, const std::string& value, std::string& error) {
  double n = 0;
  bool flag = false;
  if (key == "text")
    m_text = value;
  else if (key == "key")
    m_text = localized(value);
  else if (key == "font") {
    if (!Font::parse(value, m_font)) error = "font needs family:size";
  } else if (key == "color") {
    if (!Color::parse(value, m_textColor)) error = "bad colour '" + value + "'";
  } else if (key == "align") {
    if (!parseAlignment(value, m_alignment)) error = "align takes left, center or right";
  } else if (key == "lines") {
    if (!parseNumbers(value, &n, 1) || n < 0)
      error = "lines needs a count";
    else
      m_lines = static_cast<int>(n);
  } else if (key == "shrink") {
    if (!parseBool(value, flag))
      error = "shrink needs 0 or 1";
    else
      m_shrink = flag;
  } else {
    return View::setAttribute(key, value, error);
  }
  return true;
}

}  // namespace orvella
