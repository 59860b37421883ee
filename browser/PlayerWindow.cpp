/*
 * Finds the application delegate as a player window; callers must expect null.
 */
#include "browser/PlayerWindow.h"

#include "platform/ui/Application.h"

PlayerWindow* PlayerWindow::shared() {
  return dynamic_cast<PlayerWindow*>(orvella::Application::shared().delegate());
}
