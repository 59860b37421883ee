/*
 * Lays out a fixed row of equal buttons and keeps, for each, a map from control state to
 * background colour. The setters reach a segment through button(), which gives null for an index
 * outside the row, so such a call changes nothing. Colours are stored first and put on the button
 * by paint(), which runs again when a colour or the selection changes. A tap only reports the
 * button's tag; the selection moves when the owner calls setSegmentSelected.
 */
#include "browser/MySegmentControl.h"

#include <cmath>

using orvella::Color;
using orvella::ControlState;

MySegmentControl::MySegmentControl(const orvella::Rect& frame, int segmentNumber) : View(frame) {
  setBackgroundColor(Color::clear());
  const int n = segmentNumber > 0 ? segmentNumber : 1;
  // One point per button is set aside for the gaps and the rest is rounded down: 320 points and 3
  // segments give floor(317 / 3) = 105, with buttons at 0, 106 and 212.
  const double width = std::floor((frame.width() - n) / n);
  m_backgrounds.resize(n);
  for (int i = 0; i < n; ++i) {
    auto button = std::make_shared<orvella::Button>(
        orvella::ButtonType::Custom, orvella::Rect(i * (width + 1), 0, width, frame.height()));
    button->setTag(i);
    button->setCornerRadius(8.0);
    button->setTitleShrinksToFit(true);
    button->setBackgroundColor(Color::fromRGB255(204, 204, 204, 0.8));
    button->addAction(orvella::ControlEvent::TouchUpInside, [this](orvella::Control& control) {
      onClick(static_cast<orvella::Button&>(control));
    });
    addSubview(button);
    btnArr.push_back(std::move(button));
  }
}

orvella::Button* MySegmentControl::button(int index) const {
  return index >= 0 && index < static_cast<int>(btnArr.size()) ? btnArr[index].get() : nullptr;
}

void MySegmentControl::setSegmentTitle(const std::string& title, int index) {
  if (orvella::Button* b = button(index)) b->setTitle(title);
}

void MySegmentControl::setSegmentTitleFont(const orvella::Font& font, int index) {
  if (orvella::Button* b = button(index)) b->setTitleFont(font);
}

void MySegmentControl::setSegmentTitleColor(const Color& color, ControlState state, int index) {
  if (orvella::Button* b = button(index)) b->setTitleColor(color, state);
}

void MySegmentControl::setSegmentBackgroundImageWithColor(const Color& color, ControlState state,
                                                          int index) {
  if (!button(index)) return;
  m_backgrounds[index][state] = color;
  paint(index);
}

void MySegmentControl::setSegmentSelected(bool selected, int index) {
  if (orvella::Button* b = button(index)) {
    b->setSelected(selected);
    paint(index);
  }
}

void MySegmentControl::paint(int index) {
  const auto& colours = m_backgrounds[index];
  auto it =
      colours.find(btnArr[index]->isSelected() ? ControlState::Selected : ControlState::Normal);
  // With no colour stored for the current state, the button keeps the background it has.
  if (it != colours.end()) btnArr[index]->setBackgroundColor(it->second);
}

void MySegmentControl::onClick(orvella::Button& button) {
  if (m_delegate) m_delegate->segmentSelectedIndex(button.tag());
}
