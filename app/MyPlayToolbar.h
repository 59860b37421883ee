#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MyPlayToolbarDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

// A horizontal bar of buttons in a scroll view: the live view's top and bottom bars. Buttons are
// 40 wide unless set otherwise; button 5 takes the room left over when the bar is laid out.
class MyPlayToolbar : public orvella::View {
 public:
  MyPlayToolbar(const orvella::Rect& frame, int btnNumber);

  int mType() const { return m_mType; }
  void setMType(int type) { m_mType = type; }
  int mSpace() const { return m_mSpace; }
  void setMSpace(int space) { m_mSpace = space; }
  MyPlayToolbarDelegate* delegate() const { return m_delegate; }
  void setDelegate(MyPlayToolbarDelegate* delegate) { m_delegate = delegate; }

  // Per-index setters; the index is the button's tag, and one outside the bar changes nothing.
  void SetBtnTitle(const std::string& title, int index);
  void SetBtnTitleColor(const orvella::Color& color, orvella::ControlState state, int index);
  void SetBtnBackgroudImage(const std::string& image, orvella::ControlState state, int index);
  void SetBtnImage(const std::string& image, orvella::ControlState state, int index);
  void SetBtnWidth(int width, int index);
  void SetBtnSelect(bool selected, int index);
  void SetBtnEnable(bool enabled, int index);
  void SetBtnTouchable(bool touchable, int index);
  void SetBtnBackgroudColor(const orvella::Color& color, int index);

  orvella::ScrollView& scrollView() const { return *m_scrollView; }
  const std::vector<std::shared_ptr<orvella::Button>>& btnArr() const { return m_btnArr; }
  const std::vector<int>& btnWidthArr() const { return m_btnWidthArr; }

  // Sizes and places the buttons the first time the bar is laid out.
  void layoutSubviews() override;

 private:
  void onClick(orvella::Button& button);

  std::shared_ptr<orvella::ScrollView> m_scrollView;
  std::shared_ptr<orvella::ImageView> m_imgViewBg;
  std::vector<std::shared_ptr<orvella::Button>> m_btnArr;
  std::vector<int> m_btnWidthArr;
  int m_mType = 0;
  int m_mSpace = 1;
  int m_mBtnNumber;
  int m_mAllWith = 0;
  MyPlayToolbarDelegate* m_delegate = nullptr;
  orvella::Rect m_mainScreen;
  bool m_laidOut = false;
};
