/*
 * Fills a table with the recordings on a camera's card, grouped by date. requestPage asks for one
 * page; SDCardRecordFileSearchResult receives the entries one by one on the session thread, files
 * them under m_lock, and at the end of a page posts either the next request or the final reload.
 * The table methods run on the main thread and work on copies taken through sections and filesOf.
 * refresh starts again from page 0, and a one-shot timer ends the loading state if no answer
 * comes.
 */
#include "browser/RemoteRecordFileListViewController.h"

#include <algorithm>
#include <cstdlib>

#include "browser/PlayerWindow.h"
#include "browser/RemotePlaybackViewController.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

namespace Chrome = ScreenChrome;
using orvella::Color;
using orvella::Rect;

namespace {

constexpr char kCell[] = "RemoteRecordFileListCell";
// The leading characters of a file name that form its section key: "20200131_101500" is filed
// under "20200131".
constexpr size_t kDateLength = 8;

}  // namespace

RemoteRecordFileListViewController::RemoteRecordFileListViewController()
    : TableScreen("RemoteRecordFileListViewController", /*returnsOnCameraDrop=*/true) {}

RemoteRecordFileListViewController::~RemoteRecordFileListViewController() {
  if (m_timer) m_timer->invalidate();
  if (m_pPPPPChannelMgt) {
    // Reverses the 0 that viewDidLoad set. Clearing the delegate comes last, and after it no
    // result can reach this object.
    m_pPPPPChannelMgt->SetSDCardOver(m_did.c_str(), 1);
    // Waits for a result being handed in; results never wait for the main thread.
    m_pPPPPChannelMgt->SetSDCardSearchDelegate(m_did.c_str(), nullptr);
  }
}

orvella::OutletTable RemoteRecordFileListViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar), orvella::outlet("tableView", tableView)};
}

void RemoteRecordFileListViewController::viewDidLoad() {
  mainScreen = orvella::Application::shared().screenBounds();
  Chrome::styleBar(*navigationBar, 1.0);
  attachBar(*navigationBar);
  serveTable(*tableView, this, this);
  showLoadingIndicator();
  startTimer();
  if (m_pPPPPChannelMgt) {
    m_pPPPPChannelMgt->SetSDCardOver(m_did.c_str(), 0);
    // Set before requestPage, so the first entries of page 0 already have a receiver.
    m_pPPPPChannelMgt->SetSDCardSearchDelegate(m_did.c_str(), this);
  }
  requestPage(0);
  auto background = std::make_shared<orvella::ImageView>(tableView->frame());
  background->setImageNamed("background.png");
  tableView->setBackgroundView(background);
  if (Chrome::isIOS7Version()) {
    orvella::log("is ios7");
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *tableView, -30);
  } else {
    orvella::log("less ios7");
  }
}

void RemoteRecordFileListViewController::viewWillDisappear(bool animated) {
  // Only the timeout is stopped. m_bFinished stays as it is, so results can still be filed while
  // another screen is in front.
  StopTimer();
  TableScreen::viewWillDisappear(animated);
}

// ---- Bar and loading state ----

void RemoteRecordFileListViewController::setNavigationItem(std::shared_ptr<orvella::View> right) {
  // The whole item is rebuilt because its right side changes between spinner and refresh button.
  // While the spinner is there, the bar offers no way to start a second loading.
  auto item = std::make_shared<orvella::NavigationItem>(m_strName);
  item->setTitleView(Chrome::titleLabel(m_strName));
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(Chrome::backButton([this] { btnBack(); })));
  item->setRightItem(std::make_shared<orvella::BarButtonItem>(std::move(right)));
  navigationBar->setItems({item});
}

void RemoteRecordFileListViewController::showLoadingIndicator() {
  m_loading = true;
  auto spinner =
      std::make_shared<orvella::ActivityIndicator>(orvella::ActivityIndicatorStyle::White);
  spinner->setFrame(Rect(0, 0, 24, 24));
  spinner->startAnimating();
  setNavigationItem(spinner);
}

void RemoteRecordFileListViewController::hideLoadingIndicator() {
  m_loading = false;
  auto button =
      Chrome::barButton(50, "refresh_normal.png", "refresh_pressed.png", "", [this] { refresh(); });
  setNavigationItem(button);
}

void RemoteRecordFileListViewController::startTimer() {
  // An older timer is dropped first, or it would end the new loading too early.
  StopTimer();
  m_timer = Hop::timer(kLoadingSeconds, false, *this,
                       [](RemoteRecordFileListViewController& self) { self.handleTimer(); });
}

void RemoteRecordFileListViewController::StopTimer() {
  if (m_timer) m_timer->invalidate();
  m_timer.reset();
}

// The timeout only brings back the refresh button. The search itself is not cancelled, and results
// that come later are still filed and shown by postFilled.
void RemoteRecordFileListViewController::handleTimer() {
  StopTimer();
  hideLoadingIndicator();
}

// Pages count from 0. Without a manager nothing is sent, and the timer started beforehand ends the
// loading state.
void RemoteRecordFileListViewController::requestPage(int page) {
  if (m_pPPPPChannelMgt)
    m_pPPPPChannelMgt->PPPPGetSDCardRecordFileList(m_did.c_str(), page, kPageSize);
}

