#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/MySegmentControlDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// A row of rounded buttons, one per segment, 1 point apart; a tap tells the delegate the segment's
// index. The owner marks the selected one.
class MySegmentControl : public orvella::View {
 public:
  MySegmentControl(const orvella::Rect& frame, int segmentNumber);

  void setDelegate(MySegmentControlDelegate* delegate) { m_delegate = delegate; }
  void setSegmentTitle(const std::string& title, int index);
  void setSegmentTitleFont(const orvella::Font& font, int index);
  void setSegmentTitleColor(const orvella::Color& color, orvella::ControlState state, int index);
  // The segment's background in that state, a plain colour.
  void setSegmentBackgroundImageWithColor(const orvella::Color& color, orvella::ControlState state,
                                          int index);
  void setSegmentSelected(bool selected, int index);
  orvella::Button* button(int index) const;

 private:
  void onClick(orvella::Button& button);
  void paint(int index);

  std::vector<std::shared_ptr<orvella::Button>> btnArr;
  std::vector<std::map<orvella::ControlState, orvella::Color>> m_backgrounds;
  MySegmentControlDelegate* m_delegate = nullptr;
};
