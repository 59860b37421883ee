#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MyVerticalScrollToolBarDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

// A vertical scrolling column of 40-point buttons: the live view's side bar. On a phone a column
// taller than 200 points scrolls within 200.
class MyVerticalScrollToolBar : public orvella::View {
 public:
  MyVerticalScrollToolBar(const orvella::Rect& frame, int btnNumber, float btnSpace, bool iphone);

  int mType() const { return m_mType; }
  void setMType(int type) { m_mType = type; }
  MyVerticalScrollToolBarDelegate* delegate() const { return m_delegate; }
  void setDelegate(MyVerticalScrollToolBarDelegate* delegate) { m_delegate = delegate; }

  // Per-index setters; an index outside the bar changes nothing.
  void setBtnImag(const std::string& image, int index);
  void setBtnTitle(const std::string& title, int index);
  void setBtnBackgroundColor(const orvella::Color& color, int index);
  void SetBtnEnable(bool enabled, int index);
  void setBtnSelected(bool selected, int index);
  // The colour always goes to the normal state, whatever state is passed.
  void setBtnTitleColor(const orvella::Color& color, orvella::ControlState state, int index);

  orvella::ScrollView& scrollView() const { return *m_scrollView; }
  const std::vector<std::shared_ptr<orvella::Button>>& btnArr() const { return m_btnArr; }

 private:
  void onClick(orvella::Button& button);

  std::vector<std::shared_ptr<orvella::Button>> m_btnArr;
  MyVerticalScrollToolBarDelegate* m_delegate = nullptr;
  int m_mType = 0;
  std::shared_ptr<orvella::ScrollView> m_scrollView;
};