void RemoteRecordFileListViewController::refresh() {
  {
    // The lock covers only the reset. It has to be free again before the reload, since the table's
    // methods take m_lock and std::mutex is not recursive.
    std::lock_guard<std::mutex> g(m_lock);
    // m_CurAllDic keeps its old files. That is enough, because a date missing from
    // m_RecordFileList has its files replaced when it next comes in.
    m_RecordFileList.clear();
    // The next page to ask for; page 0 is requested at the end of this method.
    isSDcardPage = 1;
    m_bFinished = false;
    m_faultReported = false;
  }
  showLoadingIndicator();
  startTimer();
  tableView->reloadData();
  requestPage(0);
}

bool RemoteRecordFileListViewController::shouldPopItem(orvella::NavigationBar& bar,
                                                       orvella::NavigationItem& item) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    // From here on the session thread drops each result at its first check, so no further pages
    // are requested while the screen closes.
    m_bFinished = true;
  }
  StopTimer();
  return TableScreen::shouldPopItem(bar, item);
}

// ---- Results (session thread) ----

void RemoteRecordFileListViewController::postFilled() {
  Hop::post(*this, [](RemoteRecordFileListViewController& self) {
    self.hideLoadingIndicator();
    self.tableView->reloadData();
  });
}

// Files one recording and decides whether the loading goes on. m_lock is held from the first check
// until the list is complete, so refresh cannot empty the data halfway through an entry.
void RemoteRecordFileListViewController::SDCardRecordFileSearchResult(const char* name,
                                                                      int fileSize, bool bEnd,
                                                                      int PageCount) {
  std::unique_lock<std::mutex> g(m_lock);
  if (m_bFinished) return;
  // The timer is handled on the main thread, so its stop is posted. The timeout thus covers just
  // the wait for a first result; repeated posts find no timer and do nothing.
  Hop::post(*this, [](RemoteRecordFileListViewController& self) { self.StopTimer(); });
  // A count of 50 is still accepted and 51 is refused. The entry that came with a refused count is
  // not filed.
  if (PageCount > kMaxPageCount) {
    orvella::log("该设备返回的PageCount有问题");
    const bool first = !m_faultReported;
    m_faultReported = true;
    g.unlock();
    postFilled();
    // An empty list alone would read as an empty card; said once for each loading.
    if (first)
      Hop::post(*this, [](RemoteRecordFileListViewController&) {
        mytoast::showWithText(orvella::localized("SDCardListFaulty"));
      });
    return;
  }
  const std::string fileName = name ? name : "";
  // A missing or too short name has no date to file it under. It skips the paging as well and ends
  // the loading below, whatever bEnd says.
  if (fileName.size() >= kDateLength) {
    const RecordFile entry{fileName, std::to_string(fileSize)};
    const std::string date = fileName.substr(0, kDateLength);
    auto found = m_CurAllDic.find(date);
    // The section list decides whether a date is current, since the map may still hold files from
    // before a refresh.
    const bool listed = std::any_of(m_RecordFileList.begin(), m_RecordFileList.end(),
                                    [&](const Section& s) { return s.date == date; });
    if (listed && found != m_CurAllDic.end()) {
      // The same name and size sent twice is listed once.
      if (std::find(found->second.begin(), found->second.end(), entry) == found->second.end())
        found->second.push_back(entry);
    } else {
      // Assigning, not appending, discards what an earlier loading left under this date. Sections
      // keep the order in which their dates first arrive and start closed.
      m_CurAllDic[date] = {entry};
      m_RecordFileList.push_back({date, false});
    }
    // More entries of this page follow; the table is reloaded only once everything is in.
    if (!bEnd) return;
    orvella::log("kkkk======pagecount=%d", PageCount);
    // With PageCount 3, the end of page 0 finds 1 < 3 and asks for page 1, the next end finds 2 <
    // 3 and asks for page 2, and the third finds 3 < 3 false and finishes. The number is copied
    // into the posted call because isSDcardPage has already moved on.
    if (isSDcardPage < PageCount) {
      const int page = isSDcardPage++;
      orvella::log("isSDcardPage=%d", isSDcardPage);
      // Asked from the main thread: the session thread must not wait for the manager's lock.
      Hop::post(*this,
                [page](RemoteRecordFileListViewController& self) { self.requestPage(page); });
      return;
    }
    orvella::log("pagecount=%d, 完成", PageCount);
  }
  // Released first, as the posted reload takes m_lock again on the main thread.
  g.unlock();
  postFilled();
}

// ---- Table (main thread) ----

std::vector<RemoteRecordFileListViewController::Section>
RemoteRecordFileListViewController::sections() const {
  // A copy, so the caller can use it without the lock. sections and filesOf lock separately, and
  // the data may change between the two calls; callers therefore check their indexes against each
  // copy.
  std::lock_guard<std::mutex> g(m_lock);
  return m_RecordFileList;
}

