#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"

// The look every screen with its own bar shares (the camera list and form, the browser's screens,
// the settings screens): a blue bar with a white title, custom bar buttons, tables on the
// background picture, and the system-7 offsets under the status bar. The device queries are the
// ones the application delegate answers.
namespace ScreenChrome {

bool is43Version();
bool isIOS7Version();
bool isiPhone();

// Background picture (not below system 4.5) and the blue tint at alpha.
void styleBar(orvella::NavigationBar& bar, double alpha = 1.0);
// A white centred title in the 18-point system font (80 x 20 unless said otherwise), shrunk rather
// than cut when longer than the label.
std::shared_ptr<orvella::Label> titleLabel(const std::string& text,
                                           orvella::Rect frame = orvella::Rect(0, 0, 80, 20),
                                           orvella::Font font = orvella::Font::system(18));
// A bar button width x 30 on the given pictures with a 12-point title (none when empty), acting on
// touch-up-inside.
std::shared_ptr<orvella::Button> barButton(double width, const std::string& normal,
                                           const std::string& pressed, const std::string& title,
                                           std::function<void()> action);
// The 60 x 30 button titled "Back" and the 50 x 30 one titled "Done".
std::shared_ptr<orvella::Button> backButton(std::function<void()> action);
std::shared_ptr<orvella::Button> doneButton(std::function<void()> action);
// No separators and "background.png" behind the rows.
void styleTable(orvella::TableView& table);
// Moves a view down by dy points.
void moveDown(orvella::View& view, double dy);
// On systems that draw the status bar over the content: views 20 points lower, root black.
void moveBelowStatusBar(orvella::View& root, std::initializer_list<orvella::View*> views);
// From system 7 on: bar and table 20 points lower with the bar in front, a black background and
// the table's top content inset.
void layOutBelowStatusBar(orvella::View& root, orvella::NavigationBar& bar,
                          orvella::TableView& table, double topInset);
// A clear cell background with a one-point grey rule at its bottom (system 7 and later).
std::shared_ptr<orvella::View> cellLine(const orvella::Rect& cellFrame, double screenWidth);

}  // namespace ScreenChrome
