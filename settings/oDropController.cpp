/*
 * Draws the rows of one drop list and reports the tapped one. The kind picks the list from
 * dropList() and is read again for the title, the row count, the row text and the answer, so it
 * must be set before the view loads and stay unchanged while the screen shows. A tap makes one
 * DropListResult call on the receiver, if there is one, and then leaves the screen.
 */
#include "settings/oDropController.h"

#include "platform/foundation/StringTable.h"
#include "settings/SettingCells.h"
#include "settings/oDropListCell.h"
#include "settings/oDropListStruct.h"

using orvella::localized;

oDropController::oDropController() : SettingScreen("oDropController", false) {
  registerSettingCells();
}

orvella::OutletTable oDropController::outlets() {
  return {orvella::outlet("tableView", tableView), orvella::outlet("navigationBar", navigationBar)};
}

// The mail security kind has no title key and gets a fixed text. A kind with an empty key, such as
// the hour lists, gets a blank title and no string-table lookup.
std::string oDropController::title() const {
  if (m_nIndexDrop_ == DROP_MAIL_SSL) return "SSL";
  const char* key = dropListTitleKey(m_nIndexDrop_);
  return *key ? localized(key) : "";
}

void oDropController::viewDidLoad() {
  buildFrame(navigationBar.get(), tableView.get(),
             {.title = title(), .titleWidth = 120, .contentInsetTop = 0, .boldTitleOnIOS7 = true});
  tableView->registerLayout("oDropListCell", "droplistcell");
  serveTable(*tableView, this, this);
  tableView->reloadData();
}

int oDropController::numberOfRows(orvella::TableView&, int) {
  return static_cast<int>(dropList(m_nIndexDrop_).size());
}

std::string oDropController::rowText(int row) const {
  // The index is not range-checked, so the row must lie below numberOfRows() for the same kind.
  const DropListEntry& entry = dropList(m_nIndexDrop_)[row];
  switch (m_nIndexDrop_) {
    case DROP_TRIGGER_LEVEL:
    case DROP_OUTPUT_LEVEL:
    case DROP_TIME_ZONE:
      return entry.desc;
    case DROP_PRESET:
      // Row 0 shows a localised text in place of the list's fixed "No"; rows 1 to 16 show their
      // number.
      return row == 0 ? localized("alarm_presetno") : entry.name;
    case DROP_NTP_SERVER:
      return entry.desc2;
    case DROP_MAIL_SSL:
      return localized(row == 0 ? "MailNone" : row == 1 ? "MailSSL" : "MailTLS");
    default:
      return entry.name;
  }
}

orvella::TableViewCellPtr oDropController::cellForRow(orvella::TableView& table,
                                                      orvella::IndexPath at) {
  auto cell = std::dynamic_pointer_cast<oDropListCell>(table.dequeueReusableCell("droplistcell"));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  // Kinds below 101 hold short numbers, levels and hours and are centred; server names, time zones
  // and mail security are left-aligned.
  const bool centred = m_nIndexDrop_ < DROP_NTP_SERVER;
  cell->keyLable->setAlignment(centred ? orvella::TextAlignment::Center
                                       : orvella::TextAlignment::Left);
  cell->keyLable->setText(rowText(at.row));
  return cell;
}

void oDropController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  if (m_receiver) {
    const DropListEntry& entry = dropList(m_nIndexDrop_)[at.row];
    const int kind = m_nIndexDrop_;
    switch (kind) {
      case DROP_RECORD_START:
        m_receiver->DropListResult("", at.row, kind, 0, 0);
        break;
      // The end list begins at 01:00, so row 0 answers 1 and row 23 answers 24.
      case DROP_RECORD_END:
        m_receiver->DropListResult("", at.row + 1, kind, 0, 0);
        break;
      case DROP_NTP_SERVER:
        m_receiver->DropListResult(entry.desc2, 0, kind, 0, 0);
        break;
      case DROP_MAIL_SSL:
        m_receiver->DropListResult(entry.name, entry.value, kind, 0, 0);
        break;
      case DROP_SMTP_SERVER:
        m_receiver->DropListResult(entry.name, entry.value, kind, entry.param1, entry.param2);
        break;
      // numbered() fills neither desc nor desc2, so for these kinds the receiver has to read the
      // value.
      case DROP_MOTION_LEVEL:
      case DROP_UPLOAD_INTERVAL:
        m_receiver->DropListResult(entry.desc2, entry.value, kind, 0, 0);
        break;
      default:
        m_receiver->DropListResult(entry.desc, entry.value, kind, 0, 0);
        break;
    }
  }
  popOneLevel();
}
