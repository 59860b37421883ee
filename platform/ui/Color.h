/*
 * Defines a colour as four doubles, with a few ready-made values and a conversion from byte
 * channels.
 */
#pragma once

#include <string>

namespace orvella {

// Components 0..1.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;

  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white(double alpha = 1) { return {1, 1, 1, alpha}; }
  static Color grey() { return {0.5, 0.5, 0.5, 1}; }
  // Only r, g and b are scaled from 0..255; alpha is already 0..1. Nothing is clamped.
  static Color fromRGB255(int r, int g, int b, double alpha = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, alpha};
  }
  // "#rrggbb", "#rrggbbaa" or "clear"; false for anything else.
  static bool parse(const std::string& text, Color& color);
  bool operator==(const Color&) const = default;
};

}  // namespace orvella
