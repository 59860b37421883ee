/*
 * Sizes a bar button from its title's measured width plus padding, limited according to its kind.
 */
#include "platform/ui/BarItemButton.h"

#include <algorithm>

namespace orvella {

namespace {
const Font kTitleFont = Font::boldSystem(12);
}

BarItemButton::BarItemButton(std::string title, Kind kind) : m_kind(kind) {
  setTitle(title);
  setTitleFont(kTitleFont);
  // The title must be set before this, because naturalSize measures it.
  setFrame({{0, 0}, naturalSize()});
}

Size BarItemButton::naturalSize() const {
  const double text = measureText(title(ControlState::Normal), kTitleFont).width;
  if (m_kind == Kind::Back) return {std::min(100.0, text + 24), kHeight};
  return {std::max(34.0, text + 20), kHeight};
}

}  // namespace orvella
