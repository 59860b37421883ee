#pragma once

#include <ctime>
#include <string>

namespace orvella {

// Dates are seconds since 1970 UTC. Patterns use the tokens yyyy MM dd HH mm ss; anything else is
// copied (through strftime): "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd_HH:mm:ss", "yyyy-MM-dd".
std::string formatDate(time_t date, const std::string& pattern, bool utc);
// "yyyy-MM-dd HH:mm:ss" in UTC: the first 19 characters of a date's description.
std::string utcDescription19(time_t date);
// The local zone's offset from GMT in seconds (east positive), at date.
long localOffsetFromGMT(time_t date);
// 1 for Sunday .. 7 for Saturday, of date in UTC.
int weekdayUTC(time_t date);

}  // namespace orvella
