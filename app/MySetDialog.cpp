#include "app/MySetDialog.h"

#include "app/DialogButton.h"
#include "platform/foundation/Log.h"

using namespace orvella;

namespace {
constexpr int kMargin = 5;
constexpr int kLastReportedTag = 8;
}  // namespace

MySetDialog::MySetDialog(const Rect& frame, int btnNumber) : View(frame) {
  if (btnNumber <= 0) return;
  int height = (static_cast<int>(frame.height()) - kMargin * btnNumber - kMargin) / btnNumber;
  int width = static_cast<int>(frame.width()) - 2 * kMargin;
  for (int i = 0; i < btnNumber; ++i) {
    Rect place(kMargin, kMargin + i * (height + kMargin), width, height);
    auto button = makeDialogButton(place, i, greyColor(0.8, 0.8), kWhenPressedOrSelected,
                                   [this](Button& b) { onClick(b); });
    button->setTitleShrinksToFit(true);
    addSubview(button);
    m_btnArr.push_back(std::move(button));
  }
}

void MySetDialog::setBtnImag(const std::string& image, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setImage(image);
}

void MySetDialog::setBtnTitle(const std::string& title, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setTitle(title);
}

void MySetDialog::setBtnBackgroundColor(const Color& color, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) setDialogButtonBackground(*button, color);
}

void MySetDialog::setBtnSelected(bool selected, int index) {
  if (Button* button = buttonAt(m_btnArr, index)) button->setSelected(selected);
}

void MySetDialog::onClick(Button& button) {
  log("tag=%d mType=%d", button.tag(), m_mType);
  if (button.tag() < 0 || button.tag() > kLastReportedTag) return;
  if (m_diaDelegate) m_diaDelegate->mySetDialogOnClick(button.tag(), m_mType);
}
