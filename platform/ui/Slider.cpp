#include "platform/ui/Slider.h"

#include <algorithm>

namespace orvella {

void Slider::setRange(double minimum, double maximum) {
  m_min = minimum;
  m_max = std::max(minimum, maximum);
  setValue(m_value);
}

void Slider::setValue(double value) { m_value = std::clamp(value, m_min, m_max); }

double Slider::thumbSize() const { return std::min(22.0, bounds().height()); }

Point Slider::thumbCentre(double value) const {
  const double span = m_max - m_min;
  const double f = span > 0 ? std::clamp((value - m_min) / span, 0.0, 1.0) : 0;
  return {thumbSize() / 2 + (bounds().width() - thumbSize()) * f, bounds().height() / 2};
}

void Slider::touchesBegan(const TouchSet& touches) {
  Control::touchesBegan(touches);
  track(touches);
}

void Slider::touchesMoved(const TouchSet& touches) {
  Control::touchesMoved(touches);
  track(touches);
}

void Slider::track(const TouchSet& touches) {
  const double track = bounds().width() - thumbSize();
  if (!isEnabled() || touches.empty() || track <= 0) return;
  const double x = convertFromWindow(touches[0].location).x - thumbSize() / 2;
  double old = m_value;
  setValue(m_min + (m_max - m_min) * x / track);
  if (m_value != old) sendActions(ControlEvent::ValueChanged);
}

bool Slider::setAttribute(const std::string& key, const std::string& value, std::string& error) {
  double n = 0;
  if (key != "min" && key != "max" && key != "value")
    return Control::setAttribute(key, value, error);
  if (!parseNumbers(value, &n, 1)) {
    error = key + " needs a number";
  } else if (key == "min") {
    m_min = n;
  } else if (key == "max") {
    m_max = n;
  } else {
    m_value = n;
  }
  return true;
}

}  // namespace orvella
