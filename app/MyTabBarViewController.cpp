#include "app/MyTabBarViewController.h"

#include "platform/ui/NavigationController.h"

void MyTabBarViewController::viewDidAppear(bool animated) {
  TabBarController::viewDidAppear(animated);
  if (orvella::NavigationController* navigation = navigationController())
    navigation->setNavigationBarHidden(true);
}
