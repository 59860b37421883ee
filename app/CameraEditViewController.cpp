/*
 * Runs the camera form on a set of strings that the table rows show and edit. The caller's setters
 * fill the strings before the view loads, cellForRow copies them into text fields, and
 * textFieldDidEndEditing copies typed text back by the field's tag. The scanner and the search
 * picker write to the same strings. Done first ends the current edit, then checks the strings and
 * passes them to the delegate before the form closes. The isP2P flag decides what each row number
 * means, so it has to stay fixed while the form is open.
 */
#include "app/CameraEditViewController.h"

#include <iterator>
#include <span>

#include "app/CameraSearchViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "app/adddevicecellCell.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/scanner/ZXingWidgetController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NavigationController.h"
#include "store/CameraListMgt.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

using orvella::Color;
using orvella::IndexPath;
using orvella::localized;
using orvella::log;
using orvella::Rect;
using orvella::TableView;
using orvella::TextField;

namespace {

// These are the table's section indices, so they have to run from 0 and agree with the 3 that
// numberOfSections returns.
enum Section { kFieldsSection = 0, kQRCodeSection = 1, kSearchSection = 2 };

// One row of the fields section: caption and placeholder keys and the icon.
struct FieldRow {
  // Caption and placeholder are keys for localized(), not text to show.
  const char* caption;
  const char* placeholder;
  const char* icon;
};
constexpr FieldRow kName{"CameraName", "InputCameraName", "addname.png"};
constexpr FieldRow kID{"CameraID", "InputCameraID", "adddevice.png"};
constexpr FieldRow kIp{"cameraIp", "inputCameraIp", "adddevice.png"};
constexpr FieldRow kPort{"cameraPort", "inputCameraPort", "adddevice.png"};
constexpr FieldRow kUser{"User", "InputUserName", "adduser.png"};
constexpr FieldRow kPwd{"Pwd", "InputPassword", "addpassword.png"};
// A row's position here is also its field's tag, its index into values in cellForRow and the
// number passed to fieldCell. Moving or adding a row means changing those places and
// textFieldDidEndEditing too. User, for example, is row 2 here but row 3 in kAddressRows.
constexpr FieldRow kP2PRows[] = {kName, kID, kUser, kPwd};
constexpr FieldRow kAddressRows[] = {kName, kIp, kPort, kUser, kPwd};

// The first count characters (code points) of text.
std::string prefixOf(const std::string& text, size_t count) {
  // Cutting decoded code points keeps a multi-byte character whole: "é12" cut to 2 gives "é1",
  // where cutting bytes would give only "é".
  std::vector<char32_t> points = orvella::decodeUtf8(text);
  if (points.size() > count) points.resize(count);
  return orvella::encodeUtf8(points);
}

}  // namespace

CameraEditViewController::CameraEditViewController()
    : TableScreen("CameraEditViewController", /*returnsOnCameraDrop=*/false) {
  // The class has to be known before cellForRow loads the "adddevicecellCell" layout, or the cast
  // of the layout's root would find no such cell.
  adddevicecellCell::registerClass();
}

CameraEditViewController::~CameraEditViewController() {
  // The keyboard observers capture this, so they are dropped here as well, in case the form goes
  // away without viewWillDisappear having run.
  orvella::NotificationCenter::shared().removeObserver(this);
  editCameraDelegate = nullptr;
  // The field is shared and can outlive the form, so it must not keep a pointer to it.
  if (currentTextField) currentTextField->setDelegate(nullptr);
}

orvella::OutletTable CameraEditViewController::outlets() {
  return {orvella::outlet("tableView", tableView), orvella::outlet("navigationBar", navigationBar)};
}

