/*
 * Converts between UTF-8, code points and UTF-16 offsets, and offers small tests on strings.
 * stepUtf8() holds the decoding rules; decodeUtf8() and utf8OffsetOfUtf16() walk a text with it,
 * and the UTF-16 length, the repair and the Chinese test build on decodeUtf8(). The digit,
 * alphanumeric, comparison and escaping functions work on single bytes instead.
 */
#include "platform/foundation/Text.h"

#include <cctype>

namespace orvella {

namespace {

// The code point that starts at text[i] and how many bytes it takes; a bad byte reads as U+FFFD of
// length one, so every byte belongs to exactly one step.
struct Utf8Step {
  char32_t cp;
  size_t length;
};

// i must lie inside text. The lead byte's top bits tell how many continuation bytes follow, and
// each adds six bits: C3 A9 has one, so 0x03 becomes (0x03 << 6) | 0x29 = 0xE9.
Utf8Step stepUtf8(const std::string& text, size_t i) {
  unsigned char c = text[i];
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // Catches a stray continuation byte and a sequence cut off by the end: E4 B8 alone reads as two
  // U+FFFD.
  if (extra < 0 || i + extra >= text.size()) return {0xFFFD, 1};
  char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = text[i + k];
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past the last code point. C0 80 has the right
  // shape but decodes to 0, below the 0x80 a two-byte form must reach.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, static_cast<size_t>(extra) + 1};
}

}  // namespace

size_t utf16Width(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

std::vector<char32_t> decodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    Utf8Step step = stepUtf8(text, i);
    out.push_back(step.cp);
    i += step.length;
  }
  return out;
}

// U+4E2D takes the three-byte branch: its parts 4, 0x38 and 0x2D become E4 B8 AD.
std::string encodeUtf8(const std::vector<char32_t>& codePoints) {
  std::string out;
  for (char32_t cp : codePoints) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

size_t utf16Length(const std::string& text) {
  size_t n = 0;
  for (char32_t cp : decodeUtf8(text)) n += utf16Width(cp);
  return n;
}

size_t utf8OffsetOfUtf16(const std::string& text, size_t utf16Offset) {
  size_t units = 0, i = 0;
  while (i < text.size()) {
    Utf8Step step = stepUtf8(text, i);
    // Stops before a code point that would pass the offset. In "a" followed by U+1F600, offset 2
    // gives byte 1 because 1 + 2 > 2, while offset 3 gives byte 5.
    if (units + utf16Width(step.cp) > utf16Offset) break;
    units += utf16Width(step.cp);
    i += step.length;
  }
  return i;
}

// Valid text comes back unchanged; a bad byte grows to the three bytes of U+FFFD.
std::string makeValidUtf8(const std::string& text) { return encodeUtf8(decodeUtf8(text)); }

bool containsChinese(const std::string& text) {
  for (char32_t cp : decodeUtf8(text))
    if (cp >= 0x4E00 && cp <= 0x9FA5) return true;
  return false;
}

bool containsDigit(const std::string& text) {
  for (unsigned char c : text)
    if (std::isdigit(c)) return true;
  return false;
}

// Empty text passes, as the pattern allows no characters at all.
bool isAsciiAlphanumeric(const std::string& text) {
  for (unsigned char c : text)
    if (!(c < 0x80 && std::isalnum(c))) return false;
  return true;
}

int compareCaseInsensitive(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast matters where char is signed: tolower doesn't accept the negative values that bytes
    // from 0x80 up would give.
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common start the shorter text sorts first: "Ab" comes before "abc".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Escapes bytes, not characters, so U+00E9 becomes %C3%A9. "%" isn't in the list below, so text
// that is already escaped is escaped again: "%20" becomes "%2520".
std::string percentEscape(const std::string& text, const std::string& extra) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool unreserved =
        c < 0x80 &&
        (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '!' || c == '*' ||
         c == '\'' || c == '(' || c == ')' || c == ';' || c == ':' || c == '@' || c == '&' ||
         c == '=' || c == '+' || c == '$' || c == ',' || c == '/' || c == '?');
    // "a&b" stays as it is with an empty extra and becomes "a%26b" with kQueryEscapeSet.
    if (unreserved && extra.find(static_cast<char>(c)) == std::string::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace orvella
