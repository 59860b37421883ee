#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvella {

// UTF-8 <-> code points and UTF-16 units. Bad UTF-8 bytes read as U+FFFD, one per byte.
std::vector<char32_t> decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::vector<char32_t>& codePoints);
// UTF-16 code units of one code point: 2 beyond the Basic Multilingual Plane, else 1.
size_t utf16Width(char32_t cp);
// Length in UTF-16 code units, the unit text-field ranges count in.
size_t utf16Length(const std::string& text);
// The UTF-8 byte offset of the UTF-16 unit offset (clamped to the end; an offset inside a
// surrogate pair moves to the pair's start).
size_t utf8OffsetOfUtf16(const std::string& text, size_t utf16Offset);
// text with every bad byte replaced by U+FFFD: for text that arrives from a camera.
std::string makeValidUtf8(const std::string& text);

// True when some code point lies in U+4E00..U+9FA5 (the pattern ".*[一-龥]+.*").
bool containsChinese(const std::string& text);
// ".*[0-9]+.*"
bool containsDigit(const std::string& text);
// "[a-zA-Z0-9]*" over the whole text.
bool isAsciiAlphanumeric(const std::string& text);
// <0, 0, >0 as a case-insensitive (ASCII) comparison orders a and b.
int compareCaseInsensitive(const std::string& a, const std::string& b);

// Percent-escapes every byte that is not unreserved in a URL, and every character of extra even if
// it is (the settings screens pass "!*'();~:@&=+$,/?%#[]").
std::string percentEscape(const std::string& text, const std::string& extra = "");
inline constexpr const char* kQueryEscapeSet = "!*'();~:@&=+$,/?%#[]";

}  // namespace orvella