void CameraEditViewController::viewDidLoad() {
  // The title is set before setNavigationBarItem, which reads it back for the bar's label.
  setTitle(localized(bAddCamera ? "AddCamera" : "EditCamera"));
  ScreenChrome::styleBar(*navigationBar, 0.5);
  attachBar(*navigationBar);
  setNavigationBarItem();

  if (OrvellaAppDelegate::isIOS7Version()) {
    ScreenChrome::moveBelowStatusBar(*view(), {navigationBar.get(), tableView.get()});
    tableView->setContentInset({-30, 0, 0, 0});
  }
  // Keeps the identity the camera had before any typing. isDuplicate compares with it, and the
  // receiver gets it next to the new values. When a camera is added, both old values stay empty.
  if (!bAddCamera) {
    strOldDID = strCameraID;
    strOldIp = strCameraIp;
  }
  auto background = std::make_shared<orvella::ImageView>();
  background->setImageNamed("background.png");
  tableView->setBackgroundView(background);
  serveTable(*tableView, this, this);
  tableView->reloadData();
}

void CameraEditViewController::setNavigationBarItem() {
  auto item = std::make_shared<orvella::NavigationItem>();
  item->setTitleView(ScreenChrome::titleLabel(title()));
  item->setRightItem(std::make_shared<orvella::BarButtonItem>(
      ScreenChrome::doneButton([this] { btnFinished(); })));
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(ScreenChrome::backButton([this] { back(); })));
  navigationBar->setItems({item});
}

// Keyboard notifications are followed only between this call and viewWillDisappear, so a keyboard
// raised on another screen does not resize this table after that.
void CameraEditViewController::viewDidAppear(bool /*animated*/) {
  auto& center = orvella::NotificationCenter::shared();
  center.addObserver(this, orvella::kKeyboardWillShowNotification,
                     [this](const orvella::Notification& n) { keyboardWillShowNotification(n); });
  center.addObserver(this, orvella::kKeyboardWillHideNotification,
                     [this](const orvella::Notification& n) { keyboardWillHideNotification(n); });
}

void CameraEditViewController::viewWillDisappear(bool /*animated*/) {
  orvella::NotificationCenter::shared().removeObserver(this);
}

void CameraEditViewController::back() { popOneLevel(); }

// ---- Table ----

int CameraEditViewController::numberOfSections(TableView&) { return 3; }

// The fields section has 4 rows for a P2P camera and 5 for one reached by address; the other
// sections have one row each.
int CameraEditViewController::numberOfRows(TableView&, int section) {
  if (section != kFieldsSection) return 1;
  return isP2P ? std::size(kP2PRows) : std::size(kAddressRows);
}

std::string CameraEditViewController::titleForHeader(TableView&, int section) {
  return section == kFieldsSection ? localized("CameraInfo") : std::string();
}

