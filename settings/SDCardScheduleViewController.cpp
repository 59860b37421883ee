/*
 * Shows the SD card's state and recording options, and writes the options back together with a
 * schedule built from a start and an end hour. The camera's answer fills the members; the
 * switches, the length field and the drop lists change them, and setSDCard checks and sends them.
 * The visible rows depend on record_enable, so row numbers go through rowKind before use.
 * Formatting is separate from saving and starts once the alert is confirmed. Both writes need P2P;
 * without it a toast says so.
 */
#include "settings/SDCardScheduleViewController.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Layout.h"
#include "settings/SDCardTwoLabelCell.h"
#include "settings/oDropListStruct.h"
#include "settings/oLabelTextCell.h"
#include "settings/oLableCell.h"
#include "settings/oSwitchCell.h"
#include "ui-common/mytoast.h"

using orvella::localized;
using orvella::log;

namespace {

// Both limits are allowed values for time_length: 5 and 120 pass, 4 and 121 do not.
constexpr int kMinLength = 5;
constexpr int kMaxLength = 120;
constexpr int kDays = 7;

}  // namespace

SDCardScheduleViewController::SDCardScheduleViewController()
    : DeviceSettingScreen("SDCardScheduleViewController",
                          {.p2pReceiver = &CPPPPChannelManagement::SetSDcardScheduleDelegate,
                           .httpReceiver = &NetWorkUtiles::setSdcardProtocol,
                           .p2pRequests = {MSG_TYPE_GET_RECORD},
                           .httpParamType = HTTP_PARAM_SDCARD,
                           .httpSdcard = true}) {}

// The alert was given this screen as its delegate, so one still showing is taken down before the
// screen is gone and can no longer take its answer.
SDCardScheduleViewController::~SDCardScheduleViewController() {
  if (m_formatAlert && m_formatAlert->isVisible())
    m_formatAlert->dismissWithClickedButtonIndex(-1, false);
}

void SDCardScheduleViewController::viewDidLoad() {
  loadScreen("SdcardSetting", [this] { setSDCard(); });
}

// Each hour takes four bits and each word eight hours, with the earliest hour lowest. From 5 to
// 10, hours 5, 6 and 7 make the first word 0xFFF00000, hours 8 and 9 make the second 0x000000FF,
// and the third stays 0. Hours outside 0 to 23 are cut off, and an end that is not after the start
// gives three zeros.
std::array<int, 3> SDCardScheduleViewController::scheduleWords(int start, int end) {
  uint32_t words[3] = {0, 0, 0};
  for (int h = std::max(0, start); h < end && h < 24; ++h) words[h / 8] |= 0xFu << (4 * (h % 8));
  // The words are unsigned while bits are set because hour 7 reaches the top bit; a full word
  // becomes -1 as an int, with the same bits.
  return {static_cast<int>(words[0]), static_cast<int>(words[1]), static_cast<int>(words[2])};
}

std::string SDCardScheduleViewController::hourText(int hour) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:00", hour);
  return text;
}

void SDCardScheduleViewController::SDCardProtocolResult(tag_STRU_SD_RECORD_PARAM sd) {
  // The answer is copied into the lambda and applied on the main thread, where the table is
  // reloaded.
  onMain([this, sd] {
    total = sd.sdtotal;
    remain = sd.sdfree;
    status = sd.record_sd_status;
    conver_enable = sd.record_cover_enable;
    time_length = sd.record_timer;
    record_enable = sd.record_time_enable;
    record_audio = sd.enable_record_audio;
    reloadTableView();
  });
}

void SDCardScheduleViewController::DropListResult(const std::string&, int nID, int nType, int,
                                                  int) {
  // The list entry's ID is the hour itself, so it needs no conversion.
  if (nType == DROP_RECORD_START) m_start_time = nID;
  if (nType == DROP_RECORD_END) m_end_time = nID;
  onMain([this] { reloadTableView(); });
}

SDCardScheduleViewController::RowKind SDCardScheduleViewController::rowKind(int row) const {
  // Without scheduled recording the two hour rows are left out.
  if (record_enable < 1 && row >= 5) row += 2;
  // The cast relies on RowKind listing the rows in table order. With the schedule off, row 5
  // becomes 7 (Format) and row 6 becomes 8 (Audio).
  return static_cast<RowKind>(row);
}

orvella::TableViewCellPtr SDCardScheduleViewController::switchCell(
    const std::string& reuse, const char* key, bool on, std::function<void(bool)> changed) {
  auto cell = cellOf<oSwitchCell>("oSwitchCell", reuse);
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  cell->keyLable->setText(localized(key));
  cell->keySwitch->setOn(on);
  // The handler is moved into the switch's callback and runs later, so whatever it captures must
  // still exist then.
  onValueChanged(*cell->keySwitch, [changed = std::move(changed)](orvella::Control& c) {
    changed(static_cast<orvella::Switch&>(c).isOn());
  });
  return cell;
}

