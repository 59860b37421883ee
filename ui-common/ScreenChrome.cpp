/*
 * Builds and styles bars, buttons, tables and cell lines through free functions that keep no
 * state. backButton and doneButton go through barButton, and layOutBelowStatusBar goes through
 * moveBelowStatusBar to moveDown. styleBar checks the system version itself; the offset functions
 * and cellLine apply their changes unconditionally, so the caller decides when they fit.
 */
#include "ui-common/ScreenChrome.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"

using namespace orvella;

namespace ScreenChrome {

// Both limits lie between releases, so no exact floating-point match is needed: 4.3 is below 4.5,
// and 7.0 is above 6.9 while 6.1 is not.
bool is43Version() { return Application::shared().systemVersion() < 4.5; }
bool isIOS7Version() { return Application::shared().systemVersion() > 6.9; }
bool isiPhone() { return Application::shared().deviceKind() == DeviceKind::Phone; }

void styleBar(NavigationBar& bar, double alpha) {
  if (!is43Version()) bar.setBackgroundImage("top_bg_blue.png");
  bar.setTintColor(Color::fromRGB255(0, 78, 147, alpha));
}

std::shared_ptr<Label> titleLabel(const std::string& text, Rect frame, Font font) {
  auto label = std::make_shared<Label>(frame);
  label->setText(text);
  label->setTextColor(Color::white());
  label->setBackgroundColor(Color::clear());
  label->setAlignment(TextAlignment::Center);
  label->setFont(font);
  // Dates, camera names and longer translations are wider than the label: shrunk, not cut.
  label->setAdjustsFontSizeToFitWidth(true);
  return label;
}

std::shared_ptr<Button> barButton(double width, const std::string& normal,
                                  const std::string& pressed, const std::string& title,
                                  std::function<void()> action) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, width, 30));
  button->setBackgroundImage(normal);
  button->setBackgroundImage(pressed, ControlState::Highlighted);
  if (!title.empty()) {
    button->setTitle(title);
    button->setTitleFont(Font::system(12));
  }
  // action is called without a check, so it must hold a callable.
  button->addAction(ControlEvent::TouchUpInside,
                    [action = std::move(action)](Control&) { action(); });
  return button;
}

std::shared_ptr<Button> backButton(std::function<void()> action) {
  return barButton(60, "btn_back_normal.png", "btn_back_pressed.png", localized("Back"),
                   std::move(action));
}

std::shared_ptr<Button> doneButton(std::function<void()> action) {
  return barButton(50, "done_normal.png", "done_pressed.png", localized("Done"), std::move(action));
}

void styleTable(TableView& table) {
  table.setSeparatorStyle(SeparatorStyle::None);
  auto background = std::make_shared<ImageView>(table.frame());
  background->setImageNamed("background.png");
  table.setBackgroundView(background);
}

// Works from the current frame, so a second call moves the view again.
void moveDown(View& view, double dy) {
  Rect frame = view.frame();
  frame.origin.y += dy;
  view.setFrame(frame);
}

void moveBelowStatusBar(View& root, std::initializer_list<View*> views) {
  for (View* moved : views) moveDown(*moved, 20);
  root.setBackgroundColor(Color::black());
}

// A bar at 0 and a table at 44 end up at 20 and 64, and the root's black shows in the strip above
// the bar.
void layOutBelowStatusBar(View& root, NavigationBar& bar, TableView& table, double topInset) {
  moveBelowStatusBar(root, {&bar, &table});
  root.bringSubviewToFront(&bar);
  table.setContentInset({topInset, 0, 0, 0});
}

std::shared_ptr<View> cellLine(const Rect& cellFrame, double screenWidth) {
  auto background = std::make_shared<View>(Rect(0, 0, cellFrame.width(), cellFrame.height()));
  background->setBackgroundColor(Color::clear());
  // In a 44-point cell the rule sits at y 43. Its width comes from the screen, so it can differ
  // from the cell's.
  auto line =
      std::make_shared<View>(Rect(cellFrame.origin.x, cellFrame.height() - 1, screenWidth, 1));
  line->setBackgroundColor(Color::fromRGB255(220, 220, 220));
  background->addSubview(line);
  return background;
}

}  // namespace ScreenChrome
