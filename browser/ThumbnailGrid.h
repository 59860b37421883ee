#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class VideoViewCell;

// The thumbnail grid of the snapshot and recording lists: rows of tiles (four on phones, eight on
// tablets) over one camera's files of one date, each captioned with the time of day its name ends
// in; the bar with Edit/Done and Back; the edit bar that selects one by one, all or inverted and
// deletes; thumbnails made on worker threads, one at a time, each item tried once. Bean is the
// store's item kind (PictureBean or RecordBean).
template <class Bean>
class ThumbnailGrid : public orvella::TableViewDataSource,
                      public orvella::TableViewDelegate,
                      public std::enable_shared_from_this<ThumbnailGrid<Bean>> {
 public:
  static constexpr int kMaxSelectable = 1024;
  using BeanPtr = std::shared_ptr<Bean>;
  using List = std::vector<BeanPtr>;

  // What the two lists do differently.
  struct Uses {
    std::string cellIdentifier;
    bool playMark = false;  // the play mark over every picture (recordings)
    // The thumbnail of a file of a camera folder; runs on a worker thread.
    std::function<orvella::ImagePtr(const std::string& folder, const std::string& path)> thumbnail;
    std::function<void(int index)> open;      // a tap on a tile outside edit mode
    std::function<void(const Bean&)> remove;  // deletes one item's file and index entry
    std::function<void()> deleted;            // after a deletion removed something
    std::function<void()> editChanged;        // after the Edit/Done button
  };

  explicit ThumbnailGrid(Uses uses) : m_uses(std::move(uses)) {}
  ~ThumbnailGrid() override;

  // Serves table inside screen, whose root view takes the edit bar; folder is the camera's.
  void attach(orvella::ViewController& screen, const std::shared_ptr<orvella::TableView>& table,
              std::string folder);
  // Items for names, in order, none loaded; reloads the table.
  void load(const std::vector<std::string>& names);

  const std::shared_ptr<List>& items() const { return m_items; }
  int count() const { return static_cast<int>(m_items->size()); }
  bool isEditMode() const { return m_bEditMode; }
  bool isSelected(int index) const {
    return index >= 0 && index < kMaxSelectable && m_pSelectedStatus[index] == 1;
  }
  orvella::Toolbar* toolBar() const { return m_toolBar.get(); }

  // The one bar item: title, Edit or Done at the right, Back at the left.
  orvella::NavigationItemPtr navigationItem(const std::string& title);
  void toggleEditMode();
  void selectAll();
  void reverseSelect();
  void deleteSelected();
  // Back: to the tab's root when nothing is left, else one screen.
  void leave();
  void tapTile(int index);
  void refreshCellForIndexPath(const BeanPtr& item);

  // The caption of a file name: the 8 characters from 12 before its end (its time of day).
  static std::string captionOf(const std::string& path);

  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  double heightForRow(orvella::TableView&, orvella::IndexPath at) override;

 private:
  int tilesPerRow() const { return m_isIphone ? 4 : 8; }
  int selectableCount() const;
  void fillTile(VideoViewCell& cell, int number, int index);
  void startLoad(const BeanPtr& item);
  void showToolBar(bool show);
  void reload();

  Uses m_uses;
  // The grid may outlive its screen for the length of a tap's handling.
  std::weak_ptr<orvella::ViewController> m_screen;
  std::weak_ptr<orvella::TableView> m_table;
  std::string m_folder;
  std::shared_ptr<List> m_items = std::make_shared<List>();
  bool m_bEditMode = false;
  std::array<uint8_t, kMaxSelectable> m_pSelectedStatus{};
  std::shared_ptr<orvella::Toolbar> m_toolBar;
  // Serialises thumbnail making; shared with the threads, which may outlive the grid.
  std::shared_ptr<std::mutex> m_Lock = std::make_shared<std::mutex>();
  bool m_isIphone = true;
  bool m_isIOS7 = false;
};
