/*
 * Implements a spinner view whose visibility follows its animation state: it is created hidden,
 * shown by startAnimating and, by default, hidden again by stopAnimating. The layout's animating
 * flag goes through the same two methods, so a layout and a direct call have the same effect on
 * m_animating and on visibility.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : m_style(style) {
  // A WhiteLarge spinner is 37 points square, the other two styles 24.
  setFrame({0, 0, style == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 24.0,
            style == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 24.0});
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicator::startAnimating() {
  m_animating = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  m_animating = false;
  if (m_hidesWhenStopped) setHidden(true);
}

const AttributeTable& ActivityIndicator::layoutAttributes() const {
  // Built on the first call and shared by all instances, so the setters receive the indicator as
  // an argument instead of capturing this.
  static const AttributeTable table = extendAttributes(
      View::layoutAttributes(),
      {
          {"style",
           choiceAttribute<ActivityIndicator, ActivityIndicatorStyle>(
               {{"large", ActivityIndicatorStyle::WhiteLarge},
                {"white", ActivityIndicatorStyle::White},
                {"gray", ActivityIndicatorStyle::Gray}},
               "style takes large, white or gray",
               [](ActivityIndicator& a, ActivityIndicatorStyle style) { a.m_style = style; })},
          {"animating", flagAttribute<ActivityIndicator>("animating needs 0 or 1",
                                                         [](ActivityIndicator& a, bool on) {
                                                           if (on)
                                                             a.startAnimating();
                                                           else
                                                             a.stopAnimating();
                                                         })},
      });
  return table;
}

}  // namespace orvella
