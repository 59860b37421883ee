/*
 * Shows the camera's clock, zone, time-server switch and server, and sends changes by one of two
 * ways. The answer to loadScreen's request fills the members in DateTimeProtocolResult, and
 * cellForRow builds the rows from them. Zone and server come back from drop lists through
 * DropListResult and wait, like the timing switch, for the Done button and btnSetDatetime. The
 * last row's switch skips that step: turning it on runs syncWithThisMachine, which sends this
 * machine's clock and zone at once and closes the screen.
 */
#include "settings/DateTimeController.h"

#include <cstdio>

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "settings/DateTimeTwoLabelCell.h"
#include "settings/oDropListStruct.h"
#include "settings/oSwitchCell.h"

using orvella::localized;
using orvella::log;

namespace {

// The values are the row numbers of the table, so their order is the order on screen and their
// count has to agree with numberOfRows.
enum Row { kClockRow, kZoneRow, kTimingRow, kServerRow, kSyncRow };
// Room the value leaves at the row's right: for the disclosure mark, or a margin without one.
constexpr double kRoomForMark = 34;
constexpr double kRoomWithoutMark = 14;

}  // namespace

DateTimeController::DateTimeController()
    : DeviceSettingScreen("DateTimeController",
                          {.p2pReceiver = &CPPPPChannelManagement::SetDateTimeDelegate,
                           .httpReceiver = &NetWorkUtiles::setDateProtocol,
                           .p2pRequests = {MSG_TYPE_GET_PARAMS},
                           .httpParamType = HTTP_PARAM_DATETIME}) {}

void DateTimeController::viewDidLoad() {
  loadScreen("ClockSetting", [this] { btnSetDatetime(); });
}

std::string DateTimeController::deviceTime(time_t now, int zone) {
  static const char* kMonths[] = {"datetime_jan",  "datetime_Feb", "datetime_Mar", "datetime_Apr",
                                  "datetime_May",  "datetime_Jun", "datetime_Jul", "datetime_Aug",
                                  "datetime_Sept", "datetime_Oct", "datetime_Nov", "datetime_Dec"};
  static const char* kDays[] = {"datetime_Sun", "datetime_Mon", "datetime_Tue", "datetime_Wed",
                                "datetime_Thu", "datetime_Fri", "datetime_Sat"};
  // The zone counts seconds west of GMT, hence the subtraction. With now 0 and zone -3600, local
  // is 3600, which reads as Thursday 1 January 1970, 01:00:00.
  const time_t local = now - zone;
  const int month = std::stoi(orvella::formatDate(local, "MM", true));
  const int day = std::stoi(orvella::formatDate(local, "dd", true));
  // weekdayUTC counts from 1 for Sunday, while kDays starts at index 0. A Thursday gives 5 and
  // picks entry 4.
  const std::string weekday = localized(kDays[orvella::weekdayUTC(local) - 1]);
  return weekday + " " + std::to_string(day) + " " + localized(kMonths[month - 1]) + " " +
         orvella::formatDate(local, "yyyy", true) + "  " +
         orvella::formatDate(local, "HH:mm:ss", true);
}

// Matches on the exact number of seconds, and the first matching entry wins.
std::string DateTimeController::get_time_zone_des(int zone) {
  for (const DropListEntry& entry : dropList(DROP_TIME_ZONE))
    if (entry.value == zone) return entry.desc;
  return "";
}

void DateTimeController::DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS datetime) {
  onMain([this, datetime] {
    m_dateTime = datetime.now;
    m_timeZone = datetime.tz;
    m_Timing = datetime.ntp_enable;
    m_timingSever = datetime.ntp_svr;
    // The text is made once per answer. The clock row shows this stored string on each reload, so
    // it does not advance while the screen is open.
    strDate = deviceTime(m_dateTime, m_timeZone);
    reloadTableView();
  });
}

void DateTimeController::DropListResult(const std::string& text, int nID, int nType, int, int) {
  // A server is taken by its text and a zone by its number, since those are the forms in which the
  // record stores them.
  if (nType == DROP_NTP_SERVER) m_timingSever = text;
  if (nType == DROP_TIME_ZONE) m_timeZone = nID;
  onMain([this] { reloadTableView(); });
}

