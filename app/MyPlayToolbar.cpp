#include "app/MyPlayToolbar.h"

#include <algorithm>
#include <numeric>

#include "app/DialogButton.h"

using namespace orvella;

namespace {
constexpr int kButtonWidth = 40;
constexpr int kStretchedButton = 5;
constexpr int kSizedButton = 6;
}  // namespace

MyPlayToolbar::MyPlayToolbar(const Rect& frame, int btnNumber)
    : View(frame), m_mBtnNumber(std::max(btnNumber, 0)), m_mainScreen(frame) {
  Rect inside(0, 0, frame.width(), frame.height());
  m_scrollView = std::make_shared<ScrollView>(inside);
  m_imgViewBg = std::make_shared<ImageView>(inside);
  m_imgViewBg->setBackgroundColor(Color::clear());
  for (int i = 0; i < m_mBtnNumber; ++i) {
    m_btnWidthArr.push_back(kButtonWidth);
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->setTag(i);
    button->addAction(ControlEvent::TouchUpInside,
                      [this](Control& control) { onClick(static_cast<Button&>(control)); });
    m_btnArr.push_back(std::move(button));
  }
  setBackgroundColor(Color::clear());
  m_scrollView->setShowsIndicators(true, false);
  m_scrollView->setBounces(true, false);
  m_scrollView->setBackgroundColor(greyColor(0.4, 0.5));
  addSubview(m_scrollView);
}

void MyPlayToolbar::SetBtnTitle(const std::string& title, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setTitle(title);
}

void MyPlayToolbar::SetBtnTitleColor(const Color& color, ControlState state, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setTitleColor(color, state);
}

void MyPlayToolbar::SetBtnBackgroudImage(const std::string& image, ControlState state, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setBackgroundImage(image, state);
}

void MyPlayToolbar::SetBtnImage(const std::string& image, ControlState state, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setImage(image, state);
}

void MyPlayToolbar::SetBtnWidth(int width, int index) {
  if (buttonAt(m_btnArr, index)) m_btnWidthArr[static_cast<size_t>(index)] = width;
}

void MyPlayToolbar::SetBtnSelect(bool selected, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setSelected(selected);
}

void MyPlayToolbar::SetBtnEnable(bool enabled, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setEnabled(enabled);
}

void MyPlayToolbar::SetBtnTouchable(bool touchable, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setUserInteractionEnabled(touchable);
}

void MyPlayToolbar::SetBtnBackgroudColor(const Color& color, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setBackgroundColor(color);
}

// Once, as the bar is first drawn: later setters then change single buttons only.
void MyPlayToolbar::layoutSubviews() {
  if (m_laidOut) return;
  m_laidOut = true;
  double barWidth = frame().width();
  double barHeight = frame().height();
  // Bars too short to have the sized button keep every width as set.
  if (m_mBtnNumber > kSizedButton) {
    int fixed = m_btnWidthArr[kSizedButton] + (m_mBtnNumber - 1) * m_mSpace +
                kButtonWidth * m_mBtnNumber - 2 * kButtonWidth;
    m_btnWidthArr[kStretchedButton] = static_cast<int>(barWidth) - fixed;
  }
  int total = std::accumulate(m_btnWidthArr.begin(), m_btnWidthArr.end(), 0);
  m_scrollView->setContentSize({std::max<double>(total + 7, barWidth), barHeight});
  m_mAllWith = 0;
  for (int i = 0; i < m_mBtnNumber; ++i) {
    auto& button = m_btnArr[static_cast<size_t>(i)];
    int width = m_btnWidthArr[static_cast<size_t>(i)];
    button->setFrame(Rect(m_mAllWith + i * m_mSpace, 0, width, barHeight));
    m_mAllWith += width;
    applyDialogButtonLook(*button, greyColor(0.4, 0), kWhenPressedOrSelected);
    m_scrollView->addSubview(button);
  }
}

void MyPlayToolbar::onClick(Button& button) {
  if (m_delegate) m_delegate->playToolbarClick(m_mType, button.tag());
}
