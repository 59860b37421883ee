/*
 * Gives the settings screens their common look: a styled bar with title and buttons, the shifts
 * needed on system 7, and a table background. buildFrame does this in one pass, bar first, then
 * the system-7 changes, then the background, and skips whatever belongs to a missing bar or table.
 * It also keeps the title label, so that titleLabel can return it later.
 */
#include "settings/SettingScreen.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

using orvella::Color;
using orvella::localized;
using orvella::Rect;

namespace {

constexpr double kIOS7Offset = 20;

}  // namespace

SettingScreen::SettingScreen(std::string layoutName, bool observeStatusChange)
    : TableScreen(std::move(layoutName), observeStatusChange) {}

void SettingScreen::buildFrame(orvella::NavigationBar* bar, orvella::TableView* table,
                               const Frame& frame) {
  const bool ios7 = ScreenChrome::isIOS7Version();
  if (bar) {
    ScreenChrome::styleBar(*bar);
    attachBar(*bar);
    auto item = std::make_shared<orvella::NavigationItem>(frame.title);
    // With the bold title on system 7 the label has a fixed size of 100 by 30, and titleWidth is
    // used only in the other case.
    m_titleLabel = ios7 && frame.boldTitleOnIOS7
                       ? ScreenChrome::titleLabel(frame.title, Rect(0, 0, 100, 30),
                                                  orvella::Font::boldSystem(18))
                       : ScreenChrome::titleLabel(frame.title, Rect(0, 0, frame.titleWidth, 20));
    item->setTitleView(m_titleLabel);
    if (frame.backButton)
      item->setLeftItem(std::make_shared<orvella::BarButtonItem>(
          ScreenChrome::backButton([this] { btnBack(); })));
    if (frame.doneAction)
      item->setRightItem(
          std::make_shared<orvella::BarButtonItem>(ScreenChrome::doneButton(frame.doneAction)));
    bar->setItems({item});
  }
  if (ios7) {
    orvella::log("is ios7");
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    if (bar) ScreenChrome::moveDown(*bar, kIOS7Offset);
    if (bar) view()->bringSubviewToFront(bar);
    if (table) ScreenChrome::moveDown(*table, kIOS7Offset);
    // Moving the bar down by 20 uncovers a strip at the top; black behind it keeps the light
    // status bar text readable.
    view()->setBackgroundColor(Color::black());
    if (table && frame.contentInsetTop != 0)
      table->setContentInset({frame.contentInsetTop, 0, 0, 0});
  } else {
    orvella::log("less ios7");
  }
  if (table) {
    // Comes after the table has been moved, so the image takes the table's final frame.
    auto background = std::make_shared<orvella::ImageView>(table->frame());
    background->setImageNamed("background.png");
    table->setBackgroundView(background);
  }
}

void SettingScreen::cameraDropped() { mytoast::showWithText(localized("PPPPStatusDisconnected")); }