std::vector<RemoteRecordFileListViewController::RecordFile>
RemoteRecordFileListViewController::filesOf(const std::string& date) const {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_CurAllDic.find(date);
  return it == m_CurAllDic.end() ? std::vector<RecordFile>() : it->second;
}

int RemoteRecordFileListViewController::numberOfSections(orvella::TableView&) {
  std::lock_guard<std::mutex> g(m_lock);
  return static_cast<int>(m_RecordFileList.size());
}

int RemoteRecordFileListViewController::numberOfRows(orvella::TableView&, int section) {
  const std::vector<Section> all = sections();
  // A closed section reports no rows, so opening and closing need nothing but the flag and a
  // reload.
  if (section < 0 || section >= static_cast<int>(all.size()) || !all[section].open) return 0;
  orvella::log("打开section=%d", section);
  return static_cast<int>(filesOf(all[section].date).size());
}

orvella::TableViewCellPtr RemoteRecordFileListViewController::cellForRow(orvella::TableView& table,
                                                                         orvella::IndexPath at) {
  auto cell = table.dequeueReusableCell(kCell);
  if (!cell) {
    cell = std::make_shared<orvella::TableViewCell>(orvella::CellStyle::Default, kCell);
    // A whole file name fits beside the disclosure mark.
    cell->textLabel()->setFont(orvella::Font::system(15));
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
  }
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  const std::vector<Section> all = sections();
  // A refresh may have emptied the list since the rows were counted; the cell is then returned
  // without setting its text.
  if (at.section < static_cast<int>(all.size())) {
    const std::vector<RecordFile> files = filesOf(all[at.section].date);
    if (at.row < static_cast<int>(files.size())) cell->textLabel()->setText(files[at.row].name);
  }
  return cell;
}

// Must match the height of the view that viewForHeader builds.
double RemoteRecordFileListViewController::heightForHeader(orvella::TableView&, int) { return 40; }

std::shared_ptr<orvella::View> RemoteRecordFileListViewController::viewForHeader(
    orvella::TableView&, int section) {
  const std::vector<Section> all = sections();
  if (section < 0 || section >= static_cast<int>(all.size())) return nullptr;
  const double width = mainScreen.width();
  auto header = std::make_shared<orvella::View>(Rect(0, 0, width, 40));
  header->setBackgroundColor(Color::white(0.9));
  // One point high at y = 39, the bottom edge of the 40 point header.
  auto rule = std::make_shared<orvella::Label>(Rect(0, 39, width, 1));
  rule->setBackgroundColor(Color::grey());
  header->addSubview(rule);
  auto date = std::make_shared<orvella::Label>(Rect(8, 0, 200, 40));
  date->setBackgroundColor(Color::clear());
  date->setText(all[section].date);
  header->addSubview(date);
  // At a width of 320 the label spans 240 to 310, which leaves a margin of 10 on the right.
  auto count = std::make_shared<orvella::Label>(Rect(width - 80, 0, 70, 40));
  count->setBackgroundColor(Color::clear());
  count->setAlignment(orvella::TextAlignment::Right);
  count->setText(std::to_string(filesOf(all[section].date).size()));
  header->addSubview(count);
  // The tag carries the section number to headerTap.
  header->setTag(section);
  header->addGestureRecognizer(std::make_shared<orvella::TapGestureRecognizer>(Hop::guard(
      *this, [](RemoteRecordFileListViewController& self, orvella::GestureRecognizer& tap) {
        self.headerTap(tap.view()->tag());
      })));
  return header;
}

void RemoteRecordFileListViewController::headerTap(int section) {
  {
    // The index is checked and the flag flipped under one lock, since the header tapped may belong
    // to a list already cleared. The lock ends before reloadSections, whose call to numberOfRows
    // would otherwise block on it.
    std::lock_guard<std::mutex> g(m_lock);
    if (section < 0 || section >= static_cast<int>(m_RecordFileList.size())) return;
    m_RecordFileList[section].open = !m_RecordFileList[section].open;
  }
  if (orvella::View* header = tableView->headerView(section))
    header->setBackgroundColor(Color::black());
  tableView->reloadSections({section}, orvella::RowAnimation::Fade);
}

void RemoteRecordFileListViewController::didSelectRow(orvella::TableView& table,
                                                      orvella::IndexPath at) {
  table.deselectRow(at, true);
  // The row is looked up again in fresh copies; if the list has shrunk since it was drawn, the tap
  // does nothing.
  const std::vector<Section> all = sections();
  if (at.section >= static_cast<int>(all.size())) return;
  const std::vector<RecordFile> files = filesOf(all[at.section].date);
  if (at.row >= static_cast<int>(files.size())) return;
  auto player = std::make_shared<RemotePlaybackViewController>();
  player->setM_strName(m_strName);
  player->setM_strFileName(files[at.row].name);
  player->setM_pPPPPMgnt(m_pPPPPChannelMgt);
  player->setStrDID(m_did);
  player->setMFileSize(std::atoi(files[at.row].size.c_str()));
  // Comes after all the setters, because the player's viewDidLoad starts the stream from those
  // values.
  if (PlayerWindow* app = PlayerWindow::shared()) app->switchRemotePlaybackView(player);
}
