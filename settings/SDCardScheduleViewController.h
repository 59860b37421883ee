#pragma once

#include <array>
#include <memory>

#include "platform/ui/AlertView.h"
#include "settings/DeviceSettingScreen.h"

// The camera's SD card: its size and free space, overwriting, the record length, scheduled
// recording between two hours, sound, and formatting the card (after a question).
class SDCardScheduleViewController : public DeviceSettingScreen, public orvella::AlertViewDelegate {
 public:
  SDCardScheduleViewController();
  ~SDCardScheduleViewController() override;

  void viewDidLoad() override;
  void SDCardProtocolResult(tag_STRU_SD_RECORD_PARAM sd) override;
  void DropListResult(const std::string& text, int nID, int nType, int, int) override;

  int numberOfRows(orvella::TableView&, int) override { return record_enable >= 1 ? 9 : 7; }
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;
  void clickedButtonAtIndex(orvella::AlertView&, int index) override;

  void textFieldDidEndEditing(orvella::TextField& field) override;
  bool shouldChangeCharacters(orvella::TextField&, orvella::TextRange range,
                              const std::string&) override;

  // The three schedule words of a day recording from hour start to hour end (not included).
  static std::array<int, 3> scheduleWords(int start, int end);
  // "05:00", "24:00".
  static std::string hourText(int hour);

 private:
  enum class RowKind { Total, Remain, Cover, Length, Fixed, Start, End, Format, Audio };
  RowKind rowKind(int row) const;
  void setSDCard();
  void sdcardFormat();
  void notByAddress();
  orvella::TableViewCellPtr switchCell(const std::string& reuse, const char* key, bool on,
                                       std::function<void(bool)> changed);

  int total = 0;
  int remain = 0;
  int status = 0;
  int conver_enable = 0;
  int time_length = -1;
  int record_enable = 0;
  int record_audio = 0;
  int m_start_time = 0;
  int m_end_time = 24;
  std::shared_ptr<orvella::AlertView> m_formatAlert;
};
