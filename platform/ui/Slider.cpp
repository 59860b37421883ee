/*
 * Maps a touch's horizontal position to a value between the minimum and maximum, and a value back
 * to the thumb's centre. Both directions use the same track, the width less one thumb, so the
 * thumb stays under the finger. Only touches send value-changed; setValue and setRange do not.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

void Slider::setRange(double minimum, double maximum) {
  m_min = minimum;
  // A maximum below the minimum is raised to it, since std::clamp in setValue needs ordered
  // bounds.
  m_max = std::max(minimum, maximum);
  setValue(m_value);
}

void Slider::setValue(double value) { m_value = std::clamp(value, m_min, m_max); }

double Slider::thumbSize() const { return std::min(22.0, bounds().height()); }

Point Slider::thumbCentre(double value) const {
  const double span = m_max - m_min;
  // An empty range puts the thumb at the left end instead of dividing by zero.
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
  // Compared after clamping, so a finger moving beyond an end sends nothing more.
  if (m_value != old) sendActions(ControlEvent::ValueChanged);
}

const AttributeTable& Slider::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      Control::layoutAttributes(),
      {
          {"min",
           numberAttribute<Slider>("min needs a number", [](Slider& s, double n) { s.m_min = n; })},
          {"max",
           numberAttribute<Slider>("max needs a number", [](Slider& s, double n) { s.m_max = n; })},
          {"value", numberAttribute<Slider>("value needs a number",
                                            [](Slider& s, double n) { s.m_value = n; })},
      });
  return table;
}

}  // namespace orvella
