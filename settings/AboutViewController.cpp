#include "settings/AboutViewController.h"

#include <cstdlib>
#include <cstring>

#include "p2p/InitString.h"
#include "p2p/PPPP_API.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "settings/AboutCell.h"
#include "settings/ServerCell.h"
#include "ui-common/mytoast.h"

using orvella::IndexPath;
using orvella::localized;
using orvella::log;
using orvella::TableView;

namespace {

constexpr int kVersionRows = 4;

std::string p2pVersion() {
  const auto version = static_cast<unsigned>(PPPP_GetAPIVersion());
  log("nP2PVersion: %d", static_cast<int>(version));
  char text[32];
  std::snprintf(text, sizeof text, "%x.%x.%x.%x", (version >> 24) & 0xFF, (version >> 16) & 0xFF,
                (version >> 8) & 0xFF, version & 0xFF);
  return text;
}

}  // namespace

AboutViewController::AboutViewController()
    : SettingScreen("AboutViewController", /*observeStatusChange=*/false) {
  AboutCell::registerClass();
  ServerCell::registerClass();
  setTitle(localized("About"));
  tabBarItem() = {title(), "about"};
}

orvella::OutletTable AboutViewController::outlets() {
  return {orvella::outlet("tableView", tableView), orvella::outlet("navigationBar", navigationBar)};
}

void AboutViewController::viewDidLoad() {
  buildFrame(navigationBar.get(), tableView.get(),
             {.title = localized("About"), .contentInsetTop = -10.0, .backButton = false});
  m_slider.setTable(tableView.get());
  tableView->registerLayout("AboutCell", "AboutCell");
  tableView->registerLayout("ServerCell", "server");
  serveTable(*tableView, this, this);
  tableView->reloadData();
}

void AboutViewController::viewDidAppear(bool) { m_slider.start(); }
void AboutViewController::viewWillDisappear(bool) { m_slider.stop(); }

std::string AboutViewController::dataFilePath() { return orvella::documentsPath() + "/server"; }

bool AboutViewController::isUsableInitString(const std::string& text) {
  if (text.empty() || text.size() > P2P_MAX_INIT_STRING) return false;
  const std::string first = text.substr(0, text.find('-'));
  if (first.empty()) return false;
  char* plain = decStr(first.c_str());
  if (!plain) return false;
  // "count;host;host...": the library serves one to three servers.
  const std::string list = plain;
  std::free(plain);
  const size_t semicolon = list.find(';');
  if (semicolon == std::string::npos || semicolon == 0) return false;
  for (size_t i = 0; i < semicolon; ++i)
    if (list[i] < '0' || list[i] > '9') return false;
  const long count = std::strtol(list.substr(0, semicolon).c_str(), nullptr, 10);
  if (count < 1 || count > P2P_MAX_SERVERS) return false;
  // At least one host, each of printable characters other than spaces.
  const std::string hosts = list.substr(semicolon + 1);
  if (hosts.empty() || hosts[0] == ';') return false;
  for (char c : hosts)
    if (c == ' ') return false;
  return true;
}

void AboutViewController::btnServerFinish() {
  if (!mTf) return;
  const std::string server = mTf->text();
  mTf->resignFirstResponder();
  log("server=%s", server.c_str());
  if (!isUsableInitString(server)) {
    mytoast::showWithText(localized("about_server_invalid"));
    return;
  }
  // Not reported when it fails: the toast says the setting is kept either way.
  orvella::writePropertyList(dataFilePath(), orvella::PlistValue::Array{server, false});
  mytoast::showWithText(localized("about_server_finish"));
}

int AboutViewController::numberOfSections(TableView&) { return 2; }

int AboutViewController::numberOfRows(TableView&, int section) {
  return section == kVersionSection ? kVersionRows : 1;
}

orvella::TableViewCellPtr AboutViewController::cellForRow(TableView& table, IndexPath at) {
  if (at.section == kServerSection) return serverCell(table);
  return versionCell(table, at.row);
}

orvella::TableViewCellPtr AboutViewController::versionCell(TableView& table, int row) {
  auto cell = std::dynamic_pointer_cast<AboutCell>(table.dequeueReusableCell("AboutCell"));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  auto background = std::make_shared<orvella::ImageView>(cell->frame());
  background->setImageNamed("about_back.png");
  cell->setBackgroundView(background);
  switch (row) {
    case 0:
      cell->labelItem->setText(localized("about_version"));
      cell->labelVersion->setText(kVersion);
      break;
    case 1:
      cell->labelItem->setText(localized("about_internalversion"));
      cell->labelVersion->setText(std::string("0.1.") + kVersion);
      break;
    case 2:
      cell->labelItem->setText("P2P");
      cell->labelVersion->setText(p2pVersion());
      break;
    default:
      cell->labelItem->setText("P2PAPI");
      cell->labelVersion->setText("1.0.0.0");
      break;
  }
  return cell;
}

orvella::TableViewCellPtr AboutViewController::serverCell(TableView& table) {
  auto cell = std::dynamic_pointer_cast<ServerCell>(table.dequeueReusableCell("server"));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  cell->tf->setPlaceholder(localized("about_server_prompt"));
  cell->tf->setDelegate(this);
  if (!cell->accessoryView()) {
    auto done = std::make_shared<orvella::Button>(orvella::ButtonType::RoundedRect,
                                                  orvella::Rect(0, 0, 50, 30));
    done->setTitle(localized("Done"));
    // The default bold 15 ran into the button's rounded border.
    done->setTitleFont(orvella::Font::boldSystem(13));
    done->addAction(orvella::ControlEvent::TouchUpInside,
                    [this](orvella::Control&) { btnServerFinish(); });
    cell->setAccessoryView(done);
  }
  return cell;
}

bool AboutViewController::textFieldShouldBeginEditing(orvella::TextField& field) {
  mTf = &field;
  m_slider.setFocusedField(&field);
  return true;
}

bool AboutViewController::textFieldShouldReturn(orvella::TextField& field) {
  field.resignFirstResponder();
  return true;
}
