// The alarm, FTP and mail screens against a simulated camera on either road.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "settings/AlarmController.h"
#include "settings/FtpSettingViewController.h"
#include "settings/MailSettingViewController.h"
#include "settings/oDropController.h"
#include "settings/oLableCell.h"
#include "settings/oSwitchCell.h"
#include "tests/settings/CameraSettingsFixture.h"
#include "ui-common/CameraInfoCell.h"

namespace orvella::test {
namespace {

// Loads the alarm, FTP and mail forms from a simulated camera, edits them by touch and compares
// what the camera holds after Done. The three helpers of the fixture read a row by its kind of
// cell (text field, picked value or switch) and scroll it into view on the way. Edits wait until a
// seeded value shows, and results are polled on the camera because they arrive after the screen
// has closed. A derived fixture checks that the edited field and its caret stay visible above the
// keyboard, and it reaches its rows by swiping, since a helper that scrolls by itself would hide a
// row that a person cannot reach.
class FormTest : public CameraSettingsTest {
 protected:
  // A template, because all it needs of a screen is a tableView member. A row of another cell kind
  // gives null, and value() gives an empty text, which lets a wait on it keep polling.
  template <class Screen>
  TextField* field(Screen* screen, int row) {
    auto* cell = cellAt<CameraInfoCell>(screen->tableView.get(), {0, row});
    return cell ? cell->textField.get() : nullptr;
  }
  template <class Screen>
  std::string value(Screen* screen, int row) {
    auto* cell = cellAt<oLableCell>(screen->tableView.get(), {0, row});
    return cell ? cell->DescriptionLable->text() : "";
  }
  template <class Screen>
  Switch* toggle(Screen* screen, int row) {
    auto* cell = cellAt<oSwitchCell>(screen->tableView.get(), {0, row});
    return cell ? cell->keySwitch.get() : nullptr;
  }
};

TEST_P(FormTest, TheAlarmLoadsAndEveryRowReachesTheCamera) {
  startCameras({{"alarm_motion_armed", "2"},
                {"alarm_motion_sensitivity", "7"},
                {"alarm_presetsit", "3"},
                {"alarm_snapshot", "1"},
                {"enable_alarm_audio", "0"}});
  auto* screen = openRow<AlarmController>(3);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(waitFor([&] { return value(screen, 1) == "7"; }));
  EXPECT_TRUE(toggle(screen, 0)->isOn());  // 2 shows on
  EXPECT_EQ(value(screen, 4), "3");
  EXPECT_EQ(value(screen, 3), localized("alarm_text_a2"));

  // A form row, the row to tap in its picker, the camera's key and the value it must then hold.
  // The picker row is not the value: row 0 of the sensitivity list sends 10, and row 29 of the
  // upload interval sends 30.
  struct Pick {
    int row, pickRow;
    const char* key;
    const char* sent;
  };
  const Pick picks[] = {{1, 0, "alarm_motion_sensitivity", "10"},
                        {3, 1, "alarm_ioin_level", "1"},
                        {4, 0, "alarm_presetsit", "0"},
                        {6, 1, "alarm_ioout_level", "1"},
                        {8, 29, "alarm_upload_interval", "30"}};
  for (const Pick& p : picks) {
    ui.selectRow(screen->tableView.get(), {0, p.row});
    // The picker must have finished sliding in before pick() looks for it on top of the navigation
    // stack.
    ui.advance(1);
    pick(p.pickRow);
  }
  EXPECT_EQ(value(screen, 4), localized("alarm_presetno"));
  // Row 0 is switched off and the other five on, so each switch is seen to carry its own state.
  for (int row : {0, 2, 5, 7, 9, 10}) ui.setSwitch(toggle(screen, row), row != 0);
  tapDone(screen->navigationBar.get());
  EXPECT_EQ(nav->topViewController(), menu.get());
  ASSERT_TRUE(waitFor([&] { return setting("alarm_upload_interval") == "30"; }));
  for (const Pick& p : picks) EXPECT_EQ(setting(p.key), p.sent) << p.key;
  // The camera started with 2, which showed as on; switching off stores 0.
  EXPECT_EQ(setting("alarm_motion_armed"), "0");
  for (const char* key : {"alarm_input_armed", "alarm_iolinkage", "alarm_mail", "alarm_record"})
    EXPECT_EQ(setting(key), "1") << key;
  // The alarm sound has no place in the HTTP request; the snapshot flag is never sent.
  EXPECT_EQ(setting("enable_alarm_audio"), p2p() ? "1" : "0");
  EXPECT_EQ(setting("alarm_snapshot"), "1");
}

TEST_P(FormTest, FtpValuesAndAPasswordWithSymbolsSurviveTheRoundTrip) {
  startCameras({{"ftp_svr", "ftp.example.org"}, {"ftp_port", "2121"}, {"ftp_user", "cam"}});
  auto* screen = openRow<FtpSettingViewController>(4);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(waitFor([&] { return field(screen, 0)->text() == "ftp.example.org"; }));
  EXPECT_EQ(field(screen, 1)->text(), "2121");
  EXPECT_TRUE(field(screen, 3)->isSecure());

  retype(field(screen, 2), "up loader");
  // The space, &, = and % have a meaning in a query string, so this password arrives whole only if
  // it is encoded on the way out and decoded once by the camera.
  retype(field(screen, 3), "p@ss &=% x");
  retype(field(screen, 1), "");       // an empty port becomes 21
  retype(field(screen, 4), "36000");  // the fifth digit cannot be typed
  EXPECT_EQ(field(screen, 4)->text(), "3600");
  tapDone(screen->navigationBar.get());
  EXPECT_EQ(nav->topViewController(), menu.get());
  ASSERT_TRUE(waitFor([&] { return setting("ftp_pwd") == "p@ss &=% x"; }));
  EXPECT_EQ(setting("ftp_user"), "up loader");
  EXPECT_EQ(setting("ftp_port"), "21");
  EXPECT_EQ(setting("ftp_upload_interval"), "3600");
  EXPECT_EQ(setting("ftp_dir"), "/");

  // A fresh screen has nothing typed in it, so this text can only have come back from the camera.
  screen = openRow<FtpSettingViewController>(4);
  ASSERT_TRUE(waitFor([&] { return field(screen, 3)->text() == "p@ss &=% x"; }));
  EXPECT_EQ(field(screen, 2)->text(), "up loader");
}

TEST_P(FormTest, FtpAndMailRefuseIdeographsNamingTheField) {
  startCameras({{"ftp_svr", "ftp.example.org"}, {"mail_sender", "cam@example.org"}});
  auto* ftp = openRow<FtpSettingViewController>(4);
  ASSERT_TRUE(waitFor([&] { return field(ftp, 0)->text() == "ftp.example.org"; }));
  // Two fields are wrong at once, and the message names the password although the server's row
  // comes first.
  retype(field(ftp, 0), "服务器");
  retype(field(ftp, 3), "密码");
  tapDone(ftp->navigationBar.get());
  EXPECT_EQ(toasts(ui).back(), localized("Pwd") + localized("nochinese"));
  EXPECT_EQ(nav->topViewController(), ftp);
  ui.tapBack(ftp->navigationBar.get());
  ui.advance(3);

  auto* mail = openRow<MailSettingViewController>(5);
  ASSERT_TRUE(waitFor([&] { return field(mail, 0)->text() == "cam@example.org"; }));
  // No mail user is stored, so the two login rows are absent and the receivers start at row 5,
  // which puts the third at row 7.
  retype(field(mail, 7), "收件人@example.org");  // receiver 3
  tapDone(mail->navigationBar.get());
  EXPECT_EQ(toasts(ui).back(), localized("MailRecv3") + localized("nochinese"));
  EXPECT_EQ(nav->topViewController(), mail);
  // Neither form may have sent anything, so the two counts must add up to 0.
  EXPECT_EQ(requestCount("set_ftp.cgi") + requestCount("set_mail.cgi"), 0);
}

TEST_P(FormTest, MailLoginRowsFollowTheSwitchAndAKnownServerFillsPortAndSecurity) {
  startCameras({{"mail_sender", "cam@example.org"},
                {"mail_user", "mailer"},
                {"mail_pwd", "old"},
                {"mail_receiver1", "me@example.org"},
                {"mailssl", "5"}});
  auto* screen = openRow<MailSettingViewController>(5);
  ASSERT_NE(screen, nullptr);
  TableView* table = screen->tableView.get();
  // The row count tells that the answer is in: five rows down to the login switch, two for user
  // and password, four receivers. Without a login there are 9.
  ASSERT_TRUE(waitFor([&] { return table->numberOfRows(0) == 11; }));
  EXPECT_EQ(field(screen, 5)->text(), "mailer");
  EXPECT_TRUE(field(screen, 6)->isSecure());
  EXPECT_EQ(field(screen, 7)->text(), "me@example.org");
  EXPECT_EQ(value(screen, 3), localized("MailNone"));  // 5 is no security the screen knows

  retype(field(screen, 6), "p@ss &=% x");
  // The server row is a text field, so its list of known servers opens from the accessory and not
  // from a tap on the row.
  ui.tapAccessory(table, {0, 1});
  ui.advance(1);
  pick(0);  // the first known server: port 465 and TLS
  EXPECT_EQ(field(screen, 2)->text(), "465");
  EXPECT_EQ(value(screen, 3), localized("MailTLS"));
  tapDone(screen->navigationBar.get());
  ASSERT_TRUE(waitFor([&] { return setting("mail_pwd") == "p@ss &=% x"; }));
  EXPECT_EQ(setting("mail_svr"), "smtp.gmail.com");
  EXPECT_EQ(setting("mail_port"), "465");
  EXPECT_EQ(setting("mailssl"), "2");
  EXPECT_EQ(setting("mail_user"), "mailer");

  // Without a login the user and password go empty, and the receivers move up.
  screen = openRow<MailSettingViewController>(5);
  // Done closed the first screen, so the table pointer has to be taken from the new one.
  table = screen->tableView.get();
  ASSERT_TRUE(waitFor([&] { return table->numberOfRows(0) == 11; }));
  ui.setSwitch(toggle(screen, 4), false);
  // User and password leave rows 5 and 6, so the first receiver moves from 7 to 5 and the fourth
  // from 10 to 8.
  EXPECT_EQ(table->numberOfRows(0), 9);
  EXPECT_EQ(field(screen, 5)->text(), "me@example.org");
  retype(field(screen, 8), "boss@example.org");  // receiver 4
  retype(field(screen, 2), "0");                 // port 0 becomes 25
  tapDone(screen->navigationBar.get());
  ASSERT_TRUE(waitFor([&] { return setting("mail_receiver4") == "boss@example.org"; }));
  EXPECT_EQ(setting("mail_user"), "");
  EXPECT_EQ(setting("mail_pwd"), "");
  EXPECT_EQ(setting("mail_port"), "25");
}

TEST_P(FormTest, TheTableEndsAtTheKeyboardAndGetsItsFrameBackEachTime) {
  startCameras({{"mail_sender", "cam@example.org"}});
  auto* screen = openRow<MailSettingViewController>(5);
  // Editing starts once the camera's answer is in: the answer reloads the rows.
  ASSERT_TRUE(waitFor([&] { return field(screen, 0)->text() == "cam@example.org"; }));
  TableView* table = screen->tableView.get();
  const Rect original = table->frame();
  // The second round shows that the frame given back is the full one, and not one remembered while
  // the table was already shortened.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    TextField* receiver = field(screen, 8);  // the last row, under the keyboard once it shows
    ui.type(receiver, "");
    ui.advance(1);
    const Point top = table->superview()->convertToWindow(table->frame().origin);
    EXPECT_LE(top.y + table->frame().height(), Keyboard::shared().frame().y() + 0.5);
    // The field being edited is in view above the keyboard.
    const Point bottom = receiver->convertToWindow({0, receiver->bounds().height()});
    EXPECT_LE(bottom.y, Keyboard::shared().frame().y() + 0.5);
    // A field scrolled out above the table would also be above the keyboard, so the upper edge is
    // checked too.
    EXPECT_GE(bottom.y, top.y);
    ui.pressReturn();
    ui.advance(1);
    EXPECT_EQ(table->frame(), original);
  }
}

// As a person edits on a phone: the field being edited and its caret show above the keyboard
// whether the keyboard was down or up when it was touched, a text wider than its box scrolls to
// its end, Done answers where it is, and the list is back as it was once the keyboard goes.
class EditingInSightTest : public FormTest {
 protected:
  // The field of a row that the person drags into view and touches.
  TextField* touchRow(TableView* table, int row, const std::string& text) {
    // Swipes towards the later rows only, at most eight times, so a row that cannot be reached
    // ends the loop instead of hanging the test.
    for (int i = 0; i < 8 && !inSight(table, row); ++i) {
      const Rect shown = visibleRect(table);
      // The swipe starts 20 points above the visible bottom, clear of the keyboard, and climbs up
      // to 150 but stays 20 below the top. With 64 to 264 visible it runs from 244 to 94; with 64
      // to 200, from 180 to 84.
      const Point from{shown.center().x, shown.maxY() - 20};
      ui.swipe(from, {from.x, std::max(shown.y() + 20, from.y - 150)});
      ui.pump();
    }
    // The table is asked directly, because cellAt would scroll the row into view by itself and
    // make the swipes pointless.
    auto* cell = dynamic_cast<CameraInfoCell*>(table->cellForRow({0, row}));
    if (!cell) return nullptr;
    ui.type(cell->textField.get(), text);
    return cell->textField.get();
  }
  // The part of the table a person sees, in window coordinates: above the keyboard when it shows.
  Rect visibleRect(TableView* table) {
    Rect shown = table->convertRect(table->bounds(), nullptr);
    // The keyboard's top cuts the height when it lies above the table's bottom: a table from 64 to
    // 480 with the keyboard at 264 leaves 200. A table that already ends higher keeps its own
    // height.
    if (Keyboard::shared().isVisible())
      shown.size.height = std::min(shown.maxY(), Keyboard::shared().frame().y()) - shown.y();
    return shown;
  }
  bool inSight(TableView* table, int row) {
    // The position comes from the layout and not from a cell, since the row may still be off
    // screen.
    const Rect cell = table->convertRect(table->rectForRow({0, row}), nullptr);
    const Rect shown = visibleRect(table);
    return cell.y() >= shown.y() && cell.maxY() <= shown.maxY();
  }
  void expectFieldAndCaretInSight(TableView* table, TextField* field) {
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isFirstResponder());
    const Rect box = field->convertRect(field->bounds(), nullptr);
    const Rect shown = visibleRect(table);
    EXPECT_GE(box.y(), shown.y());
    EXPECT_LE(box.maxY(), shown.maxY());
    // The caret sits at the end of the typed text, so a text wider than its box passes only if it
    // has scrolled.
    const Rect caret = field->convertRect(field->caretRect(), nullptr);
    EXPECT_GE(caret.x(), box.x());
    EXPECT_LE(caret.maxX(), box.maxX());
  }
};

