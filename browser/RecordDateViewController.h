#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "browser/DateListViewController.h"
#include "browser/NotifyEventProtocol.h"
#include "platform/foundation/Image.h"

class RecPathManagement;

// One camera's dates with local recordings; each row shows the first recording's picture (made
// once per file on a worker thread), and a tap opens that date's recording grid.
class RecordDateViewController : public DateListViewController {
 public:
  RecordDateViewController();

  void setM_pRecPathMgt(RecPathManagement* index) { m_pRecPathMgt = index; }
  // Not owned: the recording tab.
  void setRecReloadDelegate(const std::shared_ptr<NotifyEventProtocol>& receiver) {
    RecReloadDelegate = receiver;
  }

  void viewDidLoad() override;

  // From the recording grid after a deletion: reloads here and in the tab, on the main thread.
  void NotifyReloadData() override;
  void ReloadTableViewData();

 private:
  orvella::PathIndex* dateIndex() const override;
  std::string barTitle() const override { return strName; }
  void showPicture(PicDirCell& cell, const std::optional<std::string>& first) override;
  std::shared_ptr<orvella::ViewController> screenOfDate(const std::string& date) override;
  void reloadOnMain() override { ReloadTableViewData(); }
  void addOneImage(const std::string& fileName);

  RecPathManagement* m_pRecPathMgt = nullptr;
  std::weak_ptr<NotifyEventProtocol> RecReloadDelegate;
  std::string imageDefault = "videobk.png";
  // Thumbnails by file name, and the names whose thumbnail is being made.
  std::map<std::string, orvella::ImagePtr> m_ImgDic;
  std::set<std::string> m_making;
};
