#pragma once

#include "settings/DeviceSettingScreen.h"

// The camera's alarm: motion detection and sensitivity, the alarm input and its level, the preset
// on alarm, the output and its level, mail, the picture upload interval, recording and sound.
class AlarmController : public DeviceSettingScreen {
 public:
  static constexpr int kRows = 11;

  AlarmController();

  void viewDidLoad() override;
  void AlarmProtocolResult(tag_STRU_ALARM_PARAMS alarm) override;
  void DropListResult(const std::string& text, int nID, int nType, int, int) override;

  int numberOfRows(orvella::TableView&, int) override { return kRows; }
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  // A row: its caption, the field it shows and, for value rows, the drop list that sets it.
  struct Row {
    const char* key;
    int AlarmController::*field;
    int dropKind;  // 0: a switch row
  };
  static const Row kRowTable[kRows];

  void btnSetAlarm();
  std::string valueText(const Row& row) const;

  int m_motion_armed = 0;
  int m_motion_sensitivity = 0;
  int m_input_armed = 0;
  int m_ioin_level = 0;
  int m_alarmpresetsit = 0;
  int m_iolinkage = 0;
  int m_ioout_level = 0;
  int m_mail = 0;
  int m_snapshot = 0;
  int m_record = 0;
  int m_upload_interval = 0;
  int enable_alarm_audio = 0;
};
