/*
 * Builds a black bar with six 40-point buttons and switches between the edit button alone and the
 * five editing buttons. A touch-up runs the button's btnOn method, which passes a tag to the
 * delegate if one is set; btnOnEdit first flips m_isEdit and the visible set.
 */
#include "browser/DunmoEditToolBar.h"

#include "ui-common/ScreenChrome.h"

using orvella::Rect;

DunmoEditToolBar::DunmoEditToolBar(const Rect& frame) : View(frame) {
  const double w = frame.width();
  const double h = frame.height();
  imgVbg = std::make_shared<View>(Rect(0, 0, w, h));
  imgVbg->setBackgroundColor(orvella::Color::black());
  addSubview(imgVbg);

  const double g = ScreenChrome::isiPhone() ? 2 : 10;
  const double y = (h - 40) / 2;
  auto make = [&](double x, const char* image, void (DunmoEditToolBar::*action)()) {
    auto button =
        std::make_shared<orvella::Button>(orvella::ButtonType::Custom, Rect(x, y, 40, 40));
    button->setImage(image);
    button->addAction(orvella::ControlEvent::TouchUpInside,
                      [this, action](orvella::Control&) { (this->*action)(); });
    addSubview(button);
    return button;
  };
  btnShare = make(5, "btnshared.png", &DunmoEditToolBar::btnOnShare);
  btnAlbum = make(5 + 40 + g, "btnalbum.png", &DunmoEditToolBar::btnOnAlbum);
  btnAlbum->setImage("btnalbumdown.png", orvella::ControlState::Selected);
  // This pair sits either side of the middle, g apart: with w = 320 and g = 2 they start at 119
  // and 161.
  btnSelectAll = make(w / 2 - 40 - g / 2, "btnselectall.png", &DunmoEditToolBar::btnOnSelectAll);
  btnReserve = make(w / 2 + g / 2, "btnselectreserve.png", &DunmoEditToolBar::btnOnReserve);
  btnDelete = make(w - 45, "btndelete.png", &DunmoEditToolBar::btnOnDelete);
  // Overlaps the middle pair, which works because showBtn hides one set whenever it shows the
  // other.
  btnEdit = make((w - 40) / 2, "btnedit.png", &DunmoEditToolBar::btnOnEdit);
  showBtn(false);
}

void DunmoEditToolBar::showBtn(bool show) {
  for (auto* button :
       {btnShare.get(), btnAlbum.get(), btnSelectAll.get(), btnReserve.get(), btnDelete.get()})
    button->setHidden(!show);
  btnEdit->setHidden(show);
}

void DunmoEditToolBar::btnOnEdit() {
  m_isEdit = !m_isEdit;
  showBtn(m_isEdit);
  if (m_isEdit) pressed(5);
}
