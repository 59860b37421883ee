// The drop-list picker: what each kind shows and answers for a tapped row.
#include <gtest/gtest.h>

#include "platform/foundation/StringTable.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/NavigationController.h"
#include "settings/oDropController.h"
#include "settings/oDropListCell.h"
#include "settings/oDropListStruct.h"

namespace orvella::test {
namespace {

// Opens the drop-list picker on a navigation stack, once for each kind in a table, and checks its
// title, row count, one row's text and the answer to a tap. The fixture pushes the picker over a
// plain root screen, and a recording receiver keeps what the picker reports. After a tap the root
// must be on top again, which is also what the next round starts from. The fields start at -1
// because 0 is a genuine answer, so an unset field cannot pass for one.
struct Answer {
  std::string text;
  int nID = -1, nType = -1, param1 = -1, param2 = -1;
  bool operator==(const Answer&) const = default;
};

// Keeps every answer in order rather than the last one, so a picker that answered twice would be
// noticed.
struct Receiver : DropListProtocol {
  void DropListResult(const std::string& text, int nID, int nType, int param1,
                      int param2) override {
    answers.push_back({text, nID, nType, param1, param2});
  }
  std::vector<Answer> answers;
};

class DropListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<ViewController>();
    nav = std::make_shared<NavigationController>(root);
    nav->setNavigationBarHidden(true);
    ui.show(nav);
  }
  void TearDown() override { ui.window().setContent(nullptr); }

  // Kind and receiver are set before the push, so the picker has both when it first appears. The
  // local shared pointer ends here, so the returned pointer relies on the navigation stack: use it
  // before the picker is popped.
  oDropController* open(int kind, DropListProtocol* receiver) {
    auto picker = std::make_shared<oDropController>();
    picker->setM_nIndexDrop(kind);
    picker->setM_DropListProtocolDelegate(receiver);
    nav->pushViewController(picker, false);
    ui.pump();
    return picker.get();
  }
  // Scrolls first, because a row far down a long list, such as 23 of 29, may have no cell until it
  // is on screen. A missing cell or one of another class gives an empty string.
  std::string shown(oDropController* picker, int row) {
    picker->tableView->scrollToRow({0, row}, false);
    ui.pump();
    auto* cell = dynamic_cast<oDropListCell*>(picker->tableView->cellForRow({0, row}));
    return cell ? cell->keyLable->text() : "";
  }

  // Declared first and so destroyed last, after the controllers it has shown.
  UiHarness ui;
  std::shared_ptr<ViewController> root;
  std::shared_ptr<NavigationController> nav;
};

TEST_F(DropListTest, EachKindShowsItsRowsAndAnswersTheTappedOne) {
  struct Case {
    const char* name;
    int kind;
    int rows;
    int row;
    std::string title;
    std::string shown;
    Answer answer;
  };
  // Numeric kinds answer with empty text and the number in nID, which is not always the row: row 5
  // of the end hours is 06:00 and answers 6, while row 0 of the start hours answers 0. UTC+8
  // answers -28800, which is -(8 * 3600) seconds. Only the mail servers fill the last two numbers.
  const Case cases[] = {
      {"motion level", 1, 10, 0, localized("DropListMotionLevel"), "10", {"", 10, 1, 0, 0}},
      {"trigger level",
       3,
       2,
       1,
       localized("DropListTriggerLevel"),
       localized("alarm_text_a1"),
       {localized("alarm_text_a1"), 1, 3, 0, 0}},
      {"preset none",
       4,
       17,
       0,
       localized("DropListPreset"),
       localized("alarm_presetno"),
       {"", 0, 4, 0, 0}},
      {"preset 16", 4, 17, 16, localized("DropListPreset"), "16", {"", 16, 4, 0, 0}},
      {"output level",
       6,
       2,
       0,
       localized("DropListOutputLevel"),
       localized("alarm_text_a2"),
       {localized("alarm_text_a2"), 0, 6, 0, 0}},
      {"upload interval", 9, 30, 29, localized("DropListUploadInterval"), "30", {"", 30, 9, 0, 0}},
      {"start hour 00:00", 10, 24, 0, "", "00:00", {"", 0, 10, 0, 0}},
      {"end hour 06:00", 11, 24, 5, "", "06:00", {"", 6, 11, 0, 0}},
      {"end hour 24:00", 11, 24, 23, "", "24:00", {"", 24, 11, 0, 0}},
      {"time server",
       101,
       4,
       2,
       localized("DropListNtpServer"),
       "pool.ntp.org",
       {"pool.ntp.org", 0, 101, 0, 0}},
      {"time zone UTC+8",
       102,
       29,
       23,
       localized("DropListTimeZone"),
       localized("datetimeZone23"),
       {localized("datetimeZone23"), -28800, 102, 0, 0}},
      {"mail security", 103, 3, 2, "SSL", localized("MailTLS"), {"TLS", 2, 103, 0, 0}},
      {"first mail server",
       104,
       12,
       0,
       localized("MailSmtpSvr"),
       "smtp.gmail.com",
       {"smtp.gmail.com", 0, 104, 465, 2}},
      {"another mail server",
       104,
       12,
       4,
       localized("MailSmtpSvr"),
       "smtp.qq.com",
       {"smtp.qq.com", 4, 104, 25, 0}},
      {"unknown kind", 77, 0, -1, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiver receiver;
    oDropController* picker = open(c.kind, &receiver);
    EXPECT_EQ(picker->titleLabel()->text(), c.title);
    ASSERT_EQ(picker->tableView->numberOfRows(0), c.rows);
    // A kind without rows has nothing to tap, so the picker is popped by hand to leave the root on
    // top for the next case.
    if (c.row < 0) {
      nav->popViewController(false);
      continue;
    }
    EXPECT_EQ(shown(picker, c.row), c.shown);
    ui.selectRow(picker->tableView.get(), {0, c.row});
    ui.advance(1);
    // Comparing the whole list checks the content and that there was exactly one answer.
    EXPECT_EQ(receiver.answers, std::vector<Answer>{c.answer});
    EXPECT_EQ(nav->topViewController(), root.get());
  }
}

TEST_F(DropListTest, APickWithoutAReceiverOnlyPops) {
  oDropController* picker = open(DROP_TIME_ZONE, nullptr);
  ui.selectRow(picker->tableView.get(), {0, 3});
  ui.advance(1);
  EXPECT_EQ(nav->topViewController(), root.get());
}

}  // namespace
}  // namespace orvella::test
