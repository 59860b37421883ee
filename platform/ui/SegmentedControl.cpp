#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <sstream>

#include "platform/foundation/StringTable.h"

namespace orvella {

void SegmentedControl::setTitles(std::vector<std::string> titles) {
  m_titles = std::move(titles);
  if (m_selected >= static_cast<int>(m_titles.size())) m_selected = kNoSegment;
}

void SegmentedControl::setSelectedIndex(int index) {
  m_selected = index >= 0 && index < static_cast<int>(m_titles.size()) ? index : kNoSegment;
}

int SegmentedControl::segmentAt(Point local) const {
  if (m_titles.empty() || !bounds().contains(local)) return kNoSegment;
  return std::min(static_cast<int>(local.x * m_titles.size() / frame().width()),
                  static_cast<int>(m_titles.size()) - 1);
}

void SegmentedControl::tapped(const Touch& touch) {
  int index = segmentAt(convertFromWindow(touch.location));
  if (index == kNoSegment || index == m_selected) return;
  m_selected = index;
  sendActions(ControlEvent::ValueChanged);
}

bool SegmentedControl::setAttribute(const std::string& key, const std::string& value,
                                    std::string& error) {
  double n = 0;
  if (key == "titles" || key == "titlekeys") {
    std::vector<std::string> titles;
    std::stringstream in(value);
    for (std::string part; std::getline(in, part, '|');)
      titles.push_back(key == "titles" ? part : localized(part));
    setTitles(std::move(titles));
  } else if (key == "selected") {
    if (!parseNumbers(value, &n, 1))
      error = "selected needs an index";
    else
      setSelectedIndex(static_cast<int>(n));
  } else if (key == "font") {
    if (!Font::parse(value, m_font)) error = "font needs family:size";
  } else {
    return Control::setAttribute(key, value, error);
  }
  return true;
}

}  // namespace orvella
