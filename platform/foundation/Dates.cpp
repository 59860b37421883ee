/*
 * Breaks times down with the reentrant gmtime_r and localtime_r, and formats them by first
 * translating a token pattern into a strftime format. A time that cannot be broken down formats as
 * an empty string.
 */
#include "platform/foundation/Dates.h"

#include <string>
#include <utility>

namespace orvella {

namespace {

constexpr std::pair<const char*, const char*> kTokens[] = {
    {"yyyy", "%Y"}, {"MM", "%m"}, {"dd", "%d"}, {"HH", "%H"}, {"mm", "%M"}, {"ss", "%S"}};

// The pattern as strftime reads it: its tokens as conversions, a literal '%' doubled.
std::string strftimeFormat(const std::string& pattern) {
  std::string format;
  for (size_t pos = 0; pos < pattern.size();) {
    bool token = false;
    // Matching is case-sensitive, which keeps MM (month) apart from mm (minute): "HH:mm" becomes
    // "%H:%M".
    for (const auto& [name, conversion] : kTokens) {
      const size_t length = std::char_traits<char>::length(name);
      if (pattern.compare(pos, length, name) == 0) {
        format += conversion;
        pos += length;
        token = true;
        break;
      }
    }
    if (token) continue;
    if (pattern[pos] == '%') format += '%';
    format += pattern[pos++];
  }
  return format;
}

}  // namespace

std::string formatDate(time_t date, const std::string& pattern, bool utc) {
  struct tm tm {};
  if (utc ? !gmtime_r(&date, &tm) : !localtime_r(&date, &tm)) return {};
  char out[256];
  // strftime returns 0 when the text and its terminator do not fit in out, so an overlong result
  // comes back empty, not cut short.
  const size_t length = strftime(out, sizeof out, strftimeFormat(pattern).c_str(), &tm);
  return std::string(out, length);
}

std::string utcDescription19(time_t date) { return formatDate(date, "yyyy-MM-dd HH:mm:ss", true); }

long localOffsetFromGMT(time_t date) {
  struct tm tm {};
  localtime_r(&date, &tm);
  return tm.tm_gmtoff;
}

int weekdayUTC(time_t date) {
  struct tm tm {};
  gmtime_r(&date, &tm);
  // tm_wday counts from 0 for Sunday, so Saturday's 6 becomes 7.
  return tm.tm_wday + 1;
}

}  // namespace orvella
