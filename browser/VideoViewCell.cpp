/*
 * Lays out one row of hidden, untouchable tiles, which the grid then fills and enables through
 * tile().
 */
#include "browser/VideoViewCell.h"

#include "ui-common/ScreenChrome.h"

VideoViewCell::VideoViewCell(orvella::CellStyle style, const std::string& reuseIdentifier,
                             const orvella::Rect& mFrame)
    : TableViewCell(style, reuseIdentifier) {
  setFrame(mFrame);
  setBackgroundColor(orvella::Color::clear());
  const bool phone = ScreenChrome::isiPhone();
  m_count = phone ? 4 : 8;
  const double width = phone ? 70 : 86;
  // Lets the loop fill the separately named members by position.
  std::shared_ptr<VideoPicView>* tiles[kMaxTiles] = {&vidPicView1, &vidPicView2, &vidPicView3,
                                                     &vidPicView4, &vidPicView5, &vidPicView6,
                                                     &vidPicView7, &vidPicView8};
  // Phone tiles start at 8, 86, 164 and 242, ending at 312; the eighth tablet tile ends at 752.
  double x = 8;
  for (int i = 0; i < m_count; ++i) {
    auto tile = std::make_shared<VideoPicView>(orvella::Rect(x, 5, width, mFrame.height()));
    tile->setHidden(true);
    tile->setUserInteractionEnabled(false);
    contentView()->addSubview(tile);
    *tiles[i] = tile;
    // Borrowed pointers; the vidPicView members share ownership and must not be reseated alone.
    m_tiles[i] = tile.get();
    x += width + 8;
  }
}

VideoPicView* VideoViewCell::tile(int n) const {
  return n < 1 || n > m_count ? nullptr : m_tiles[n - 1];
}
