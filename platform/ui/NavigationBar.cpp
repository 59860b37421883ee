#include "platform/ui/NavigationBar.h"

namespace orvella {

void NavigationItem::setLeftItem(BarButtonItemPtr item, bool) {
  m_left.clear();
  if (item) m_left.push_back(std::move(item));
}

void NavigationItem::setRightItem(BarButtonItemPtr item, bool) {
  m_right.clear();
  if (item) m_right.push_back(std::move(item));
}

NavigationBar::NavigationBar() { setFrame({0, 0, 320, 44}); }
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {}

void NavigationBar::pushItem(NavigationItemPtr item, bool) {
  if (item) m_items.push_back(std::move(item));
}

bool NavigationBar::popItem(bool) {
  if (m_items.size() < 2) return false;
  if (m_delegate && !m_delegate->shouldPopItem(*this, *m_items.back())) return false;
  m_items.pop_back();
  return true;
}

bool NavigationBar::setAttribute(const std::string& key, const std::string& value,
                                 std::string& error) {
  if (key == "bgimage")
    m_backgroundImage = value;
  else if (key == "title")
    pushItem(std::make_shared<NavigationItem>(value));
  else if (key == "tint") {
    if (!Color::parse(value, m_tint)) error = "bad colour '" + value + "'";
  } else {
    return View::setAttribute(key, value, error);
  }
  return true;
}

}  // namespace orvella
