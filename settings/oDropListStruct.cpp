/*
 * Builds the rows of the drop lists and hands them out by kind. Small builders in the unnamed
 * namespace each fill one list, and dropList() keeps the results in function statics and returns
 * references to them. Which text field a builder fills matters: the picker shows and answers name,
 * desc or desc2 depending on the kind. The title keys are kept apart from the rows, in their own
 * switch.
 */
#include "settings/oDropListStruct.h"

#include <cstdio>

#include "platform/foundation/StringTable.h"

namespace {

// Both ends are included and the sign of step sets the direction: numbered(10, 1, -1) gives ten
// rows, 10 down to 1. The step must not be 0, or the loop would not advance.
std::vector<DropListEntry> numbered(int first, int last, int step) {
  std::vector<DropListEntry> rows;
  for (int v = first; step > 0 ? v <= last : v >= last; v += step)
    rows.push_back({.value = v, .name = std::to_string(v)});
  return rows;
}

// Gives 24 rows on the full hour: from 0 they run "00:00" to "23:00", from 1 "01:00" to "24:00".
// The longest text takes six bytes with its terminator, within the buffer of 8.
std::vector<DropListEntry> hours(int first) {
  std::vector<DropListEntry> rows;
  for (int h = first; h < first + 24; ++h) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d:00", h);
    rows.push_back({.value = h, .name = name});
  }
  return rows;
}

std::vector<DropListEntry> presets() {
  std::vector<DropListEntry> rows = numbered(0, 16, 1);
  rows[0].name = "No";
  return rows;
}

std::vector<DropListEntry> levels() {
  return {{.value = 0, .desc = orvella::localized("alarm_text_a2")},
          {.value = 1, .desc = orvella::localized("alarm_text_a1")}};
}

// The host goes into both desc and desc2; the picker shows and answers desc2. Values count from 1,
// not from the row index.
std::vector<DropListEntry> ntpServers() {
  std::vector<DropListEntry> rows;
  const char* hosts[] = {"time.nist.gov", "time.windows.com", "pool.ntp.org", "time.google.com"};
  for (int i = 0; i < 4; ++i)
    rows.push_back(
        {.value = i + 1, .name = std::to_string(i + 1), .desc = hosts[i], .desc2 = hosts[i]});
  return rows;
}

std::vector<DropListEntry> timeZones() {
  // Offsets in seconds, 3600 to the hour. The position of an offset is also the number in its text
  // key, so 0 at index 12 is labelled by "datetimeZone12"; inserting or reordering a zone needs
  // the string table changed to match, and the loop bound of 29 too.
  const int zones[] = {39600,  36000,  32400,  28800,  25200,  21600,  18000,  14400,
                       12600,  10800,  7200,   3600,   0,      -3600,  -7200,  -10800,
                       -12600, -14400, -16200, -18000, -19800, -21600, -25200, -28800,
                       -32400, -34200, -36000, -39600, -43200};
  std::vector<DropListEntry> rows;
  for (int i = 0; i < 29; ++i)
    rows.push_back(
        {.value = zones[i], .desc = orvella::localized("datetimeZone" + std::to_string(i))});
  return rows;
}

std::vector<DropListEntry> mailSecurity() {
  return {{.value = 0, .name = "NONE"}, {.value = 1, .name = "SSL"}, {.value = 2, .name = "TLS"}};
}

// Only the first host gets port 465 and security mode 2; the others get port 25 and mode 0.
std::vector<DropListEntry> smtpServers() {
  const char* hosts[] = {"smtp.gmail.com", "smtp.mail.yahoo.com", "smtp.163.com",  "smtp.126.com",
                         "smtp.qq.com",    "smtp.sina.com",       "smtp.sohu.com", "smtp.139.com",
                         "smtp.live.com",  "smtp.aol.com",        "smtp.gmx.com",  "smtp.zoho.com"};
  std::vector<DropListEntry> rows;
  for (int i = 0; i < 12; ++i)
    rows.push_back(
        {.value = i, .name = hosts[i], .param1 = i == 0 ? 465 : 25, .param2 = i == 0 ? 2 : 0});
  return rows;
}

}  // namespace

const std::vector<DropListEntry>& dropList(int kind) {
  // The first call builds every list, whichever kind it asks for, so the string table must be
  // ready by then and the localised texts keep the language of that moment. Initialising statics
  // is thread-safe, and the returned references stay valid until the process exits.
  static const std::vector<DropListEntry> motionLevel = numbered(10, 1, -1);
  static const std::vector<DropListEntry> externLevel = levels();
  static const std::vector<DropListEntry> motionPreset = presets();
  static const std::vector<DropListEntry> picTimer = numbered(1, 30, 1);
  static const std::vector<DropListEntry> recordStart = hours(0);
  static const std::vector<DropListEntry> recordEnd = hours(1);
  static const std::vector<DropListEntry> ntpServer = ntpServers();
  static const std::vector<DropListEntry> timeZone = timeZones();
  static const std::vector<DropListEntry> ssl = mailSecurity();
  static const std::vector<DropListEntry> smtpSvr = smtpServers();
  static const std::vector<DropListEntry> none;
  switch (kind) {
    case DROP_MOTION_LEVEL:
      return motionLevel;
    case DROP_TRIGGER_LEVEL:
    case DROP_OUTPUT_LEVEL:
      return externLevel;
    case DROP_PRESET:
      return motionPreset;
    case DROP_UPLOAD_INTERVAL:
      return picTimer;
    case DROP_RECORD_START:
      return recordStart;
    case DROP_RECORD_END:
      return recordEnd;
    case DROP_NTP_SERVER:
      return ntpServer;
    case DROP_TIME_ZONE:
      return timeZone;
    case DROP_MAIL_SSL:
      return ssl;
    case DROP_SMTP_SERVER:
      return smtpSvr;
    default:
      return none;
  }
}

// Never returns null, so title() can test the first character directly. The mail security kind
// also falls to the default here, and title() handles it before asking.
const char* dropListTitleKey(int kind) {
  switch (kind) {
    case DROP_MOTION_LEVEL:
      return "DropListMotionLevel";
    case DROP_TRIGGER_LEVEL:
      return "DropListTriggerLevel";
    case DROP_PRESET:
      return "DropListPreset";
    case DROP_OUTPUT_LEVEL:
      return "DropListOutputLevel";
    case DROP_UPLOAD_INTERVAL:
      return "DropListUploadInterval";
    case DROP_NTP_SERVER:
      return "DropListNtpServer";
    case DROP_TIME_ZONE:
      return "DropListTimeZone";
    case DROP_SMTP_SERVER:
      return "MailSmtpSvr";
    default:
      return "";
  }
}
