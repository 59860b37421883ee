#pragma once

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

// Headless text metrics: a fixed advance per character (CJK twice as wide), one line per size.
// Close enough for layout decisions; the renderer measures exactly.
Size measureText(const std::string& text, const Font& font);
// Wrapped at word boundaries into width; the height of all lines.
Size measureText(const std::string& text, const Font& font, double width);

}  // namespace orvella
