#include "app/MyVerticalScrollToolBar.h"

#include <cmath>

#include "app/DialogButton.h"
#include "platform/foundation/Log.h"

using namespace orvella;

namespace {
constexpr double kButtonHeight = 40;
constexpr double kPhoneHeight = 200;
}  // namespace

MyVerticalScrollToolBar::MyVerticalScrollToolBar(const Rect& frame, int btnNumber, float btnSpace,
                                                 bool iphone)
    : View(frame) {
  double count = std::max(btnNumber, 0);
  double content = kButtonHeight * count + btnSpace * (count - 1);
  double width = std::trunc(frame.width());
  double height = iphone && kButtonHeight * count > kPhoneHeight ? kPhoneHeight : content;
  m_scrollView = std::make_shared<ScrollView>(Rect(0, 0, width, height));
  m_scrollView->setContentSize({width, content});
  m_scrollView->setShowsIndicators(false, true);
  m_scrollView->setBounces(false, false);
  m_scrollView->setBackgroundColor(greyColor(0.4, 0.5));
  for (int i = 0; i < btnNumber; ++i) {
    Rect place(0, kButtonHeight * i + btnSpace * i, width, kButtonHeight);
    auto button = makeDialogButton(place, i, greyColor(0.4, 0), kWhenPressedOrSelected,
                                   [this](Button& b) { onClick(b); });
    button->setTitleFont(Font::system(10));
    m_scrollView->addSubview(button);
    m_btnArr.push_back(std::move(button));
  }
  addSubview(m_scrollView);
}

void MyVerticalScrollToolBar::setBtnImag(const std::string& image, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setImage(image);
}

void MyVerticalScrollToolBar::setBtnTitle(const std::string& title, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setTitle(title);
}

void MyVerticalScrollToolBar::setBtnBackgroundColor(const Color& color, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setBackgroundColor(color);
}

void MyVerticalScrollToolBar::SetBtnEnable(bool enabled, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setEnabled(enabled);
}

void MyVerticalScrollToolBar::setBtnSelected(bool selected, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setSelected(selected);
}

void MyVerticalScrollToolBar::setBtnTitleColor(const Color& color, ControlState, int index) {
  if (Button* button = buttonAt(m_btnArr, index))
    button->setTitleColor(color, ControlState::Normal);
}

void MyVerticalScrollToolBar::onClick(Button& button) {
  log("onClick...tag=%d", button.tag());
  if (m_delegate) m_delegate->VerScrollBarClick(m_mType, button.tag());
}
