#pragma once

#include <string>
#include <vector>

// One row of a drop list: the value it stands for, its fixed text, the texts some lists answer
// or show, and two extra values (mail-server presets: port and security mode).
struct DropListEntry {
  int value = 0;
  std::string name{};
  std::string desc{};
  std::string desc2{};
  int param1 = 0;
  int param2 = 0;
};

// The lists a drop-list picker shows, by kind.
enum DropListKind {
  DROP_MOTION_LEVEL = 1,
  DROP_TRIGGER_LEVEL = 3,
  DROP_PRESET = 4,
  DROP_OUTPUT_LEVEL = 6,
  DROP_UPLOAD_INTERVAL = 9,
  DROP_RECORD_START = 10,
  DROP_RECORD_END = 11,
  DROP_NTP_SERVER = 101,
  DROP_TIME_ZONE = 102,
  DROP_MAIL_SSL = 103,
  DROP_SMTP_SERVER = 104,
};

// The rows of a kind (none for an unknown kind). The localised lists are filled once, on first
// use, and never change afterwards.
const std::vector<DropListEntry>& dropList(int kind);
// The title key of a kind; "" for the hour lists and unknown kinds.
const char* dropListTitleKey(int kind);