orvella::TableViewCellPtr CameraEditViewController::cellForRow(TableView& table, IndexPath at) {
  // Section and row are part of the identifier, so each row has its own: section 0, row 2 gives
  // "CameraInfoCell02". A dequeued cell was therefore made for the same row and is never a plain
  // cell in a field row's place.
  const std::string identifier =
      "CameraInfoCell" + std::to_string(at.section) + std::to_string(at.row);
  if (at.section != kFieldsSection) {
    orvella::TableViewCellPtr cell = table.dequeueReusableCell(identifier);
    if (!cell)
      cell = std::make_shared<orvella::TableViewCell>(orvella::CellStyle::Default, identifier);
    cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
    const bool qr = at.section == kQRCodeSection;
    cell->textLabel()->setText(localized(qr ? "ScanQRCode" : "LANSearch"));
    cell->imageView()->setImageNamed(qr ? "add_twobar.png" : "addsearch.png");
    return cell;
  }

  auto cell = std::dynamic_pointer_cast<adddevicecellCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    orvella::LayoutResult loaded = orvella::loadLayout("adddevicecellCell", nullptr);
    cell = std::dynamic_pointer_cast<adddevicecellCell>(loaded.root);
    // A layout that fails to load, or whose root is another class, gives a blank cell and a log
    // line instead of a null cell.
    if (!cell) {
      log("adddevicecellCell: %s", loaded.error.c_str());
      return std::make_shared<orvella::TableViewCell>();
    }
    cell->setReuseIdentifier(identifier);
  }
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  const std::span<const FieldRow> rows =
      isP2P ? std::span<const FieldRow>(kP2PRows) : std::span<const FieldRow>(kAddressRows);
  // This bound also protects the lookup in values below, which has no check of its own.
  if (at.row < 0 || static_cast<size_t>(at.row) >= rows.size()) return cell;
  const FieldRow& row = rows[at.row];
  // Lists the strings in the row order of the mode in use. For P2P that is name, ID, user,
  // password; the fifth entry then only repeats the password and is not reached, since rows has 4
  // entries.
  const std::string* values[] = {&strCameraName, isP2P ? &strCameraID : &strCameraIp,
                                 isP2P ? &strUser : &strCameraPort, isP2P ? &strPwd : &strUser,
                                 &strPwd};
  cell->labelname->setText(localized(row.caption));
  cell->textField->setPlaceholder(localized(row.placeholder));
  cell->textField->setText(*values[at.row]);
  // This compares pointers, not text. It works because both row tables hold copies of kPwd and so
  // share its caption pointer; a password row written with its own literal might not match.
  cell->textField->setSecure(row.caption == kPwd.caption);
  cell->textField->setDelegate(this);
  // textFieldDidEndEditing uses the tag to find the string that belongs to this field.
  cell->textField->setTag(at.row);
  // The layout's icon view is the row's image view.
  cell->imgView->setImageNamed(row.icon);
  return cell;
}

void CameraEditViewController::didSelectRow(TableView& table, IndexPath at) {
  table.deselectRow(at, true);
  if (at.section == kQRCodeSection) {
    // Ending the edit first stores what was being typed before the scanner covers the form.
    endCurrentEditing();
    if (!orvella::Application::shared().isFrontCameraAvailable()) {
      mytoast::showWithText(localized("editcameraunableuse"));
      return;
    }
    auto scanner = std::make_shared<ZXingWidgetController>(this, true, false);
    scanner->setReaders({std::make_shared<QRCodeReader>()});
    presentViewController(scanner, true);
  } else if (at.section == kSearchSection) {
    auto search = std::make_shared<CameraSearchViewController>();
    // The picker holds a plain pointer to the form, so the form has to outlive it; it does so by
    // staying below the picker in the navigation stack.
    search->setSearchAddCameraDelegate(this);
    if (orvella::NavigationController* nav = navigationController())
      nav->pushViewController(search, true);
  }
}

// The result is borrowed from the table and is null when the table has no cell for that row or the
// cell is of another class, so callers have to check it.
adddevicecellCell* CameraEditViewController::fieldCell(int row) const {
  return dynamic_cast<adddevicecellCell*>(tableView->cellForRow({kFieldsSection, row}));
}

// ---- Text fields ----

bool CameraEditViewController::textFieldShouldBeginEditing(TextField& field) {
  // Sharing ownership keeps the field valid for the keyboard code, endCurrentEditing and the
  // destructor. It stays set after editing ends, so a value here does not mean that a field is
  // being edited.
  currentTextField = std::static_pointer_cast<TextField>(field.shared_from_this());
  return true;
}

bool CameraEditViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  return true;
}

void CameraEditViewController::textFieldDidEndEditing(TextField& field) {
  const std::string& text = field.text();
  // Tags are row numbers, so their meaning follows isP2P: tag 3 is the password of a P2P camera
  // but the user name of one reached by address. Tag 4, the address form's password, falls to the
  // default.
  switch (field.tag()) {
    case 0:
      strCameraName = text;
      break;
    case 1:
      (isP2P ? strCameraID : strCameraIp) = text;
      break;
    case 2:
      (isP2P ? strUser : strCameraPort) = text;
      break;
    case 3:
      (isP2P ? strPwd : strUser) = text;
      break;
    default:
      strPwd = text;
  }
}

