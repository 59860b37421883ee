/*
 * Divides the control's width equally among its titles and keeps one selected index, or
 * kNoSegment. A tap is turned into a segment by segmentAt and, if that changes the selection,
 * sends value-changed; setTitles and setSelectedIndex change the state without sending anything.
 * The index is always kept below the title count, so titles have to be set before a selection can
 * hold.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <sstream>

#include "platform/foundation/StringTable.h"
#include "platform/ui/LayoutAttributes.h"

namespace orvella {

void SegmentedControl::setTitles(std::vector<std::string> titles) {
  m_titles = std::move(titles);
  // The index survives a change of titles while it still fits, whatever text is now there.
  if (m_selected >= static_cast<int>(m_titles.size())) m_selected = kNoSegment;
}

void SegmentedControl::setSelectedIndex(int index) {
  m_selected = index >= 0 && index < static_cast<int>(m_titles.size()) ? index : kNoSegment;
}

int SegmentedControl::segmentAt(Point local) const {
  if (m_titles.empty() || !bounds().contains(local)) return kNoSegment;
  // With 3 titles over a width of 300, x = 150 gives 1.5, truncated to segment 1. The minimum
  // stops rounding at the right edge from giving index 3.
  return std::min(static_cast<int>(local.x * m_titles.size() / frame().width()),
                  static_cast<int>(m_titles.size()) - 1);
}

void SegmentedControl::tapped(const Touch& touch) {
  int index = segmentAt(convertFromWindow(touch.location));
  if (index == kNoSegment || index == m_selected) return;
  m_selected = index;
  sendActions(ControlEvent::ValueChanged);
}

const AttributeTable& SegmentedControl::layoutAttributes() const {
  // "titles=A|B|C"; titlekeys names localised texts.
  auto titles = [](bool localise) {
    return textAttribute<SegmentedControl>(
        [localise](SegmentedControl& s, const std::string& value) {
          std::vector<std::string> titles;
          std::stringstream in(value);
          // Empty parts between bars are kept as empty titles, but a trailing bar adds none.
          for (std::string part; std::getline(in, part, '|');)
            titles.push_back(localise ? localized(part) : part);
          s.setTitles(std::move(titles));
        });
  };
  static const AttributeTable table = extendAttributes(
      Control::layoutAttributes(),
      {
          {"titles", titles(false)},
          {"titlekeys", titles(true)},
          {"selected", numberAttribute<SegmentedControl>("selected needs an index",
                                                         [](SegmentedControl& s, double n) {
                                                           s.setSelectedIndex(static_cast<int>(n));
                                                         })},
          {"font", fontAttribute<SegmentedControl>(
                       [](SegmentedControl& s, const Font& font) { s.m_font = font; })},
      });
  return table;
}

}  // namespace orvella
