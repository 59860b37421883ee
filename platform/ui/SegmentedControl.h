#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace orvella {

// Equal-width segments; a tap on one selects it and sends value-changed.
class SegmentedControl : public Control {
 public:
  using Control::Control;
  static constexpr int kNoSegment = -1;
  const std::vector<std::string>& titles() const { return m_titles; }
  void setTitles(std::vector<std::string> titles);
  int selectedIndex() const { return m_selected; }
  void setSelectedIndex(int index);
  int segmentAt(Point local) const;
  // The attributes of each state (text colour, font) for the renderer.
  void setTitleColor(const Color& color, ControlState state) {
    m_colors[state == ControlState::Selected] = color;
  }
  const Color& titleColor(ControlState state) const {
    return m_colors[state == ControlState::Selected];
  }
  void setFont(const Font& font) { m_font = font; }
  const Font& font() const { return m_font; }
  const AttributeTable& layoutAttributes() const override;

 protected:
  void tapped(const Touch& touch) override;

 private:
  std::vector<std::string> m_titles;
  int m_selected = kNoSegment;
  Color m_colors[2] = {Color::black(), Color::white()};
  Font m_font = Font::boldSystem(13);
};

}  // namespace orvella
