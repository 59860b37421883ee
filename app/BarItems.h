#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace orvella {

// The pieces every screen's own bar is made of: a white, centred 80 x 20 title in the 18-point
// system font, and custom buttons with a normal and a pressed background and a 12-point title.
std::shared_ptr<Label> makeBarTitle(const std::string& text);
std::shared_ptr<Button> makeBarButton(Size size, const std::string& normalImage,
                                      const std::string& pressedImage, const std::string& title,
                                      std::function<void()> action);
// The 60 x 30 back button with the localised "Back".
std::shared_ptr<Button> makeBarBackButton(std::function<void()> action);

// On systems that draw the status bar over the content: moves views down by 20 points and paints
// root black.
void moveBelowStatusBar(View& root, std::initializer_list<View*> views);

}  // namespace orvella
