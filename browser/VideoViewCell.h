#pragma once

#include <array>
#include <memory>
#include <string>

#include "browser/VideoPicView.h"
#include "platform/ui/TableViewCell.h"

// A row of a thumbnail grid: four tiles on phones, eight on tablets, all hidden until filled.
class VideoViewCell : public orvella::TableViewCell {
 public:
  static constexpr int kMaxTiles = 8;

  VideoViewCell(orvella::CellStyle style, const std::string& reuseIdentifier,
                const orvella::Rect& mFrame);

  // Tile n, 1 .. tileCount(); null for any other n.
  VideoPicView* tile(int n) const;
  int tileCount() const { return m_count; }

  std::shared_ptr<VideoPicView> vidPicView1, vidPicView2, vidPicView3, vidPicView4, vidPicView5,
      vidPicView6, vidPicView7, vidPicView8;

 private:
  std::array<VideoPicView*, kMaxTiles> m_tiles{};
  int m_count = 0;
};
