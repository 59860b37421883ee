/*
 * Parses textual colours into 0..1 components, reading each pair of hex digits as one byte.
 */
#include "platform/ui/Color.h"

namespace orvella {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool Color::parse(const std::string& text, Color& color) {
  if (text == "clear") {
    color = clear();
    return true;
  }
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  int parts[4] = {0, 0, 0, 255};
  // "#ff8000" fills parts with 255, 128 and 0 and leaves the preset 255, so alpha is 1. color is
  // written only after every digit has passed.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    parts[i / 2] = high * 16 + low;
  }
  color = fromRGB255(parts[0], parts[1], parts[2], parts[3] / 255.0);
  return true;
}

}  // namespace orvella
