/*
 * Builds a toast, puts it in the application's window and takes it through its timed life on the
 * main loop. Both entry points create a transparent box with one child and pass it to present,
 * which adds it to the window before calling show. From there callbacks carry it on: fade in, a
 * one-shot timer, hide, then hideThread, whose completion removes the view.
 */
#include "ui-common/mytoast.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

using namespace orvella;

namespace {
constexpr double kFadeIn = 0.2;
constexpr double kStay = 1.0;
constexpr double kFadeOut = 0.8;
constexpr double kMinimumHeight = 38;
constexpr double kTextLift = 50;

// The box around content of the given size, near the bottom of the screen; lift raises it.
Rect boxFor(Size content, double lift) {
  Rect screen = Application::shared().screenBounds();
  // On a 320 x 480 screen a 17-point line gives 37, raised to 38. With a lift of 50 the top is 480
  // - 38 - 15 - 50 = 377, and the width is 300.
  double height = std::max(content.height + 20, kMinimumHeight);
  return {10, std::floor(screen.height() - height - 15) - lift, screen.width() - 20, height};
}

// Rounds down to whole points: 17-point content in a 38-point box starts at 10, not 10.5.
Rect centred(Size content, Size box) {
  return {std::floor((box.width - content.width) * 0.5),
          std::floor((box.height - content.height) * 0.5), content.width, content.height};
}
}  // namespace

void mytoast::showWithText(const std::string& text) { present(createWithText(text)); }

void mytoast::showWithImage(const ImagePtr& image) { present(createWithImage(image)); }

std::string mytoast::text() const {
  for (const auto& view : subviews())
    if (auto* label = dynamic_cast<Label*>(view.get())) return label->text();
  return {};
}

std::shared_ptr<mytoast> mytoast::createWithText(const std::string& text) {
  auto label = std::make_shared<Label>();
  label->setBackgroundColor(Color::clear());
  label->setAlignment(TextAlignment::Center);
  label->setFont(Font::system(14));
  label->setTextColor(Color::white());
  label->setNumberOfLines(0);
  label->setLineBreak(LineBreak::WordWrap);
  Rect screen = Application::shared().screenBounds();
  // The 40 points are the box's 10-point margin and 10 points of padding on each side. The font
  // must be set before this, as the measurement reads it from the label.
  Size size = measureText(text, label->font(), screen.width() - 40);
  size.height = std::min(size.height, 9999.0);

  std::shared_ptr<mytoast> toast(new mytoast(boxFor(size, kTextLift)));
  toast->setBackgroundColor({0, 0, 0, 0.8});
  toast->setCornerRadius(10);
  toast->setClipsToBounds(true);
  label->setText(text);
  label->setFrame(centred(size, toast->frame().size));
  toast->addSubview(label);
  toast->setAlpha(0);
  return toast;
}

std::shared_ptr<mytoast> mytoast::createWithImage(const ImagePtr& image) {
  auto picture = std::make_shared<ImageView>();
  // Without an image the size is zero and the box takes its minimum height.
  Size size = image ? Size{double(image->width()), double(image->height())} : Size{};
  picture->setImage(image);

  std::shared_ptr<mytoast> toast(new mytoast(boxFor(size, 0)));
  toast->setBackgroundColor({0, 0, 0, 0.8});
  toast->setCornerRadius(5);
  toast->setClipsToBounds(true);
  picture->setFrame(centred(size, toast->frame().size));
  toast->addSubview(picture);
  toast->setAlpha(0);
  return toast;
}

void mytoast::present(std::shared_ptr<mytoast> toast) {
  Window* window = Application::shared().window();
  window->addSubview(toast);
  toast->show();
}

// Each step holds the toast alive until the next; the window holds it while it shows.
void mytoast::show() {
  auto self = std::static_pointer_cast<mytoast>(shared_from_this());
  animate(
      kFadeIn, [self] { self->setAlpha(1.0); },
      [self](bool) {
        MainLoop::main().scheduleTimer(kStay, false, [self](Timer&) { self->hide(); });
      });
}

void mytoast::hide() {
  auto self = std::static_pointer_cast<mytoast>(shared_from_this());
  // Posting starts the fade in a later turn of the main loop, not inside the timer's callback.
  MainLoop::main().post([self] { self->hideThread(); });
}

void mytoast::hideThread() {
  auto self = std::static_pointer_cast<mytoast>(shared_from_this());
  // The completion ignores its flag, so an interrupted fade still removes the toast and ends the
  // window's hold on it.
  animate(
      kFadeOut, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}
