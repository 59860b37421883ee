#pragma once

#include <functional>
#include <string>

#include "platform/ui/Geometry.h"

namespace orvella {

// A font by family name and size; "System" is the platform's own face. The renderer maps every
// family onto what is installed.
struct Font {
  std::string family = "System";
  double size = 17;
  bool bold = false;

  static Font system(double size) { return {"System", size, false}; }
  static Font boldSystem(double size) { return {"System", size, true}; }
  // "system:14", "bold:17", "Arial:18"; false for anything else.
  static bool parse(const std::string& text, Font& font);
  bool operator==(const Font&) const = default;
};

// Text metrics. With a renderer present they are the renderer's own (installed with
// setTextMeasurer), so what is sized is what is drawn; without one, an estimate: a fixed advance
// per character (CJK twice as wide), one line per size.
Size measureText(const std::string& text, const Font& font);
// Wrapped at word boundaries into width; the height of all lines.
Size measureText(const std::string& text, const Font& font, double width);

// Measures text in font on one line (width 0) or wrapped into width. Main thread only.
using TextMeasurer = std::function<Size(const std::string& text, const Font& font, double width)>;
// Installs measurer (nullptr: the estimate again).
void setTextMeasurer(TextMeasurer measurer);

}  // namespace orvella
