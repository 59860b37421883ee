/*
 * Declares a button that stores its titles, title colours and images per control state and answers
 * what to show for a given one. The setters write a single state's entry; the getters go through
 * lookup, which falls back to the Normal entry and then to a fixed default. Setting only Normal
 * therefore covers the other states too.
 */
#pragma once

#include <map>
#include <string>

#include "platform/foundation/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace orvella {

enum class ButtonType { Custom, RoundedRect };

// Images are named resources ("back.png" or "back"); the renderer loads them.
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom) : m_type(type) {}
  Button(ButtonType type, const Rect& frame) : Control(frame), m_type(type) {}

  ButtonType buttonType() const { return m_type; }
  void setTitle(const std::string& title, ControlState state = ControlState::Normal) {
    m_titles[state] = title;
  }
  void setTitleColor(const Color& color, ControlState state = ControlState::Normal) {
    m_titleColors[state] = color;
  }
  void setImage(const std::string& name, ControlState state = ControlState::Normal) {
    m_images[state] = name;
  }
  void setBackgroundImage(const std::string& name, ControlState state = ControlState::Normal) {
    m_backgrounds[state] = name;
  }
  std::string title(ControlState state) const { return lookup(m_titles, state, std::string()); }
  Color titleColor(ControlState state) const {
    return lookup(m_titleColors, state, Color::white());
  }
  std::string image(ControlState state) const { return lookup(m_images, state, std::string()); }
  std::string backgroundImage(ControlState state) const {
    return lookup(m_backgrounds, state, std::string());
  }
  // What shows now, for the control's present state.
  std::string currentTitle() const { return title(state()); }
  // Uses the precedence in Control::state, so a button that is both selected and highlighted shows
  // its Highlighted image.
  std::string currentImage() const { return image(state()); }
  const Font& titleFont() const { return m_font; }
  void setTitleFont(const Font& font) { m_font = font; }
  // The title's font shrinks until the title fits the button's width.
  bool titleShrinksToFit() const { return m_shrinkTitle; }
  void setTitleShrinksToFit(bool shrink) { m_shrinkTitle = shrink; }

  const AttributeTable& layoutAttributes() const override;

 private:
  // The per-state keys and the font; Control's keys come beside them.
  static AttributeTable ownAttributes();
  // With titles Normal "Play" and Selected "Stop", Highlighted and Disabled give "Play" and
  // Selected gives "Stop". An entry holding an empty string still counts as set, so it hides the
  // Normal one instead of falling back to it.
  template <typename T>
  static T lookup(const std::map<ControlState, T>& values, ControlState state, T fallback) {
    auto it = values.find(state);
    if (it == values.end()) it = values.find(ControlState::Normal);
    return it == values.end() ? fallback : it->second;
  }
  ButtonType m_type;
  Font m_font = Font::boldSystem(15);
  bool m_shrinkTitle = false;
  // A missing key means the state has no value of its own; lookup uses find, so reading never adds
  // an entry.
  std::map<ControlState, std::string> m_titles, m_images, m_backgrounds;
  std::map<ControlState, Color> m_titleColors;
};

}  // namespace orvella
