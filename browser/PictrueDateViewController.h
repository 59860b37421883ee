#pragma once

#include <memory>
#include <optional>
#include <string>

#include "browser/DateListViewController.h"
#include "browser/NotifyEventProtocol.h"

class PicPathManagement;

// One camera's dates with snapshots; each row shows a fresh thumbnail of the date's first picture,
// and a tap opens the thumbnail grid of that date.
class PictrueDateViewController : public DateListViewController {
 public:
  PictrueDateViewController();

  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setNotifyReloadDataDelegate(std::shared_ptr<NotifyEventProtocol> receiver) {
    NotifyReloadDataDelegate = std::move(receiver);
  }

  // Tells the camera tab, re-reads the dates at once and reloads the table on the main thread.
  void NotifyReloadData() override;
  void reloadTableViewData();

 private:
  orvella::PathIndex* dateIndex() const override;
  std::string barTitle() const override;
  void showPicture(PicDirCell& cell, const std::optional<std::string>& first) override;
  std::shared_ptr<orvella::ViewController> screenOfDate(const std::string& date) override;
  void reloadOnMain() override { reloadTableViewData(); }

  PicPathManagement* m_pPicPathMgt = nullptr;
  std::shared_ptr<NotifyEventProtocol> NotifyReloadDataDelegate;
  std::string imageBkDefault = "picbk.png";
};