orvella::TableViewCellPtr SDCardScheduleViewController::cellForRow(orvella::TableView&,
                                                                   orvella::IndexPath at) {
  const RowKind kind = rowKind(at.row);
  switch (kind) {
    case RowKind::Total:
    case RowKind::Remain: {
      auto cell = cellOf<SDCardTwoLabelCell>("SDCardTwoLabelCell", "oLabelCell");
      // Leaving the switch leads to the blank cell at the end, so the table gets a cell even when
      // the layout gives none.
      if (!cell) break;
      cell->setSelectionStyle(orvella::CellSelectionStyle::None);
      const bool isTotal = kind == RowKind::Total;
      cell->labelname->setText(localized(isTotal ? "sdcard_total" : "sdcard_remain"));
      cell->labelvalue->setText(std::to_string(isTotal ? total : remain) + " M");
      return cell;
    }
    case RowKind::Cover:
      return switchCell("oSwitchCell", "sdcard_cover_record", conver_enable >= 1,
                        [this](bool on) { conver_enable = on ? 1 : 0; });
    case RowKind::Length: {
      auto cell = cellOf<oLabelTextCell>("oLabelTextCell", "CameraInfoCell");
      if (!cell) break;
      cell->setSelectionStyle(orvella::CellSelectionStyle::None);
      cell->keyLable->setText(localized("sdcard_recordtime"));
      cell->textField->setDelegate(this);
      cell->textField->setTag(1);
      cell->textField->setPlaceholder(localized("sdcard_range"));
      // A negative length, such as the initial -1, shows as an empty field so that the placeholder
      // can be seen.
      cell->textField->setText(time_length >= 0 ? std::to_string(time_length) : "");
      cell->textField->setKeyboardType(orvella::KeyboardType::NumberPad);
      return cell;
    }
    case RowKind::Fixed:
      return switchCell("oSwitchCell", "sdcard_fixedtime_record", record_enable >= 1,
                        [this](bool on) {
                          // This changes the row count between 7 and 9 and the meaning of rows
                          // from 5 on, so the table must reload at once.
                          record_enable = on ? 1 : 0;
                          reloadTableView();
                        });
    case RowKind::Start:
    case RowKind::End: {
      // A new cell each time: the hour rows are not reused.
      auto cell =
          std::dynamic_pointer_cast<oLableCell>(orvella::loadLayout("oLableCell", nullptr).root);
      if (!cell) break;
      const bool start = kind == RowKind::Start;
      cell->keyLable->setText(
          localized(start ? "sdcard_record_starttime" : "sdcard_record_endtime"));
      cell->DescriptionLable->setText(hourText(start ? m_start_time : m_end_time));
      cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
      return cell;
    }
    case RowKind::Format:
      // Drawn off each time: the switch works as a button, and moving it either way asks for the
      // format.
      return switchCell("oSwitchCell", "sdcard_format", false, [this](bool) { sdcardFormat(); });
    case RowKind::Audio:
      return switchCell("oSwitchCell", "sd_record_audio", record_audio == 1,
                        [this](bool on) { record_audio = on ? 1 : 0; });
  }
  return std::make_shared<orvella::TableViewCell>();
}

void SDCardScheduleViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  const RowKind kind = rowKind(at.row);
  if (kind == RowKind::Start) openDropList(DROP_RECORD_START);
  if (kind == RowKind::End) openDropList(DROP_RECORD_END);
}

void SDCardScheduleViewController::textFieldDidEndEditing(orvella::TextField& field) {
  // Empty text gives 0, which is kept here and refused by the range check in setSDCard.
  time_length = std::atoi(field.text().c_str());
  log("time_length=%d", time_length);
}

bool SDCardScheduleViewController::shouldChangeCharacters(orvella::TextField&,
                                                          orvella::TextRange range,
                                                          const std::string&) {
  return range.location < 4;
}

void SDCardScheduleViewController::sdcardFormat() {
  if (!isP2P) {
    notByAddress();
    return;
  }
  // Formatting loses every recording on the card: a slip of the finger must not do it.
  m_formatAlert = std::make_shared<orvella::AlertView>(
      localized("sdcard_format"), localized("sdcard_format_prompt"), this, localized("Cancel"),
      std::vector<std::string>{localized("OK")});
  m_formatAlert->show();
}

void SDCardScheduleViewController::clickedButtonAtIndex(orvella::AlertView&, int index) {
  // Index 1 is OK, the one button that formats; any other index counts as a refusal.
  if (index != 1) {
    reloadTableView();  // the switch shows off again
    return;
  }
  // The format command carries no data, and the screen closes without waiting for a result.
  if (m_pChannelMgt)
    m_pChannelMgt->PPPPSetSystemParams(m_did.c_str(), MSG_TYPE_FORMAT_SD, nullptr, 0);
  popOneLevel();
}

void SDCardScheduleViewController::setSDCard() {
  // Ends editing first, so that a length still being typed reaches time_length before it is
  // checked.
  endEditing();
  if (time_length < kMinLength || time_length > kMaxLength) {
    mytoast::showWithText(localized("sdcard_range"));
    return;
  }
  // The end must be later on the same day: 8 to 8 is refused, and so is 22 to 6, which would cross
  // midnight.
  if (m_start_time >= m_end_time) {
    mytoast::showWithText(localized("sdcard_startendtime_prompt"));
    return;
  }
  // The HTTP client has no schedule write: say so rather than leave as if it were sent.
  if (!isP2P) {
    notByAddress();
    return;
  }
  const std::array<int, 3> day = scheduleWords(m_start_time, m_end_time);
  // Holds three words a day for seven days, 21 in all, and each day gets the same hours: d = 2
  // fills elements 6 to 8.
  int schedule[kScheduleWords];
  for (int d = 0; d < kDays; ++d)
    for (int w = 0; w < 3; ++w) schedule[d * 3 + w] = day[w];
  log("conver_enable=%d record_enable=%d", conver_enable, record_enable);
  if (m_pChannelMgt)
    m_pChannelMgt->SetSDcardScheduleParams(m_did.c_str(), conver_enable, time_length, record_enable,
                                           record_audio, schedule);
  popOneLevel();
}

void SDCardScheduleViewController::notByAddress() {
  mytoast::showWithText(localized("setting_not_by_address"));
  reloadTableView();  // the format switch shows off again
}