bool CameraEditViewController::shouldChangeCharacters(TextField& field, orvella::TextRange range,
                                                      const std::string& /*replacement*/) {
  // The limits apply to where the change starts. A name that already contains Chinese accepts
  // changes starting at positions 0 to 7, and other text at 0 to 23.
  if (field.tag() == 0 && orvella::containsChinese(field.text()) &&
      range.location >= kMaxChineseNamePosition)
    return false;
  return range.location < kMaxEditPosition;
}

void CameraEditViewController::endCurrentEditing() {
  if (currentTextField) currentTextField->resignFirstResponder();
}

// ---- Keyboard ----

void CameraEditViewController::keyboardWillShowNotification(const orvella::Notification& note) {
  auto found = note.userInfo.find(orvella::kKeyboardFrameEndKey);
  if (found == note.userInfo.end()) return;
  // The pointer form of any_cast gives null for a value of another type instead of throwing, and
  // the table then stays as it is.
  const Rect* keyboard = std::any_cast<Rect>(&found->second);
  if (!keyboard) return;
  // The table's frame is in the form's view's coordinates.
  const double keyboardTop = view()->convertFromWindow(keyboard->origin).y;
  Rect frame = tableView->frame();
  // With the table at y 64 and 416 high, a keyboard top at 264 leaves a height of 200, and 216 is
  // added to textFieldAnimatedDistance. A second show at the same height adds 0, and hiding
  // restores 200 + 216 = 416. The max keeps the height from going negative when the keyboard
  // reaches above the table.
  const double height = std::max(0.0, keyboardTop - frame.origin.y);
  // What this slide takes from the table, given back in full when the keyboard hides (a second
  // show while typing moves from field to field takes nothing more).
  textFieldAnimatedDistance += frame.size.height - height;
  frame.size.height = height;
  // The lambda refers to the local frame, so animate has to run it before returning.
  orvella::View::animate(kKeyboardSlide, [&] { tableView->setFrame(frame); });

  if (!currentTextField || !currentTextField->superview()) return;
  // The field's position is taken relative to the table, as scrollRectToVisible needs it; a field
  // that lies outside the content is not scrolled to.
  Rect field = currentTextField->convertRect(currentTextField->bounds(), tableView.get());
  if (field.origin.y < 0 || field.origin.y > tableView->contentSize().height) return;
  // Leaves 10 points free above and below the field: one at y 100 and 30 high becomes 90 to 140.
  field.origin.y -= 10;
  field.size.height += 20;
  tableView->scrollRectToVisible(field, false);
}

void CameraEditViewController::keyboardWillHideNotification(const orvella::Notification&) {
  // Zero means that no height was taken, so there is nothing to give back.
  if (textFieldAnimatedDistance == 0) {
    log("keyboardWillHideNotification  99999999999");
    return;
  }
  Rect frame = tableView->frame();
  frame.size.height += textFieldAnimatedDistance;
  orvella::View::animate(kKeyboardSlide, [&] { tableView->setFrame(frame); });
  // Without this reset, a second hide would make the table grow again.
  textFieldAnimatedDistance = 0;
}

// ---- Answers of the scanner and the picker ----

void CameraEditViewController::zxingController(ZXingWidgetController& scanner,
                                               const std::string& result) {
  scanner.dismissViewController(true);
  log("didScanResult");
  if (adddevicecellCell* cell = fieldCell(1)) {
    cell->textField->setText(result);
    // The string is set along with the field, since textFieldDidEndEditing copies text only when
    // an edit ends.
    strCameraID = result;
  }
}

void CameraEditViewController::zxingControllerDidCancel(ZXingWidgetController& scanner) {
  scanner.dismissViewController(true);
}

