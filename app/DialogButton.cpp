/*
 * Builds and styles dialog buttons, choosing the title colour from how light the background is.
 * makeDialogButton goes through applyDialogButtonLook, which hands light backgrounds to
 * setDialogButtonBackground; that one also works alone when only the background changes.
 */
#include "app/DialogButton.h"

using namespace orvella;

namespace {
constexpr const char* kPressedImage = "dialogbtnselect.png";

// Grey 0.7 sums to 2.1 and is light, grey 0.5 sums to 1.5 and is not; a colour under half opacity
// never is.
bool isLight(const Color& c) { return c.alpha >= 0.5 && c.red + c.green + c.blue > 1.8; }
}  // namespace

void applyDialogButtonLook(Button& button, const Color& background, unsigned states) {
  if (states & kWhenPressed) button.setBackgroundImage(kPressedImage, ControlState::Highlighted);
  if (states & kWhenSelected) button.setBackgroundImage(kPressedImage, ControlState::Selected);
  // A dark background leaves the title colours as they are.
  if (isLight(background))
    setDialogButtonBackground(button, background);
  else
    button.setBackgroundColor(background);
}

void setDialogButtonBackground(Button& button, const Color& background) {
  button.setBackgroundColor(background);
  // White titles vanish on the dialogs' light grey: dark there, white on the pressed picture.
  button.setTitleColor(isLight(background) ? greyColor(0.15, 1) : Color::white());
  button.setTitleColor(Color::white(), ControlState::Highlighted);
  button.setTitleColor(Color::white(), ControlState::Selected);
}

std::shared_ptr<Button> makeDialogButton(const Rect& frame, int tag, const Color& background,
                                         unsigned states, std::function<void(Button&)> onClick) {
  auto button = std::make_shared<Button>(ButtonType::Custom, frame);
  button->setTag(tag);
  applyDialogButtonLook(*button, background, states);
  button->addAction(ControlEvent::TouchUpInside, [onClick = std::move(onClick)](Control& control) {
    onClick(static_cast<Button&>(control));
  });
  return button;
}

Button* buttonAt(const std::vector<std::shared_ptr<Button>>& buttons, int index) {
  // Negative values are caught before the cast, which would turn them into huge indexes.
  if (index < 0 || static_cast<size_t>(index) >= buttons.size()) return nullptr;
  return buttons[static_cast<size_t>(index)].get();
}
