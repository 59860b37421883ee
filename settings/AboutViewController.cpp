/*
 * Fills a two-section table, with version rows above and one server row below, and saves the
 * server text on request. The constructor registers the cell classes, and viewDidLoad then ties
 * their layouts to the reuse names under which the cells are fetched. Starting to edit stores the
 * field in mTf, which the Done button later reads, checks and writes to disk. The keyboard slider
 * gets the table on loading, runs only while the screen is showing, and is told which field has
 * the focus.
 */
#include "settings/AboutViewController.h"

#include "core/P2PLibrary.h"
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

}  // namespace

AboutViewController::AboutViewController()
    : SettingScreen("AboutViewController", /*observeStatusChange=*/false) {
  AboutCell::registerClass();
  ServerCell::registerClass();
  // Must come before the tab item, which takes its text from title().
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
  // The second argument is the reuse name and must equal the one passed to dequeueReusableCell:
  // "AboutCell" here, "server" for the other.
  tableView->registerLayout("AboutCell", "AboutCell");
  tableView->registerLayout("ServerCell", "server");
  serveTable(*tableView, this, this);
  tableView->reloadData();
}

void AboutViewController::viewDidAppear(bool) { m_slider.start(); }
void AboutViewController::viewWillDisappear(bool) { m_slider.stop(); }

std::string AboutViewController::dataFilePath() { return orvella::documentsPath() + "/server"; }

void AboutViewController::btnServerFinish() {
  // No field has begun editing yet, so there is no text to save.
  if (!mTf) return;
  const std::string server = mTf->text();
  // Done before the check, so the keyboard is dismissed for a refused text as well.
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
  // A plain empty cell stands in when the layout gives no cell of the expected class, so the table
  // still gets a row.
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
      cell->labelVersion->setText(P2PLibrary::versionText());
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
  // A reused cell already carries its button; building it only when absent avoids replacing it
  // each time the row is shown.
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
  // Remembered for the Done button, whose action receives only the button and not the field.
  mTf = &field;
  m_slider.setFocusedField(&field);
  return true;
}

// The Return key just closes the keyboard; saving is left to the Done button.
bool AboutViewController::textFieldShouldReturn(orvella::TextField& field) {
  field.resignFirstResponder();
  return true;
}
