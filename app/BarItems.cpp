/*
 * Builds the titles and buttons of a screen's bar and shifts views below the status bar. The back
 * button is an ordinary bar button with fixed size, images and text.
 */
#include "app/BarItems.h"

#include "platform/foundation/StringTable.h"

namespace orvella {

std::shared_ptr<Label> makeBarTitle(const std::string& text) {
  auto title = std::make_shared<Label>(Rect(0, 0, 80, 20));
  title->setText(text);
  title->setTextColor(Color::white());
  title->setAlignment(TextAlignment::Center);
  title->setFont(Font::system(18));
  title->setAdjustsFontSizeToFitWidth(true);  // longer translations still fit the 80 points
  return title;
}

std::shared_ptr<Button> makeBarButton(Size size, const std::string& normalImage,
                                      const std::string& pressedImage, const std::string& title,
                                      std::function<void()> action) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect({0, 0}, size));
  button->setBackgroundImage(normalImage);
  button->setBackgroundImage(pressedImage, ControlState::Highlighted);
  // An empty title leaves the button with its background image alone.
  if (!title.empty()) {
    button->setTitle(title);
    button->setTitleFont(Font::system(12));
  }
  // The button keeps its own copy of the action and calls it unchecked, so an empty function would
  // throw on the first tap.
  button->addAction(ControlEvent::TouchUpInside,
                    [action = std::move(action)](Control&) { action(); });
  return button;
}

std::shared_ptr<Button> makeBarBackButton(std::function<void()> action) {
  return makeBarButton({60, 30}, "btn_back_normal.png", "btn_back_pressed.png", localized("Back"),
                       std::move(action));
}

void moveBelowStatusBar(View& root, std::initializer_list<View*> views) {
  for (View* moved : views) {
    Rect frame = moved->frame();
    // Each call adds another 20 points, so a second call would take a view from y 20 to 40.
    frame.origin.y += 20;
    moved->setFrame(frame);
  }
  root.setBackgroundColor(Color::black());
}

}  // namespace orvella
