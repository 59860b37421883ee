#include "platform/foundation/Dates.h"

#include <cctype>
#include <cstdio>

namespace orvella {

namespace {

struct Token {
  const char* name;
  int width;
};
constexpr Token kTokens[] = {{"yyyy", 4}, {"MM", 2}, {"dd", 2}, {"HH", 2}, {"mm", 2}, {"ss", 2}};

int* fieldOf(struct tm& tm, int index) {
  int* fields[] = {&tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec};
  return fields[index];
}

// tm keeps years from 1900 and months from 0.
constexpr int kShift[] = {1900, 1, 0, 0, 0, 0};

int tokenAt(const std::string& pattern, size_t pos) {
  for (int i = 0; i < 6; ++i)
    if (pattern.compare(pos, std::char_traits<char>::length(kTokens[i].name), kTokens[i].name) == 0)
      return i;
  return -1;
}

}  // namespace

std::string formatDate(time_t date, const std::string& pattern, bool utc) {
  struct tm tm {};
  if (utc ? !gmtime_r(&date, &tm) : !localtime_r(&date, &tm)) return {};
  std::string out;
  for (size_t pos = 0; pos < pattern.size();) {
    int t = tokenAt(pattern, pos);
    if (t < 0) {
      out += pattern[pos++];
      continue;
    }
    char buf[16];
    snprintf(buf, sizeof buf, "%0*d", kTokens[t].width, *fieldOf(tm, t) + kShift[t]);
    out += buf;
    pos += kTokens[t].width;
  }
  return out;
}

bool parseDate(const std::string& text, const std::string& pattern, bool utc, time_t& date) {
  struct tm tm {};
  tm.tm_mday = 1;
  tm.tm_isdst = -1;
  size_t at = 0;
  for (size_t pos = 0; pos < pattern.size();) {
    int t = tokenAt(pattern, pos);
    if (t < 0) {
      if (at >= text.size() || text[at] != pattern[pos]) return false;
      ++at, ++pos;
      continue;
    }
    int value = 0;
    for (int k = 0; k < kTokens[t].width; ++k, ++at) {
      if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
      value = value * 10 + (text[at] - '0');
    }
    *fieldOf(tm, t) = value - kShift[t];
    pos += kTokens[t].width;
  }
  if (at != text.size() || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
      tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
    return false;
  date = utc ? timegm(&tm) : mktime(&tm);
  return date != static_cast<time_t>(-1) || (tm.tm_year == 69 && tm.tm_mday == 31);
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
  return tm.tm_wday + 1;
}

}  // namespace orvella
