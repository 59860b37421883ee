#pragma once

#include <ctime>
#include <string>

#include "settings/DeviceSettingScreen.h"

// The camera's clock, time zone and network time: zone and time server picked from drop lists,
// or clock and zone taken from this machine in one step.
class DateTimeController : public DeviceSettingScreen {
 public:
  DateTimeController();

  void viewDidLoad() override;
  void DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS datetime) override;
  void DropListResult(const std::string& text, int nID, int nType, int, int) override;

  int numberOfRows(orvella::TableView&, int) override { return 5; }
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

  // The camera's local time of a UTC clock and a zone (seconds west of GMT), as the clock row
  // shows it: "Sun 5 Jan 2025  08:03:09" in the localised names.
  static std::string deviceTime(time_t now, int zone);
  // The description of a zone in the time-zone list, "" when the list lacks it.
  static std::string get_time_zone_des(int zone);

 private:
  void btnSetDatetime();
  void syncWithThisMachine();
  orvella::TableViewCellPtr labelCell(const char* nameKey, const std::string& value, bool more);
  orvella::TableViewCellPtr switchCell(int row);

  int m_dateTime = 0;
  int m_timeZone = 0;
  int m_Timing = 0;
  std::string m_timingSever;
  std::string strDate;
};
