// The SD-card screen against a simulated camera: its figures, the rows that follow scheduled
// recording, the schedule it writes, and formatting only after the user confirms.
#include <gtest/gtest.h>

#include <array>

#include "platform/ui/AlertView.h"
#include "settings/SDCardScheduleViewController.h"
#include "settings/SDCardTwoLabelCell.h"
#include "settings/oDropController.h"
#include "settings/oLabelTextCell.h"
#include "settings/oLableCell.h"
#include "settings/oSwitchCell.h"
#include "tests/settings/CameraSettingsFixture.h"

namespace orvella::test {
namespace {

// Drives the SD-card screen through its table as a user would and compares the result with the
// simulated camera's settings and request count. The helpers address cells by row number, and
// those numbers depend on the schedule switch: with it on, two hour rows sit at 5 and 6 and move
// the rows below down by two. Tests therefore wait for the camera's answer before touching a row.
// Over P2P the schedule and the format reach the camera, while over HTTP the screen refuses both
// with a toast.
class SdCardTest : public CameraSettingsTest {
 protected:
  // Uses EXPECT because a gtest ASSERT returns without a value and cannot stand in a function that
  // returns one.
  SDCardScheduleViewController* openSdCard() {
    auto* screen = openRow<SDCardScheduleViewController>(6);
    EXPECT_NE(screen, nullptr);
    return screen;
  }
  // Tries each cell class in turn, as the classes keep their caption in different members. A
  // two-label cell gives "name=value", so one comparison covers both halves.
  std::string caption(SDCardScheduleViewController* screen, int row) {
    TableViewCell* cell = cellAt<TableViewCell>(screen->tableView.get(), {0, row});
    if (auto* c = dynamic_cast<oSwitchCell*>(cell)) return c->keyLable->text();
    if (auto* c = dynamic_cast<oLableCell*>(cell)) return c->keyLable->text();
    if (auto* c = dynamic_cast<oLabelTextCell*>(cell)) return c->keyLable->text();
    if (auto* c = dynamic_cast<SDCardTwoLabelCell*>(cell))
      return c->labelname->text() + "=" + c->labelvalue->text();
    return "";
  }
  Switch* toggle(SDCardScheduleViewController* screen, int row) {
    auto* cell = cellAt<oSwitchCell>(screen->tableView.get(), {0, row});
    return cell ? cell->keySwitch.get() : nullptr;
  }
  TextField* lengthField(SDCardScheduleViewController* screen) {
    auto* cell = cellAt<oLabelTextCell>(screen->tableView.get(), {0, 3});
    return cell ? cell->textField.get() : nullptr;
  }
  // pickRow is a position in the list, not an hour. Row 7 of the start list is 07:00, but the end
  // list begins at 01:00, so 07:00 is its row 6.
  void pickHour(SDCardScheduleViewController* screen, int row, int pickRow) {
    ui.selectRow(screen->tableView.get(), {0, row});
    ui.advance(1);
    pick(pickRow);
  }
};

TEST(SdCardSchedule, TheWordsOfADayRecordingBetweenTwoHours) {
  struct Case {
    int start, end;
    std::array<int, 3> words;
  };
  // A day is 96 bits in three 32-bit words, four bits an hour and eight hours a word. Hour 0 sets
  // bits 0-3 of the first word, giving 15, and hour 1 sets bits 4-7, giving 240. Hour 23 sets the
  // top four bits of the last word, which read as a signed number are -268435456. The span 7-9
  // crosses a word boundary: the top of the first word and the bottom of the second.
  const Case cases[] = {{0, 1, {15, 0, 0}},           {1, 2, {240, 0, 0}},
                        {0, 24, {-1, -1, -1}},        {8, 9, {0, 15, 0}},
                        {23, 24, {0, 0, -268435456}}, {7, 9, {-268435456, 15, 0}}};
  for (const Case& c : cases)
    EXPECT_EQ(SDCardScheduleViewController::scheduleWords(c.start, c.end), c.words)
        << c.start << "-" << c.end;
  EXPECT_EQ(SDCardScheduleViewController::hourText(5), "05:00");
  // The end of the day stays 24:00 and does not wrap to 00:00.
  EXPECT_EQ(SDCardScheduleViewController::hourText(24), "24:00");
}

class SdCardRoadTest : public SdCardTest {};

TEST_P(SdCardRoadTest, TheRowsFollowTheScheduleSwitch) {
  startCameras({{"record_time_enable", "1"}, {"record_timer", "30"}, {"sdfree", "2000"}});
  SDCardScheduleViewController* screen = openSdCard();
  TableView* table = screen->tableView.get();
  ASSERT_TRUE(waitFor([&] { return table->numberOfRows(0) == 9; }));
  EXPECT_EQ(caption(screen, 0), localized("sdcard_total") + "=7580 M");
  EXPECT_EQ(caption(screen, 1), localized("sdcard_remain") + "=2000 M");
  EXPECT_EQ(lengthField(screen)->text(), "30");
  auto* start = cellAt<oLableCell>(table, {0, 5});
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->DescriptionLable->text(), "00:00");
  EXPECT_EQ(cellAt<oLableCell>(table, {0, 6})->DescriptionLable->text(), "24:00");
  EXPECT_EQ(caption(screen, 7), localized("sdcard_format"));

