#include "settings/SettingScreen.h"

#include <strings.h>
#include <any>

#include "app/OrvellaAppDelegate.h"
#include "app/mytoast.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

using orvella::Color;
using orvella::localized;
using orvella::Rect;

namespace {

constexpr char kStatusChange[] = "statuschange";
constexpr double kIOS7Offset = 20;

std::shared_ptr<orvella::Label> titleView(const std::string& text, Rect frame, orvella::Font font) {
  auto label = std::make_shared<orvella::Label>(frame);
  label->setText(text);
  label->setTextColor(Color::white());
  label->setAlignment(orvella::TextAlignment::Center);
  label->setFont(font);
  label->setBackgroundColor(Color::clear());
  return label;
}

std::shared_ptr<orvella::Button> barButton(Rect frame, const char* normal, const char* pressed,
                                           const char* titleKey, std::function<void()> action) {
  auto button = std::make_shared<orvella::Button>(orvella::ButtonType::Custom, frame);
  button->setBackgroundImage(normal, orvella::ControlState::Normal);
  button->setBackgroundImage(pressed, orvella::ControlState::Highlighted);
  button->setTitle(localized(titleKey));
  button->setTitleFont(orvella::Font::system(12));
  button->addAction(orvella::ControlEvent::TouchUpInside,
                    [action = std::move(action)](orvella::Control&) { action(); });
  return button;
}

void moveDown(orvella::View* view, double by) {
  if (!view) return;
  Rect frame = view->frame();
  frame.origin.y += by;
  view->setFrame(frame);
}

}  // namespace

SettingScreen::SettingScreen(std::string layoutName, bool observeStatusChange)
    : ViewController(std::move(layoutName)), m_observeStatusChange(observeStatusChange) {}

SettingScreen::~SettingScreen() { orvella::NotificationCenter::shared().removeObserver(this); }

void SettingScreen::buildFrame(orvella::NavigationBar* bar, orvella::TableView* table,
                               const Frame& frame) {
  const bool ios7 = OrvellaAppDelegate::isIOS7Version();
  if (bar) {
    if (!OrvellaAppDelegate::is43Version()) bar->setBackgroundImage("top_bg_blue.png");
    bar->setDelegate(this);
    bar->setTintColor(Color::fromRGB255(0, 78, 147));
    auto item = std::make_shared<orvella::NavigationItem>(frame.title);
    m_titleLabel =
        titleView(frame.title, Rect(0, 0, frame.titleWidth, 20), orvella::Font::system(18));
    if (ios7 && frame.boldTitleOnIOS7)
      m_titleLabel = titleView(frame.title, Rect(0, 0, 100, 30), orvella::Font::boldSystem(18));
    item->setTitleView(m_titleLabel);
    if (frame.backButton)
      item->setLeftItem(std::make_shared<orvella::BarButtonItem>(
          barButton(Rect(0, 0, 60, 30), "btn_back_normal.png", "btn_back_pressed.png", "Back",
                    [this] { btnBack(); })));
    if (frame.doneAction)
      item->setRightItem(std::make_shared<orvella::BarButtonItem>(barButton(
          Rect(0, 0, 50, 30), "done_normal.png", "done_pressed.png", "Done", frame.doneAction)));
    bar->setItems({item});
  }
  if (ios7) {
    orvella::log("is ios7");
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    moveDown(bar, kIOS7Offset);
    if (bar) view()->bringSubviewToFront(bar);
    moveDown(table, kIOS7Offset);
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
  auto keep = weak_from_this().lock();  // popping releases this screen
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
