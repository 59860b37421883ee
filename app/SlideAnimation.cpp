/*
 * Animates a view's frame by a signed offset.
 */
#include "app/SlideAnimation.h"

using namespace orvella;

namespace {
constexpr double kSlideDuration = 0.4;
}

void slideView(View& view, SlideAxis axis, double offset, bool shown) {
  // Offset 100 takes a shown view from 50 to -50, a hidden one back.
  double delta = shown ? -offset : offset;
  Rect target =
      axis == SlideAxis::X ? view.frame().offsetBy(delta, 0) : view.frame().offsetBy(0, delta);
  View::animate(kSlideDuration, [&view, target] { view.setFrame(target); });
}