void CameraEditViewController::AddCameraInfo(const std::string& name, const std::string& did,
                                             const std::string& ip, const std::string& port) {
  log("AddCameraInfo...port=%s", port.c_str());
  // The strings are stored before any cell is touched, so a row without a cell at this moment
  // shows the new values once cellForRow fills it.
  strCameraName = name;
  strCameraID = did;
  strCameraPort = port;
  strCameraIp = ip;
  adddevicecellCell* idRow = fieldCell(1);
  if (!idRow) return;
  if (isP2P) {
    idRow->textField->setText(did);
  } else {
    idRow->textField->setText(ip);
    adddevicecellCell* portRow = fieldCell(2);
    if (!portRow) return;
    portRow->textField->setText(port);
  }
  if (adddevicecellCell* nameRow = fieldCell(0)) nameRow->textField->setText(name);
}

// ---- Done ----

bool CameraEditViewController::isDuplicate() const {
  if (!cameraListMgt) return false;
  const std::string& typed = isP2P ? strCameraID : strCameraIp;
  const std::string& old = isP2P ? strOldDID : strOldIp;
  // An edit that keeps the camera's own identity must not collide with its stored entry: "abc-1"
  // typed over "ABC-1" passes. For a new camera the old value is empty, and invalidInputKey has
  // already refused an empty one.
  if (orvella::compareCaseInsensitive(typed, old) == 0) return false;
  const int count = cameraListMgt->GetCount();
  for (int i = 0; i < count; ++i) {
    CameraEntryPtr entry =
        isP2P ? cameraListMgt->GetCameraAtIndex(i) : cameraListMgt->GetIpCameraAtIndex(i);
    if (entry && orvella::compareCaseInsensitive(isP2P ? entry->did : entry->ipaddr, typed) == 0)
      return true;
  }
  return false;
}

std::optional<std::string> CameraEditViewController::invalidInputKey() const {
  // The order decides which message the user sees when several values are wrong. The password is
  // not checked, so it may be empty.
  if (strCameraName.empty()) return "PleaseInputCamreraName";
  if (isP2P && strCameraID.empty()) return "PleaseInputCameraID";
  if (!isP2P && strCameraIp.empty()) return "pleaseInputcameraIp";
  if (!isP2P && strCameraPort.empty()) return "pleaseInputcameraPort";
  if (strUser.empty()) return "PleaseInputUserName";
  if (orvella::containsChinese(strCameraID)) return "addcamera_idnotchinese";
  // This limit counts bytes, while the prefix check below counts characters.
  if (isP2P && strCameraID.size() > kMaxDidLength) return "PPPPStatusInvalidID";
  if (orvella::decodeUtf8(strCameraID).size() >= 8) {
    const std::string prefix = prefixOf(strCameraID, 8);
    log("didPrefix=%s", prefix.c_str());
    // An ID of 8 or more characters needs a digit among its first 8: "ABCDEFGH1" is refused and
    // "ABCDEFG1" passes. Shorter IDs skip this check.
    if (!orvella::containsDigit(prefix)) return "PPPPStatusInvalidID";
  }
  if (isDuplicate()) return "addcamera_prompt";
  return std::nullopt;
}

void CameraEditViewController::btnFinished() {
  // Has to come first: the field still being edited reaches its string only when its edit ends,
  // and the checks read the strings.
  endCurrentEditing();
  if (std::optional<std::string> key = invalidInputKey()) {
    mytoast::showWithText(localized(*key));
    return;
  }
  log("btnFinished name: %s, did: %s, user: %s, port: %s", strCameraName.c_str(),
      strCameraID.c_str(), strUser.c_str(), strCameraPort.c_str());
  if (editCameraDelegate)
    editCameraDelegate->EditR2ODoderaInfo(bAddCamera, strCameraName, strCameraID, strUser, strPwd,
                                          strOldDID, strCameraIp, strOldIp, strCameraPort);
  // Closing comes last, after the strings have been handed over.
  popOneLevel();
}
