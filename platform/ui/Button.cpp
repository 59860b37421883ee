/*
 * Builds the table through which a layout sets a button's font and its per-state titles, images,
 * backgrounds and title colours. ownAttributes forms the keys by joining each base name with each
 * state suffix, and layoutAttributes merges them with Control's once and reuses the result.
 */
#include "platform/ui/Button.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/LayoutAttributes.h"

namespace orvella {

const AttributeTable& Button::layoutAttributes() const {
  static const AttributeTable table =
      extendAttributes(Control::layoutAttributes(), ownAttributes());
  return table;
}

AttributeTable Button::ownAttributes() {
  AttributeTable own = {
      {"font", fontAttribute<Button>([](Button& b, const Font& font) { b.m_font = font; })}};
  // "title" sets the Normal state's title, "title.highlighted" the Highlighted state's, and so on.
  const std::pair<const char*, ControlState> states[] = {
      {"", ControlState::Normal},
      {".highlighted", ControlState::Highlighted},
      {".selected", ControlState::Selected},
      {".disabled", ControlState::Disabled},
  };
  for (const auto& [suffix, stateOfKey] : states) {
    // Each setter captures its own copy of the state, since the table outlives both this loop and
    // the states array.
    const ControlState state = stateOfKey;
    own[std::string("title") + suffix] = textAttribute<Button>(
        [state](Button& b, const std::string& title) { b.m_titles[state] = title; });
    // The key is resolved when the attribute is applied and only the resulting text is kept, in
    // the same map that "title" writes.
    own[std::string("titlekey") + suffix] = textAttribute<Button>(
        [state](Button& b, const std::string& key) { b.m_titles[state] = localized(key); });
    own[std::string("image") + suffix] = textAttribute<Button>(
        [state](Button& b, const std::string& name) { b.m_images[state] = name; });
    own[std::string("bgimage") + suffix] = textAttribute<Button>(
        [state](Button& b, const std::string& name) { b.m_backgrounds[state] = name; });
    own[std::string("color") + suffix] = colourAttribute<Button>(
        [state](Button& b, const Color& colour) { b.m_titleColors[state] = colour; });
  }
  return own;
}

}  // namespace orvella
