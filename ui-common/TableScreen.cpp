/*
 * Connects a screen to its bar and table and handles the ways it leaves the navigation stack. Back
 * from a button or from the bar meets in the virtual btnBack, while a "statuschange" notification
 * leads through popToHome to popToRoot and then cameraDropped. The observer is added in
 * viewDidAppear and removed in viewWillDisappear, so a covered screen does not react.
 */
#include "ui-common/TableScreen.h"

#include <strings.h>

#include <any>

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "ui-common/Hop.h"

namespace {

constexpr char kStatusChange[] = "statuschange";

}  // namespace

TableScreen::TableScreen(std::string layoutName, bool returnsOnCameraDrop)
    : ViewController(std::move(layoutName)), m_returnsOnCameraDrop(returnsOnCameraDrop) {}

TableScreen::~TableScreen() {
  orvella::NotificationCenter::shared().removeObserver(this);
  // The comparisons here and below leave a bar or table alone once it has been given to another
  // object.
  if (auto bar = m_bar.lock(); bar && bar->delegate() == this) bar->setDelegate(nullptr);
  if (auto table = m_table.lock()) {
    if (m_source && table->dataSource() == m_source) table->setDataSource(nullptr);
    if (m_delegate && table->tableDelegate() == m_delegate) table->setTableDelegate(nullptr);
  }
}

void TableScreen::attachBar(orvella::NavigationBar& bar) {
  // The bar must already be owned by a shared_ptr: otherwise keep yields null and the destructor
  // cannot reset the delegate.
  m_bar = Hop::keep(bar);
  bar.setDelegate(this);
}

void TableScreen::serveTable(orvella::TableView& table, orvella::TableViewDataSource* source,
                             orvella::TableViewDelegate* delegate) {
  m_table = Hop::keep(table);
  m_source = source;
  m_delegate = delegate;
  table.setDataSource(source);
  table.setTableDelegate(delegate);
}

void TableScreen::btnBack() { popOneLevel(); }

bool TableScreen::shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) {
  btnBack();
  // btnBack has already dealt with the whole screen, so the bar must not pop its item as well.
  return false;
}

void TableScreen::popOneLevel() {
  const auto keep = Hop::keep(*this);  // popping releases this screen
  if (orvella::NavigationController* nav = navigationController()) nav->popViewController(true);
}

void TableScreen::popToRoot() {
  const auto keep = Hop::keep(*this);
  if (orvella::NavigationController* nav = navigationController())
    nav->popToRootViewController(true);
}

// IDs are compared without regard to letter case, so "cam-a1" matches "CAM-A1".
void TableScreen::popToHome(const orvella::Notification& notification) {
  // The pointer form of any_cast yields null for an empty or differently typed object instead of
  // throwing.
  const std::string* object = std::any_cast<std::string>(&notification.object);
  const std::string did = object ? *object : "";
  orvella::log("did=%s m_strDID=%s", did.c_str(), m_did.c_str());
  // A notification without an object (the four-pane view's) names no camera.
  if (!object || strcasecmp(did.c_str(), m_did.c_str()) != 0) return;
  const auto keep = Hop::keep(*this);  // the pop releases this screen before cameraDropped
  popToRoot();
  cameraDropped();
}

void TableScreen::viewDidAppear(bool) {
  if (!m_returnsOnCameraDrop) return;
  orvella::NotificationCenter::shared().addObserver(
      this, kStatusChange, [this](const orvella::Notification& n) { popToHome(n); });
}

void TableScreen::viewWillDisappear(bool) {
  if (m_returnsOnCameraDrop)
    orvella::NotificationCenter::shared().removeObserver(this, kStatusChange);
}