  // Switching the schedule off removes both hour rows at once, so format moves from row 7 to 5 and
  // sound from 8 to 6.
  ui.setSwitch(toggle(screen, 4), false);
  EXPECT_EQ(table->numberOfRows(0), 7);
  EXPECT_EQ(caption(screen, 5), localized("sdcard_format"));
  EXPECT_EQ(caption(screen, 6), localized("sd_record_audio"));
}

TEST_P(SdCardRoadTest, DoneChecksLengthAndHoursThenSendsTheScheduleForEveryDay) {
  startCameras({{"record_time_enable", "1"}, {"record_timer", "30"}});
  SDCardScheduleViewController* screen = openSdCard();
  ASSERT_TRUE(waitFor([&] { return screen->tableView->numberOfRows(0) == 9; }));
  struct Case {
    const char* length;
    const char* toast;
  };
  // One value past the upper end, since 120 is accepted below, and one that is too short.
  const Case refused[] = {{"121", "sdcard_range"}, {"4", "sdcard_range"}};
  for (const Case& c : refused) {
    retype(lengthField(screen), c.length);
    tapDone(screen->navigationBar.get());
    EXPECT_EQ(toasts(ui).back(), localized(c.toast)) << c.length;
    EXPECT_EQ(nav->topViewController(), screen);
  }
  retype(lengthField(screen), "120");
  pickHour(screen, 5, 7);  // from 07:00
  pickHour(screen, 6, 6);  // to 07:00: not after the start
  tapDone(screen->navigationBar.get());
  EXPECT_EQ(toasts(ui).back(), localized("sdcard_startendtime_prompt"));
  pickHour(screen, 6, 8);                 // to 09:00
  ui.setSwitch(toggle(screen, 8), true);  // sound
  tapDone(screen->navigationBar.get());
  // The length and hour refusals above are expected on both roads, so the road is checked only
  // once the input itself is valid.
  if (!p2p()) {
    // Cameras reached by address take no schedule: the screen says so and stays.
    EXPECT_EQ(toasts(ui).back(), localized("setting_not_by_address"));
    EXPECT_EQ(nav->topViewController(), screen);
    return;
  }
  EXPECT_EQ(nav->topViewController(), menu.get());
  // The screen closes without waiting for the camera, so the stored value has to be awaited.
  ASSERT_TRUE(waitFor([&] { return setting("record_timer") == "120"; }));
  EXPECT_EQ(setting("enable_record_audio"), "1");
  EXPECT_EQ(setting("record_time_enable"), "1");
  // Three days stand for the week. 07:00 to 09:00 gives the same words as the 7-9 case of the
  // schedule table: -268435456, 15 and 0.
  for (const char* day : {"sun", "wed", "sat"}) {
    const std::string prefix = std::string("record_schedule_") + day + "_";
    EXPECT_EQ(setting(prefix + "0"), "-268435456") << day;
    EXPECT_EQ(setting(prefix + "1"), "15") << day;
    EXPECT_EQ(setting(prefix + "2"), "0") << day;
  }
}

TEST_P(SdCardRoadTest, FormatIsAskedThenSentOnce) {
  startCameras({{"sdfree", "100"}});
  SDCardScheduleViewController* screen = openSdCard();
  ASSERT_TRUE(waitFor([&] { return caption(screen, 1).find("=100 M") != std::string::npos; }));
  // Cancel: nothing is sent, the switch shows off again.
  ui.setSwitch(toggle(screen, 5), true);
  // Over HTTP the question is never asked: the switch falls back to off and no request leaves.
  if (!p2p()) {
    EXPECT_EQ(ui.alert(), nullptr);
    EXPECT_EQ(toasts(ui).back(), localized("setting_not_by_address"));
    EXPECT_FALSE(toggle(screen, 5)->isOn());
    EXPECT_EQ(requestCount("set_formatsd.cgi"), 0);
    return;
  }
  AlertView* alert = ui.alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), localized("sdcard_format_prompt"));
  ui.tapAlertButton(0);
  EXPECT_FALSE(toggle(screen, 5)->isOn());
  EXPECT_EQ(nav->topViewController(), screen);

  ui.setSwitch(toggle(screen, 5), true);
  ASSERT_NE(ui.alert(), nullptr);
  ui.tapAlertButton(1);
  ui.advance(1);
  EXPECT_EQ(nav->topViewController(), menu.get());
  // Free space started at 100, so it equals the total only once the format has taken effect.
  ASSERT_TRUE(waitFor([&] { return setting("sdfree") == setting("sdtotal"); }));
  // The count covers the whole test, so it also shows that the cancelled attempt sent nothing.
  EXPECT_EQ(requestCount("set_formatsd.cgi"), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, SdCardRoadTest, ::testing::Values(Road::P2P, Road::HTTP), roadName);

}  // namespace
}  // namespace orvella::test
