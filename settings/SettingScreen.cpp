#include "settings/SettingScreen.h"

#include <strings.h>
#include <any>

#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

using orvella::Color;
using orvella::localized;
using orvella::Rect;

namespace {

constexpr char kStatusChange[] = "statuschange";
constexpr double kIOS7Offset = 20;

}  // namespace

SettingScreen::SettingScreen(std::string layoutName, bool observeStatusChange)
    : ViewController(std::move(layoutName)), m_observeStatusChange(observeStatusChange) {}

SettingScreen::~SettingScreen() { orvella::NotificationCenter::shared().removeObserver(this); }

void SettingScreen::buildFrame(orvella::NavigationBar* bar, orvella::TableView* table,
                               const Frame& frame) {
  const bool ios7 = ScreenChrome::isIOS7Version();
  if (bar) {
    ScreenChrome::styleBar(*bar);
    bar->setDelegate(this);
    auto item = std::make_shared<orvella::NavigationItem>(frame.title);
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
    view()->setBackgroundColor(Color::black());
    if (table && frame.contentInsetTop != 0)
      table->setContentInset({frame.contentInsetTop, 0, 0, 0});
  } else {
    orvella::log("less ios7");
  }
  if (table) {
    auto background = std::make_shared<orvella::ImageView>(table->frame());
    background->setImageNamed("background.png");
    table->setBackgroundView(background);
  }
}

void SettingScreen::btnBack() {
  if (orvella::NavigationController* nav = navigationController()) nav->popViewController(true);
}

bool SettingScreen::shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) {
  btnBack();
  return false;
}

void SettingScreen::popToHome(const orvella::Notification& notification) {
  const std::string* object = std::any_cast<std::string>(&notification.object);
  const std::string did = object ? *object : "";
  orvella::log("did=%s m_strDID=%s", did.c_str(), m_did.c_str());
  // A notification without an object (the four-pane view's) names no camera.
  if (!object || strcasecmp(did.c_str(), m_did.c_str()) != 0) return;
  const auto keep = Hop::keep(*this);  // popping releases this screen
  if (orvella::NavigationController* nav = navigationController())
    nav->popToRootViewController(true);
  mytoast::showWithText(localized("PPPPStatusDisconnected"));
}

void SettingScreen::viewDidAppear(bool) {
  if (!m_observeStatusChange) return;
  orvella::NotificationCenter::shared().addObserver(
      this, kStatusChange, [this](const orvella::Notification& n) { popToHome(n); });
}

void SettingScreen::viewWillDisappear(bool) {
  if (m_observeStatusChange)
    orvella::NotificationCenter::shared().removeObserver(this, kStatusChange);
}
