#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace orvella {

// On or off; a tap flips it and sends value-changed.
class Switch : public Control {
 public:
  using Control::Control;
  bool isOn() const { return m_on; }
  void setOn(bool on) { m_on = on; }
  const AttributeTable& layoutAttributes() const override;

 protected:
  void tapped(const Touch&) override;

 private:
  bool m_on = false;
};

}  // namespace orvella
