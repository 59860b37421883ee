/*
 * Parses font descriptions and measures text, through an installed measurer or by estimate. Both
 * measureText overloads try the measurer first. The estimate adds a fixed advance per character,
 * and its wrapped form also breaks lines as it goes.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/Text.h"

namespace orvella {

namespace {
double advanceOf(char32_t cp, const Font& font) {
  // At size 20 a wide character takes 20 points and any other 11; bold adds five percent.
  bool wide = cp >= 0x2E80 && cp <= 0xFFEF;
  return font.size * (wide ? 1.0 : 0.55) * (font.bold ? 1.05 : 1.0);
}
double lineHeight(const Font& font) { return std::ceil(font.size * 1.2); }

TextMeasurer& installedMeasurer() {
  static TextMeasurer measurer;
  return measurer;
}

Size estimateText(const std::string& text, const Font& font) {
  double width = 0;
  for (char32_t cp : decodeUtf8(text)) width += advanceOf(cp, font);
  return {std::ceil(width), text.empty() ? 0 : lineHeight(font)};
}

// Declared ahead because measureText, which calls it, comes before its definition.
Size estimateWrappedText(const std::string& text, const Font& font, double width);

}  // namespace

void setTextMeasurer(TextMeasurer measurer) { installedMeasurer() = std::move(measurer); }

bool Font::parse(const std::string& text, Font& font) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  std::string number = text.substr(colon + 1);
  double size = std::strtod(number.c_str(), &end);
  // Rejects trailing characters after the number. Writing the range as a negated test also turns
  // away NaN, and both 0 and 500 are excluded.
  if (number.empty() || *end || !(size > 0 && size < 500)) return false;
  std::string family = text.substr(0, colon);
  if (family == "system")
    font = system(size);
  else if (family == "bold")
    font = boldSystem(size);
  else
    font = Font{family, size, false};
  return true;
}

Size measureText(const std::string& text, const Font& font) {
  if (installedMeasurer()) return installedMeasurer()(text, font, 0);
  return estimateText(text, font);
}

Size measureText(const std::string& text, const Font& font, double width) {
  if (installedMeasurer()) return installedMeasurer()(text, font, width);
  return estimateWrappedText(text, font, width);
}

namespace {

Size estimateWrappedText(const std::string& text, const Font& font, double width) {
  int lines = text.empty() ? 0 : 1;
  // line is the width up to the last break point and word the run since then; their sum is what
  // the current line holds.
  double line = 0, widest = 0, word = 0;
  for (char32_t cp : decodeUtf8(text)) {
    if (cp == '\n') {
      widest = std::max(widest, line + word);
      line = word = 0;
      ++lines;
      continue;
    }
    double advance = advanceOf(cp, font);
    bool breakable = cp == ' ' || advance >= font.size;  // CJK text breaks between any characters
    // At size 10 and width 30, "ab cde" reaches 33 at the "e": the 16.5 of "ab " closes the first
    // line and "cde" moves whole to the second. Requiring line + word > 0 avoids an empty line
    // before a character wider than width.
    if (line + word + advance > width && line + word > 0) {
      if (line > 0 && !breakable) {
        widest = std::max(widest, line);
        line = 0;
      } else {
        // With no earlier break point the word itself is too long, so it is split here.
        widest = std::max(widest, line + word);
        line = word = 0;
      }
      ++lines;
    }
    word += advance;
    if (breakable) line += word, word = 0;
  }
  widest = std::max(widest, line + word);
  // Capped at width, since a single character can exceed it.
  return {std::ceil(std::min(widest, width)), lines * lineHeight(font)};
}

}  // namespace

}  // namespace orvella
