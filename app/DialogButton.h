#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"

// The states in which a dialog button shows "dialogbtnselect.png" behind it.
enum DialogButtonStates : unsigned {
  kWhenPressed = 1,
  kWhenSelected = 2,
  kWhenPressedOrSelected = 3
};

// The look the toolbars and dialogs share: a custom button with that picture in the given states
// that reports a tap on touch-up inside.
std::shared_ptr<orvella::Button> makeDialogButton(const orvella::Rect& frame, int tag,
                                                  const orvella::Color& background, unsigned states,
                                                  std::function<void(orvella::Button&)> onClick);

// Gives button that look without touching its frame or actions.
void applyDialogButtonLook(orvella::Button& button, const orvella::Color& background,
                           unsigned states);

// A dialog button's background, its title dark on a light one and white otherwise.
void setDialogButtonBackground(orvella::Button& button, const orvella::Color& background);

// The button at index, or nullptr when index is outside the list (callers pass tags straight in).
orvella::Button* buttonAt(const std::vector<std::shared_ptr<orvella::Button>>& buttons, int index);

// Grey level and alpha, as the widgets state their backgrounds.
inline orvella::Color greyColor(double level, double alpha) { return {level, level, level, alpha}; }