orvella::TableViewCellPtr DateTimeController::labelCell(const char* nameKey,
                                                        const std::string& value, bool more) {
  auto cell = cellOf<DateTimeTwoLabelCell>("DateTimeTwoLabelCell", "DateTimeTwoLabelCell");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->labelname->setText(localized(nameKey));
  cell->labelvalue->setText(value);
  orvella::Rect box = cell->labelvalue->frame();
  // The value runs from its left edge to the margin. In a cell 320 wide with the label at x 120,
  // it gets 320 - 120 - 34 = 166 with a disclosure mark and 186 without.
  box.size.width = cell->bounds().width() - box.x() - (more ? kRoomForMark : kRoomWithoutMark);
  cell->labelvalue->setFrame(box);
  // The label rows share one reuse identifier, so mark and selection style are set both ways;
  // otherwise the clock row could inherit the mark of a zone row.
  cell->setAccessoryType(more ? orvella::CellAccessory::DisclosureIndicator
                              : orvella::CellAccessory::None);
  cell->setSelectionStyle(more ? orvella::CellSelectionStyle::Blue
                               : orvella::CellSelectionStyle::None);
  return cell;
}

// Serves the timing row and the sync row from one reuse pool. onValueChanged drops the earlier
// handler, without which a cell reused for the timing row could still start a sync.
orvella::TableViewCellPtr DateTimeController::switchCell(int row) {
  auto cell = cellOf<oSwitchCell>("oSwitchCell", "oSwitchCell");
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  if (row == kTimingRow) {
    cell->keyLable->setText(localized("datetimeDeviceTiming"));
    if (m_Timing == 0 || m_Timing == 1) cell->keySwitch->setOn(m_Timing == 1);
    onValueChanged(*cell->keySwitch, [this](orvella::Control& c) {
      m_Timing = static_cast<orvella::Switch&>(c).isOn() ? 1 : 0;
    });
  } else {
    cell->keyLable->setText(localized("datetimeDeviceTimeLocal"));
    // This switch works as a push button: it is shown off whenever the row is built, and its
    // handler reacts only to being turned on.
    cell->keySwitch->setOn(false);
    onValueChanged(*cell->keySwitch, [this](orvella::Control& c) {
      if (static_cast<orvella::Switch&>(c).isOn()) syncWithThisMachine();
    });
  }
  return cell;
}

orvella::TableViewCellPtr DateTimeController::cellForRow(orvella::TableView&,
                                                         orvella::IndexPath at) {
  switch (at.row) {
    case kClockRow:
      return labelCell("datetimeDeviceTime", strDate, false);
    case kZoneRow:
      return labelCell("datetimeDeviceTimezone", get_time_zone_des(m_timeZone), true);
    case kServerRow:
      return labelCell("datetimeDeviceTimingServer", m_timingSever, true);
    // Takes the two switch rows, kTimingRow and kSyncRow.
    default:
      return switchCell(at.row);
  }
}

void DateTimeController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  if (at.row == kZoneRow) openDropList(DROP_TIME_ZONE);
  if (at.row == kServerRow) openDropList(DROP_NTP_SERVER);
}

void DateTimeController::btnSetDatetime() {
  isSetOver = true;
  if (isP2P) {
    // The send is itself an argument of the log call, so removing the log line would remove the
    // send. It passes 0 where syncWithThisMachine passes the clock.
    if (m_pChannelMgt)
      log("result:%d", m_pChannelMgt->SetDateTime(m_did.c_str(), 0, m_timeZone, m_Timing,
                                                  m_timingSever.c_str()));
  } else if (netUtiles) {
    netUtiles->setDateTime(m_strIp, m_strPort, m_timeZone, m_Timing, m_timingSever, 0, m_User,
                           m_Pwd);
  }
  popOneLevel();
}

void DateTimeController::syncWithThisMachine() {
  const time_t now = time(nullptr);
  // The offset is negated to get seconds west of GMT: a machine 3600 seconds ahead of GMT sends
  // -3600.
  const int tz = static_cast<int>(-orvella::localOffsetFromGMT(now));
  log("interval=%d", tz);
  if (isP2P) {
    if (m_pChannelMgt)
      m_pChannelMgt->SetDateTime(m_did.c_str(), static_cast<int>(now), tz, m_Timing,
                                 m_timingSever.c_str());
  } else if (netUtiles) {
    netUtiles->setDateTime(m_strIp, m_strPort, tz, m_Timing, m_timingSever, static_cast<int>(now),
                           m_User, m_Pwd);
  }
  popOneLevel();
}
