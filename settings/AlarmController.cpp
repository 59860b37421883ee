/*
 * Shows a camera's alarm settings as a table and sends the edited values back. loadScreen
 * registers the screen and asks for the record; the answer reaches AlarmProtocolResult, which
 * copies it into the members on the main thread. Rows reach those members through the member
 * pointers in kRowTable: a switch writes its member at once, a value row opens a drop list whose
 * choice comes back through DropListResult. Edits stay in the members until the Done button runs
 * btnSetAlarm.
 */
#include "settings/AlarmController.h"

#include "core/CommandTypes.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/StringTable.h"
#include "settings/oDropListStruct.h"
#include "settings/oLableCell.h"
#include "settings/oSwitchCell.h"

using orvella::localized;

// The position here is the row number on screen, so reordering entries reorders the table. The
// entry count has to match kRows: with fewer, the remaining rows would be zero-filled and have a
// null caption key and field.
const AlarmController::Row AlarmController::kRowTable[kRows] = {
    {"alarmMotionEnable", &AlarmController::m_motion_armed, 0},
    {"alarmMotionLevel", &AlarmController::m_motion_sensitivity, DROP_MOTION_LEVEL},
    {"alarmExtern", &AlarmController::m_input_armed, 0},
    {"alarmExternLevel", &AlarmController::m_ioin_level, DROP_TRIGGER_LEVEL},
    {"alarmMotionPreset", &AlarmController::m_alarmpresetsit, DROP_PRESET},
    {"alarmMotionIO", &AlarmController::m_iolinkage, 0},
    {"alarmMotionIOLevel", &AlarmController::m_ioout_level, DROP_OUTPUT_LEVEL},
    {"alarmMail", &AlarmController::m_mail, 0},
    {"alarmPicTimer", &AlarmController::m_upload_interval, DROP_UPLOAD_INTERVAL},
    {"alarmRecord", &AlarmController::m_record, 0},
    {"isEnableAlarmAudio", &AlarmController::enable_alarm_audio, 0},
};

AlarmController::AlarmController()
    : DeviceSettingScreen("AlarmController",
                          {.p2pReceiver = &CPPPPChannelManagement::SetAlarmDelegate,
                           .httpReceiver = &NetWorkUtiles::setAlarmProtocol,
                           .p2pRequests = {MSG_TYPE_GET_PARAMS},
                           .httpParamType = HTTP_PARAM_ALARM}) {}

void AlarmController::viewDidLoad() {
  loadScreen("AlarmSetting", [this] { btnSetAlarm(); });
}

void AlarmController::AlarmProtocolResult(tag_STRU_ALARM_PARAMS alarm) {
  // isSetOver is tested inside the posted step, not before it, so an answer already queued when
  // the user presses Done is dropped too.
  onMain([this, alarm] {
    // What the user has just sent stays on the screen.
    if (isSetOver) return;
    enable_alarm_audio = alarm.enable_alarm_audio;
    m_motion_armed = alarm.motion_armed;
    m_motion_sensitivity = alarm.motion_sensitivity;
    m_input_armed = alarm.input_armed;
    m_ioin_level = alarm.ioin_level;
    m_iolinkage = alarm.iolinkage;
    m_ioout_level = alarm.ioout_level;
    m_alarmpresetsit = alarm.presetsit;
    m_mail = alarm.mail;
    m_snapshot = alarm.snapshot;
    m_record = alarm.record;
    m_upload_interval = alarm.upload_interval;
    reloadTableView();
  });
}

void AlarmController::DropListResult(const std::string&, int nID, int nType, int, int) {
  // The list's kind finds the field to set. A result of nID 5 with DROP_MOTION_LEVEL, for example,
  // stores 5 in m_motion_sensitivity.
  for (const Row& row : kRowTable)
    if (row.dropKind == nType) this->*row.field = nID;
  onMain([this] { reloadTableView(); });
}

std::string AlarmController::valueText(const Row& row) const {
  const int value = this->*row.field;
  // The value is used as an index into the list, so both ends are checked first. With a list of 3
  // entries, 2 shows the entry's text, while 3 or -1 shows the bare number.
  const std::vector<DropListEntry>& list = dropList(row.dropKind);
  // A level or preset the lists do not hold shows its number.
  const bool listed = value >= 0 && value < static_cast<int>(list.size());
  switch (row.dropKind) {
    case DROP_TRIGGER_LEVEL:
    case DROP_OUTPUT_LEVEL:
      return listed ? list[value].desc : std::to_string(value);
    case DROP_PRESET:
      // Preset 0 gets its own caption before the list is consulted, whatever the list holds at
      // index 0.
      if (value == 0) return localized("alarm_presetno");
      return listed ? list[value].name : std::to_string(value);
    default:
      return std::to_string(value);
  }
}

orvella::TableViewCellPtr AlarmController::cellForRow(orvella::TableView&, orvella::IndexPath at) {
  const Row& row = kRowTable[at.row];
  // The row number is part of the identifier, so a switch row and a value row do not share a reuse
  // pool.
  const std::string reuse = "alarmcell" + std::to_string(at.row);
  if (row.dropKind != 0) {
    auto cell = cellOf<oLableCell>("oLableCell", reuse);
    if (!cell) return std::make_shared<orvella::TableViewCell>();
    cell->keyLable->setText(localized(row.key));
    cell->DescriptionLable->setText(valueText(row));
    cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
    return cell;
  }
  auto cell = cellOf<oSwitchCell>("oSwitchCell", reuse);
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->keyLable->setText(localized(row.key));
  cell->keySwitch->setOn(this->*row.field >= 1);
  // The handler keeps the member pointer of this row and writes 1 or 0 straight into the member;
  // no reload is needed because the switch already shows the new state.
  int AlarmController::*field = row.field;
  onValueChanged(*cell->keySwitch, [this, field](orvella::Control& c) {
    this->*field = static_cast<orvella::Switch&>(c).isOn() ? 1 : 0;
  });
  return cell;
}

void AlarmController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  if (kRowTable[at.row].dropKind != 0) openDropList(kRowTable[at.row].dropKind);
}

void AlarmController::btnSetAlarm() {
  // Set before the send, so an answer applied from here on leaves the values alone.
  isSetOver = true;
  if (isP2P) {
    if (m_pChannelMgt)
      m_pChannelMgt->SetAlarm(m_did.c_str(), m_motion_armed, m_motion_sensitivity, m_input_armed,
                              m_ioin_level, m_alarmpresetsit, m_iolinkage, m_ioout_level, m_mail,
                              m_upload_interval, m_record, enable_alarm_audio);
  } else if (netUtiles) {
    netUtiles->setAlarm(m_strIp, m_strPort, m_User, m_Pwd, m_motion_armed, m_motion_sensitivity,
                        m_input_armed, m_ioin_level, m_alarmpresetsit, m_iolinkage, m_ioout_level,
                        m_mail, m_upload_interval, m_record);
  }
  popOneLevel();
}
