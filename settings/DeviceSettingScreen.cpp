/*
 * Carries the common life of a settings screen: load, ask, edit, send, leave. A derived screen
 * describes its two roads in a Transport and calls loadScreen; from then on isP2P decides whether
 * requests and registrations go to the channel manager or to the HTTP client. Answers come in
 * through the protocol overrides, which pass their work to onMain. The menu has to set the
 * collaborators before the view loads, because loadScreen uses them at once.
 */
#include "settings/DeviceSettingScreen.h"

#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/NavigationController.h"
#include "settings/SettingCells.h"
#include "settings/oDropController.h"
#include "ui-common/Hop.h"

DeviceSettingScreen::DeviceSettingScreen(std::string layoutName, Transport transport)
    : SettingScreen(std::move(layoutName), /*observeStatusChange=*/true),
      m_transport(std::move(transport)) {
  registerSettingCells();
}

// Uses the manager or client pointer one last time. Neither is owned here, so whichever is set has
// to outlive the screen.
DeviceSettingScreen::~DeviceSettingScreen() {
  // No answer may reach a screen that is gone. A screen made by makeDeviceSettingScreen has
  // stopped hearing them already, before its own part went; this covers one made otherwise.
  registerReceiver(nullptr);
}

orvella::OutletTable DeviceSettingScreen::outlets() {
  return {orvella::outlet("tableView", tableView), orvella::outlet("navigationBar", navigationBar)};
}

void DeviceSettingScreen::loadScreen(const char* titleKey, std::function<void()> done) {
  isSetOver = false;
  buildFrame(navigationBar.get(), tableView.get(),
             {.title = orvella::localized(titleKey),
              .doneAction = std::move(done),
              .boldTitleOnIOS7 = true});
  m_slider.setTable(tableView.get());
  serveTable(*tableView, this, this);
  // The receiver is registered before the request goes out; the other way round, a quick answer
  // could find nobody listening.
  registerReceiver(this);
  askSettings();
  tableView->reloadData();
}

void DeviceSettingScreen::registerReceiver(PPPPObjectProtocol* receiver) {
  if (isP2P) {
    // The P2P registration is made per camera through m_did, while the HTTP one takes just the
    // receiver. A null receiver clears either.
    if (m_pChannelMgt && m_transport.p2pReceiver)
      (m_pChannelMgt->*m_transport.p2pReceiver)(m_did.c_str(), receiver);
  } else if (netUtiles && m_transport.httpReceiver) {
    (netUtiles->*m_transport.httpReceiver)(receiver);
  }
}

void DeviceSettingScreen::askSettings() {
  if (isP2P) {
    if (!m_pChannelMgt) return;
    for (int type : m_transport.p2pRequests)
      m_pChannelMgt->PPPPSetSystemParams(m_did.c_str(), type, nullptr, 0);
  } else if (netUtiles && m_transport.httpParamType >= 0) {
    if (m_transport.httpSdcard)
      netUtiles->getSdcardParam(m_strIp, m_strPort, m_User, m_Pwd, m_transport.httpParamType);
    else
      netUtiles->getCameraParam(m_strIp, m_strPort, m_User, m_Pwd, m_transport.httpParamType);
  }
}

void DeviceSettingScreen::onMain(std::function<void()> apply) {
  // The step is posted with the screen as its target and is skipped if the screen has gone, which
  // is why callers may capture this in apply.
  Hop::post(*this, [apply = std::move(apply)](DeviceSettingScreen&) { apply(); });
}

void DeviceSettingScreen::reloadTableView() {
  if (tableView) tableView->reloadData();
}

void DeviceSettingScreen::viewDidAppear(bool animated) {
  SettingScreen::viewDidAppear(animated);
  if (m_slides) m_slider.start();
}

void DeviceSettingScreen::viewWillDisappear(bool animated) {
  SettingScreen::viewWillDisappear(animated);
  // Stopped even when m_slides is false, where start was not called; removing an absent observer
  // does nothing.
  m_slider.stop();
}

bool DeviceSettingScreen::textFieldShouldBeginEditing(orvella::TextField& field) {
  currentTextField = &field;
  m_slider.setFocusedField(&field);
  return true;
}

bool DeviceSettingScreen::textFieldShouldReturn(orvella::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void DeviceSettingScreen::endEditing() {
  // Giving up focus makes the field report the end of editing, and that callback is where a screen
  // stores the text.
  if (currentTextField && currentTextField->isEditing()) currentTextField->resignFirstResponder();
}

void DeviceSettingScreen::openDropList(int kind) {
  auto picker = std::make_shared<oDropController>();
  picker->setM_nIndexDrop(kind);
  picker->setM_DropListProtocolDelegate(this);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(std::move(picker), true);
}

void DeviceSettingScreen::setBarRightView(std::shared_ptr<orvella::View> view) {
  orvella::NavigationItem* item = navigationBar ? navigationBar->topItem() : nullptr;
  if (!item) return;
  item->setRightItem(view ? std::make_shared<orvella::BarButtonItem>(std::move(view)) : nullptr);
}

void DeviceSettingScreen::onValueChanged(orvella::Control& control,
                                         std::function<void(orvella::Control&)> action) {
  // Without the removal, a reused cell would collect one more handler each time its row is built,
  // and old rows' handlers would run too.
  control.removeActions(orvella::ControlEvent::ValueChanged);
  control.addAction(orvella::ControlEvent::ValueChanged, std::move(action));
}
