/*
 * Shows a text as a rounded black label in the middle of its frame, then takes itself off its
 * superview after kSeconds. showWithText measures the text, builds the label and schedules the
 * removal, which the destructor cancels.
 */
#include "browser/DunmoToast.h"

#include <algorithm>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Font.h"
#include "ui-common/Hop.h"

using orvella::Rect;

DunmoToast::DunmoToast(const Rect& frame) : View(frame), mainScreen(frame) {
  setBackgroundColor(orvella::Color::clear());
}

// The toast may be destroyed before its time is up, and the delayed removal must not run on it
// then.
DunmoToast::~DunmoToast() { orvella::MainLoop::main().cancelAfter(this); }

void DunmoToast::showWithText(const std::string& text) {
  const orvella::Font font = orvella::Font::system(12);
  orvella::Size size = orvella::measureText(text, font, mainScreen.width());
  // Measured against the frame's width, a long text grows in height instead; beyond 100 points it
  // is cut.
  size.height = std::min(size.height, 100.0);
  label = std::make_shared<orvella::Label>(Rect((mainScreen.width() - size.width) / 2,
                                                (mainScreen.height() - size.height) / 2,
                                                size.width + 5, size.height));
  label->setNumberOfLines(0);
  label->setLineBreak(orvella::LineBreak::WordWrap);
  label->setFont(font);
  label->setText(text);
  label->setBackgroundColor(orvella::Color::black());
  label->setCornerRadius(4);
  label->setTextColor(orvella::Color::white());
  label->setAlignment(orvella::TextAlignment::Center);
  addSubview(label);
  Hop::after(kSeconds, *this, [](DunmoToast& self) { self.removeFromSuperview(); });
}
