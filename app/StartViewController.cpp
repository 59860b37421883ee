/*
 * Stretches the splash picture over the screen and places the version label, which stays hidden.
 */
#include "app/StartViewController.h"

#include "platform/ui/Application.h"

void StartViewController::viewDidLoad() {
  const orvella::Rect screen = orvella::Application::shared().screenBounds();
  versionLabel->setText("Ver 1.1");
  imgView->setFrame({0, 0, screen.width(), screen.height()});
  const orvella::Rect label = versionLabel->frame();
  // On 320 x 480, a 100 x 20 label lands at 110, 410.
  versionLabel->setFrame({(screen.width() - label.width()) * 0.5,
                          screen.height() - label.height() - 50, label.width(), label.height()});
  versionLabel->setHidden(true);
}
