#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace orvella {

// A value between minimum and maximum; a drag across it sets the value from the touch position
// and sends value-changed, the release touch-up-inside.
class Slider : public Control {
 public:
  using Control::Control;
  double minimum() const { return m_min; }
  double maximum() const { return m_max; }
  double value() const { return m_value; }
  void setRange(double minimum, double maximum);
  // Clamped to the range.
  void setValue(double value);

  // The thumb's side and where its centre stands for value (bounds coordinates); the value follows
  // the thumb's centre, so the track's ends are half a thumb in from the view's edges.
  double thumbSize() const;
  Point thumbCentre(double value) const;

  void touchesBegan(const TouchSet& touches) override;
  void touchesMoved(const TouchSet& touches) override;
  const AttributeTable& layoutAttributes() const override;

 private:
  void track(const TouchSet& touches);
  double m_min = 0, m_max = 1, m_value = 0;
};

}  // namespace orvella
