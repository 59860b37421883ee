#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"

namespace orvella {

// The look the browser's screens share: their own blue bar with a white title, a back button and
// tables on the background picture. The device queries mirror the application delegate's, which
// this library cannot reach.
namespace BrowserChrome {

bool is43Version();
bool isIOS7Version();
bool isiPhone();

// Background picture (not below system 4.5) and the blue tint at alpha.
void styleBar(NavigationBar& bar, double alpha);
// The 80 x 20 white centred title label in the 18-point system font.
std::shared_ptr<Label> titleLabel(const std::string& text);
// A bar button w x 30 on the given pictures with a 12-point title, acting on touch-up-inside.
std::shared_ptr<Button> barButton(double width, const std::string& normal,
                                  const std::string& pressed, const std::string& title,
                                  std::function<void()> action);
// The 60 x 30 button titled "Back".
std::shared_ptr<Button> backButton(std::function<void()> action);
// No separators and "background.png" behind the rows.
void styleTable(TableView& table);
// Moves views down by dy points.
void moveDown(View& view, double dy);
// From system 7 on: bar and table 20 points lower under a front bar, a black background and the
// table's top content inset.
void layOutBelowStatusBar(View& root, NavigationBar& bar, TableView& table, double topInset);
// A clear cell background with a one-point grey rule at its bottom (system 7 and later).
std::shared_ptr<View> cellLine(const Rect& cellFrame, double screenWidth);

}  // namespace BrowserChrome
}  // namespace orvella
