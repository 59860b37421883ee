#include "platform/ui/ActivityIndicator.h"

namespace orvella {

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : m_style(style) {
  setFrame({0, 0, style == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 24.0,
            style == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 24.0});
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicator::startAnimating() {
  m_animating = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  m_animating = false;
  if (m_hidesWhenStopped) setHidden(true);
}

bool ActivityIndicator::setAttribute(const std::string& key, const std::string& value,
                                     std::string& error) {
  bool on = false;
  if (key == "style") {
    if (value == "large")
      m_style = ActivityIndicatorStyle::WhiteLarge;
    else if (value == "white")
      m_style = ActivityIndicatorStyle::White;
    else if (value == "gray")
      m_style = ActivityIndicatorStyle::Gray;
    else
      error = "style takes large, white or gray";
  } else if (key == "animating") {
    if (!parseBool(value, on))
      error = "animating needs 0 or 1";
    else if (on)
      startAnimating();
    else
      stopAnimating();
  } else {
    return View::setAttribute(key, value, error);
  }
  return true;
}

}  // namespace orvella
