#pragma once

#include <string>

#include "platform/ui/Button.h"

namespace orvella {

// The button a titled or system bar item shows, and a bar's own back control (its left edge
// pointed). The bar it stands on gives its colours.
class BarItemButton : public Button {
 public:
  enum class Kind { Plain, Back };
  static constexpr double kHeight = 30;

  BarItemButton(std::string title, Kind kind);

  Kind kind() const { return m_kind; }
  // Its width for its title (the bar sets the frame).
  Size naturalSize() const;

 private:
  Kind m_kind;
};

}  // namespace orvella