TEST_P(EditingInSightTest, FtpIntervalAndMailRowsShowAboveTheKeyboard) {
  startCameras({{"mail_sender", "cam@example.org"},
                {"mail_user", "mailer"},
                {"ftp_svr", "ftp.example.org"}});
  auto* ftp = openRow<FtpSettingViewController>(4);
  ASSERT_TRUE(waitFor([&] { return field(ftp, 0)->text() == "ftp.example.org"; }));
  // The wait above may have scrolled the table, so it is put back to the top and touchRow has to
  // find the row as a person would.
  ftp->tableView->setContentOffset({0, 0});
  TableView* table = ftp->tableView.get();
  TextField* interval = touchRow(table, 4, "");
  expectFieldAndCaretInSight(table, interval);
  savePicture("EditingFtpInterval");
  ui.pressReturn();
  ui.tapBack(ftp->navigationBar.get());
  ui.advance(1);

  auto* mail = openRow<MailSettingViewController>(5);
  ASSERT_TRUE(waitFor([&] { return field(mail, 0)->text() == "cam@example.org"; }));
  table = mail->tableView.get();
  table->setContentOffset({0, 0});
  ui.pump();
  {
    SCOPED_TRACE("a long SMTP server");
    TextField* server = touchRow(table, 1, "smtp.mail.a-rather-long-provider-name.example.org");
    expectFieldAndCaretInSight(table, server);
    EXPECT_GT(server->textScroll(), 0) << "the text moved to show its end";
    savePicture("EditingMailServer");
    ui.pressReturn();
  }
  {
    SCOPED_TRACE("the last receiver, at the bottom of the screen");
    while (!inSight(table, 10) && table->contentOffset().y < 1000) ui.dragScroll(table, {0, -60});
    // Taken after the row has been dragged into view with the keyboard down, so that touchRow has
    // no need to swipe and a later difference comes from the keyboard.
    const Rect frame = table->frame();
    const Point offset = table->contentOffset();
    TextField* last = touchRow(table, 10, "x@example.org");
    expectFieldAndCaretInSight(table, last);
    savePicture("EditingMailKeyboard");
    ui.pressReturn();
    ui.advance(1);
    EXPECT_EQ(table->frame(), frame);
    EXPECT_EQ(table->contentOffset(), offset) << "the list is back where it was";
  }
  {
    SCOPED_TRACE("the last receiver, reached by dragging while the keyboard is up");
    table->setContentOffset({0, 0});
    // Touching row 1 raises the keyboard, so the swipes to row 10 happen in the smaller visible
    // area.
    touchRow(table, 1, "");
    int hides = 0;
    NotificationCenter::shared().addObserver(this, kKeyboardWillHideNotification,
                                             [&](const Notification&) { ++hides; });
    TextField* last = touchRow(table, 10, "y@example.org");
    // Removed before Done, which may hide the keyboard, and before hides goes out of scope, since
    // the callback refers to it.
    NotificationCenter::shared().removeObserver(this);
    EXPECT_EQ(hides, 0) << "the keyboard stayed up";
    expectFieldAndCaretInSight(table, last);
  }
  tapDone(mail->navigationBar.get());
  EXPECT_EQ(nav->topViewController(), menu.get()) << "Done answered with the keyboard up";
  // The server typed in the first block must have survived the later edits; rfind from position 0
  // tests only how the text begins.
  EXPECT_TRUE(waitFor([&] { return setting("mail_svr").rfind("smtp.mail.a-rather", 0) == 0; }));
}

// TEST_P ties a test to the fixture it names, so this suite runs its own test and does not repeat
// those of FormTest.
INSTANTIATE_TEST_SUITE_P(Roads, EditingInSightTest, ::testing::Values(Road::P2P), roadName);

INSTANTIATE_TEST_SUITE_P(Roads, FormTest, ::testing::Values(Road::P2P, Road::HTTP), roadName);

}  // namespace
}  // namespace orvella::test
