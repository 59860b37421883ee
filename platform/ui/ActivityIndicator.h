/*
 * Declares a spinner view that holds a style and two flags, with starting and stopping changing
 * the animation flag and the view's visibility together.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace orvella {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
 public:
  explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ActivityIndicatorStyle style() const { return m_style; }
  void setStyle(ActivityIndicatorStyle style) { m_style = style; }
  bool isAnimating() const { return m_animating; }
  void startAnimating();
  void stopAnimating();
  bool hidesWhenStopped() const { return m_hidesWhenStopped; }
  // Consulted when stopAnimating runs, so changing it on a stopped indicator leaves the present
  // visibility alone.
  void setHidesWhenStopped(bool hides) { m_hidesWhenStopped = hides; }
  const AttributeTable& layoutAttributes() const override;

 private:
  ActivityIndicatorStyle m_style;
  bool m_animating = false;
  bool m_hidesWhenStopped = true;
};

}  // namespace orvella
