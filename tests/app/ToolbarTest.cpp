// The live view's bars and dialogs: where their buttons sit and what a tap reports.
#include <string>

#include "WidgetFixture.h"
#include "app/MyPlayToolbar.h"
#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/PresetDialog.h"
#include "platform/foundation/StringTable.h"

namespace orvella {
namespace {

using Taps = std::vector<std::pair<int, int>>;

// Button 5 gets what the other seven buttons and the seven gaps leave. With 480 points and gaps of
// 1: six buttons of 40 and one of 60 make 300, plus 7 for the gaps, which leaves 173. With 768 and
// gaps of 10: 768 - 300 - 70 = 398.
TEST_F(WidgetFixture, PlayToolbarGivesButtonFiveTheRoomLeftOver) {
  struct Case {
    const char* name;
    double barWidth;
    int space;
    double stretched;
    std::vector<double> xs;
  };
  // Button 6 starts after the stretched one: 205 + 173 + 1 = 379, and button 7 at 379 + 60 + 1 =
  // 440.
  const Case cases[] = {
      {"phone landscape", 480, 1, 173, {0, 41, 82, 123, 164, 205, 379, 440}},
      {"tablet portrait", 768, 10, 398, {0, 50, 100, 150, 200, 250, 658, 728}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = std::make_shared<MyPlayToolbar>(Rect(0, 0, c.barWidth, 40), 8);
    bar->setMSpace(c.space);
    bar->SetBtnWidth(60, 6);
    put(bar);
    const auto& buttons = bar->btnArr();
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_EQ(buttons[5]->frame().width(), c.stretched);
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->frame().x(), c.xs[i]) << "button " << i;
      EXPECT_EQ(buttons[i]->frame().height(), 40);
      EXPECT_EQ(buttons[i]->superview(), &bar->scrollView());
      EXPECT_EQ(buttons[i]->backgroundImage(ControlState::Highlighted), "dialogbtnselect.png");
      EXPECT_EQ(buttons[i]->backgroundImage(ControlState::Selected), "dialogbtnselect.png");
    }
    // The stretched button makes the content exactly as wide as the bar.
    EXPECT_EQ(bar->scrollView().contentSize(), (Size{c.barWidth, 40}));
  }
}

// With four buttons there is no button 5 to take up or give away room, so the content may be wider
// than the bar, here 227 against 200, and has to be scrolled.
TEST_F(WidgetFixture, PlayToolbarContentGrowsPastTheBarWhenButtonsAreWide) {
  auto bar = std::make_shared<MyPlayToolbar>(Rect(0, 0, 200, 40), 4);
  bar->SetBtnWidth(100, 2);
  put(bar);
  // Too few buttons for the stretched one: widths stay as set.
  EXPECT_EQ(bar->scrollView().contentSize(), (Size{40 + 40 + 100 + 40 + 7, 40}));
  // 40 + 40 + 100 for the buttons before it and three gaps of 1, the spacing when setMSpace is not
  // called.
  EXPECT_EQ(bar->btnArr()[3]->frame().x(), 183);
}

// The play bar's reports are recorded as type first, then tag. The dialogs further down are
// recorded the other way round.
TEST_F(WidgetFixture, PlayToolbarReportsItsTypeAndTheTagButNotFromDisabledButtons) {
  auto bar = std::make_shared<MyPlayToolbar>(Rect(0, 440, 320, 40), 8);
  bar->setMType(1);
  bar->SetBtnWidth(60, 6);
  bar->SetBtnEnable(false, 5);
  bar->SetBtnEnable(false, 99);  // outside the bar: ignored
  bar->setDelegate(&recorder);
  put(bar);
  // Button 5 is tapped too but is disabled, so it leaves no entry between 0 and 6.
  for (int tag : {0, 5, 6, 7}) ui.tap(bar->btnArr()[static_cast<size_t>(tag)].get());
  EXPECT_EQ(recorder.taps, (Taps{{1, 0}, {1, 6}, {1, 7}}));

  // A bar without a delegate must take a tap quietly; the count stays at the three from before.
  bar->setDelegate(nullptr);
  ui.tap(bar->btnArr()[0].get());
  EXPECT_EQ(recorder.taps.size(), 3u);
}

TEST_F(WidgetFixture, PlayToolbarSettersReachTheirButton) {
  auto bar = std::make_shared<MyPlayToolbar>(Rect(0, 0, 480, 40), 8);
  bar->SetBtnImage("more.png", ControlState::Normal, 0);
  bar->SetBtnTitle("Preset", 6);
  bar->SetBtnTitleColor(Color::white(), ControlState::Normal, 6);
  bar->SetBtnSelect(true, 2);
  // An index below zero is ignored in the same way as one past the end.
  bar->SetBtnTitle("ignored", -1);
  put(bar);
  const auto& b = bar->btnArr();
  EXPECT_EQ(b[0]->image(ControlState::Normal), "more.png");
  EXPECT_EQ(b[6]->title(ControlState::Normal), "Preset");
  EXPECT_TRUE(b[2]->isSelected());
  EXPECT_FALSE(b[1]->isSelected());
  // A change after the first layout sticks.
  bar->SetBtnBackgroudColor(Color::clear(), 5);
  // Forces a second layout, which must not put back a colour of its own over the one set by the
  // caller.
  bar->setNeedsLayout();
  ui.pump();
  EXPECT_EQ(b[5]->backgroundColor(), Color::clear());
}

// The content is n buttons of 40 plus n - 1 gaps: 10 * 40 + 9 = 409 and 5 * 40 + 4 * 2 = 208. The
// ten-button phone bar shows 200 of that. The five-button one keeps its full 208 although that is
// slightly more than 200, so the limit is not a plain minimum of the two.
TEST_F(WidgetFixture, VerticalBarScrollsWithinTwoHundredPointsOnPhones) {
  struct Case {
    const char* name;
    int buttons;
    float gap;
    bool phone;
    double height, content;
  };
  const Case cases[] = {
      {"phone side bar", 10, 1, true, 200, 409},
      {"tablet side bar", 10, 1, false, 409, 409},
      {"short phone bar", 5, 2, true, 208, 208},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bar is never put in the window, so the frames have to be right straight from the
    // constructor. The width 40.7 is cut to 40, and the height of 440 given here does not appear
    // in any result.
    MyVerticalScrollToolBar bar(Rect(-50, 41, 40.7, 440), c.buttons, c.gap, c.phone);
    EXPECT_EQ(bar.scrollView().frame(), Rect(0, 0, 40, c.height));
    EXPECT_EQ(bar.scrollView().contentSize(), (Size{40, c.content}));
    EXPECT_EQ(bar.btnArr().back()->frame(), Rect(0, c.content - 40, 40, 40));
    EXPECT_EQ(bar.btnArr().back()->titleFont(), Font::system(10));
  }
}

TEST_F(WidgetFixture, VerticalBarReportsItsTypeAndTheTagAndLogsTheTap) {
  auto bar = std::make_shared<MyVerticalScrollToolBar>(Rect(0, 41, 40, 200), 10, 1.0f, true);
  bar->setMType(3);
  bar->setDelegate(&recorder);
  bar->setBtnTitleColor(Color::white(), ControlState::Highlighted, 0);
  put(bar);
  // Only the highlighted colour was set above, so white is what the button starts with for its
  // normal state.
  EXPECT_EQ(bar->btnArr()[0]->titleColor(ControlState::Normal), Color::white());
  ui.tap(bar->btnArr()[2].get());
  // Button 9 lies below the 200 visible points until the column is scrolled.
  ui.dragScroll(&bar->scrollView(), {0, -300});
  // Button 9 starts at 9 * 41 = 369 in the column.
  ui.tap(bar->btnArr()[9].get());
  EXPECT_EQ(recorder.taps, (Taps{{3, 2}, {3, 9}}));
  EXPECT_EQ(ui.logLines().back(), "onClick...tag=9");
}

// Gaps of 5 surround the buttons: (130 - 4 * 5) / 3 = 36.67, cut to 36, so each button starts 36 +
// 5 = 41 below the one before. The fraction lost stays as extra room at the bottom.
TEST_F(WidgetFixture, SetDialogSplitsItsHeightIntoEqualButtons) {
  MySetDialog dialog(Rect(100, -130, 120, 130), 3);
  ASSERT_EQ(dialog.btnArr().size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dialog.btnArr()[static_cast<size_t>(i)]->frame(), Rect(5, 5 + 41 * i, 110, 36)) << i;
  EXPECT_TRUE(dialog.btnArr()[0]->titleShrinksToFit());
  // A count of zero or below gives a dialog with no buttons.
  EXPECT_TRUE(MySetDialog(Rect(0, 0, 80, 180), 0).btnArr().empty());
  EXPECT_TRUE(MySetDialog(Rect(0, 0, 80, 180), -2).btnArr().empty());
}

// Tags are passed on only up to 8. A tap on button 9 still reaches the log, which shows that the
// tap arrived and was held back from the delegate.
TEST_F(WidgetFixture, SetDialogReportsTagsUpToEightWithItsType) {
  auto dialog = std::make_shared<MySetDialog>(Rect(0, 0, 120, 480), 10);
  dialog->setMType(4);
  dialog->setDiaDelegate(&recorder);
  put(dialog);
  for (int tag : {0, 8, 9}) ui.tap(dialog->btnArr()[static_cast<size_t>(tag)].get());
  // Recorded as tag first, then type.
  EXPECT_EQ(recorder.taps, (Taps{{0, 4}, {8, 4}}));
  EXPECT_EQ(ui.logLines().back(), "tag=9 mType=4");
}

// The grid starts below the 40 points of the two upper buttons. With gaps of 5, a cell is (200 -
// 25) / 4 = 43.75, cut to 43, wide and (150 - 25) / 4 = 31.25, cut to 31, high, giving steps of 48
// and 36.
TEST_F(WidgetFixture, PresetPadNumbersItsGridRowByRow) {
  PresetDialog pad(Rect(89, -190, 200, 190), 4);
  EXPECT_EQ(pad.btnCall().frame(), Rect(0, 0, 100, 40));
  EXPECT_EQ(pad.btnSet().frame(), Rect(100, 0, 100, 40));
  EXPECT_EQ(pad.btnCall().title(ControlState::Normal), localized("preset_call"));
  EXPECT_EQ(pad.btnSet().title(ControlState::Normal), localized("preset_set"));
  for (int tag = 1; tag <= 16; ++tag) {
    auto* button = dynamic_cast<Button*>(pad.viewWithTag(tag));
    ASSERT_NE(button, nullptr) << tag;
    // Tags start at 1, hence the - 1. Tag 7 is in row 1, column 2, at x 5 + 2 * 48 = 101 and y 45
    // + 36 = 81.
    int row = (tag - 1) / 4, column = (tag - 1) % 4;
    EXPECT_EQ(button->frame(), Rect(5 + column * 48, 45 + row * 36, 43, 31)) << tag;
    EXPECT_EQ(button->title(ControlState::Normal), std::to_string(tag));
  }
  EXPECT_EQ(pad.viewWithTag(17), nullptr);
  // No grid at all, rather than a division by zero.
  PresetDialog empty(Rect(0, 0, 200, 190), 0);
  // Only the call and set buttons are left.
  EXPECT_EQ(empty.subviews().size(), 2u);
}

// Exactly one of the two upper buttons is selected at a time, starting with call. They report 102
// for set and 101 for call, clear of the grid's 1 to 16. A number is reported in the same form in
// both modes, so the report of a grid tap does not itself say which mode is on.
TEST_F(WidgetFixture, PresetPadSwitchesBetweenCallAndSetAndReportsEveryTap) {
  auto pad = std::make_shared<PresetDialog>(Rect(89, 50, 200, 190), 4);
  pad->setDiaDelegate(&recorder);
  put(pad);
  EXPECT_TRUE(pad->btnCall().isSelected());
  EXPECT_FALSE(pad->btnSet().isSelected());

  ui.tap(&pad->btnSet());
  EXPECT_FALSE(pad->btnCall().isSelected());
  EXPECT_TRUE(pad->btnSet().isSelected());
  EXPECT_EQ(pad->btnSet().backgroundImage(ControlState::Selected), "dialogbtnselect.png");

  ui.tap(pad->viewWithTag(7));
  ui.tap(pad->viewWithTag(16));
  ui.tap(&pad->btnCall());
  EXPECT_TRUE(pad->btnCall().isSelected());
  EXPECT_FALSE(pad->btnSet().isSelected());
  EXPECT_EQ(recorder.taps, (Taps{{102, 0}, {7, 0}, {16, 0}, {101, 0}}));
}

}  // namespace
}  // namespace orvella
