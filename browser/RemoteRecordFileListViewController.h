#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/SDCardRecordFileSearchProtocol.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "ui-common/TableScreen.h"

class CPPPPChannelManagement;

// The recordings on a P2P camera's SD card, asked for page by page through the camera session and
// grouped by the date their names begin with, in sections that open and close with a tap on
// their header. Choosing one plays it full screen.
class RemoteRecordFileListViewController : public TableScreen,
                                           public orvella::TableViewDataSource,
                                           public orvella::TableViewDelegate,
                                           public SDCardRecordFileSearchProtocol {
 public:
  static constexpr int kPageSize = 314;
  static constexpr int kMaxPageCount = 50;
  static constexpr double kLoadingSeconds = 10.0;

  struct RecordFile {
    std::string name;
    std::string size;  // decimal text
    bool operator==(const RecordFile&) const = default;
  };
  struct Section {
    std::string date;
    bool open = false;
  };

  RemoteRecordFileListViewController();
  ~RemoteRecordFileListViewController() override;

  void setM_pPPPPChannelMgt(CPPPPChannelManagement* manager) { m_pPPPPChannelMgt = manager; }
  void setM_strName(const std::string& name) { m_strName = name; }
  bool isLoading() const { return m_loading; }
  std::vector<Section> sections() const;
  std::vector<RecordFile> filesOf(const std::string& date) const;

  // Outlets of the layout.
  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::TableView> tableView;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // From the camera session's command-receive thread, one call per recording.
  void SDCardRecordFileSearchResult(const char* name, int fileSize, bool bEnd,
                                    int PageCount) override;
  void refresh();
  void headerTap(int section);
  bool shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) override;

  int numberOfSections(orvella::TableView&) override;
  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForHeader(orvella::TableView&, int section) override;
  std::shared_ptr<orvella::View> viewForHeader(orvella::TableView&, int section) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  void showLoadingIndicator();
  void hideLoadingIndicator();
  void setNavigationItem(std::shared_ptr<orvella::View> right);
  void startTimer();
  void StopTimer();
  void handleTimer();
  void requestPage(int page);
  // Idle state and a reload, on the main thread.
  void postFilled();

  CPPPPChannelManagement* m_pPPPPChannelMgt = nullptr;
  std::string m_strName;
  // Everything below that the session thread writes, guarded by m_lock.
  mutable std::mutex m_lock;
  std::vector<Section> m_RecordFileList;
  std::map<std::string, std::vector<RecordFile>> m_CurAllDic;
  int isSDcardPage = 1;
  bool m_bFinished = false;
  bool m_faultReported = false;  // the camera's faulty answer was told

  orvella::TimerPtr m_timer;
  bool m_loading = false;
  orvella::Rect mainScreen;
};
