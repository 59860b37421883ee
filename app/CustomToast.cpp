/*
 * Places a label near the bottom of the given view and runs it through three chained steps: show
 * waits, hide passes on through the main loop, and hideThread fades the label out and removes it.
 * The lambdas hold the label's shared pointer, so the caller need not keep it.
 */
#include "app/CustomToast.h"

#include <cmath>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Application.h"

using namespace orvella;

namespace {
constexpr double kFadeIn = 0.2;
constexpr double kStay = 1.0;
constexpr double kFadeOut = 0.8;
}  // namespace

void CustomToast::showWithText(const std::string& text, View* superView, bool bLandScap) {
  if (!superView) return;
  Rect screen = Application::shared().screenBounds();
  Size extent = bLandScap ? Size{screen.height(), screen.width()} : screen.size;

  auto label = std::make_shared<Label>();
  label->setNumberOfLines(0);
  label->setLineBreak(LineBreak::WordWrap);
  label->setFont(Font::system(15));
  // Measured with the label's own font, so the font has to be set first.
  Size size = measureText(text, label->font());
  double width = size.width + 10;
  // On a portrait screen 480 high, text 18 high gets y = 422, then 412, and ends at 430.
  double y = std::floor(extent.height - size.height - 40);
  if (!bLandScap) y -= 10;
  label->setFrame(Rect(std::floor((extent.width - width) * 0.5), y, width, size.height));
  label->setText(text);
  label->setAlignment(TextAlignment::Center);
  label->setTextColor(Color::white());
  label->setBackgroundColor(Color::black());
  label->setCornerRadius(5);
  label->setClipsToBounds(true);
  label->setAlpha(1.0);
  superView->addSubview(label);
  show(label);
}

void CustomToast::show(const std::shared_ptr<Label>& label) {
  // The label is already opaque, so this adds 0.2 s of waiting rather than a visible fade.
  View::animate(
      kFadeIn, [label] { label->setAlpha(1.0); },
      [label](bool) { MainLoop::main().after(kStay, label.get(), [label] { hide(label); }); });
}

void CustomToast::hide(const std::shared_ptr<Label>& label) {
  MainLoop::main().post([label] { hideThread(label); });
}

void CustomToast::hideThread(const std::shared_ptr<Label>& label) {
  View::animate(
      kFadeOut, [label] { label->setAlpha(0); }, [label](bool) { label->removeFromSuperview(); });
}
