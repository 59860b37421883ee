#include "app/ModalStackBottom.h"

#include "ui-common/Hop.h"

std::shared_ptr<orvella::NavigationController> ModalStackBottom::stackFor(
    std::shared_ptr<orvella::ViewController> top) {
  auto stack =
      std::make_shared<orvella::NavigationController>(std::make_shared<ModalStackBottom>());
  stack->setNavigationBarHidden(true);
  stack->pushViewController(std::move(top), false);
  return stack;
}

void ModalStackBottom::viewDidAppear(bool /*animated*/) {
  // Not from within the pop that showed it: the popping screen is still on its way out.
  Hop::post(*this, [](ModalStackBottom& self) {
    orvella::NavigationController* stack = self.navigationController();
    if (stack && stack->topViewController() == &self && stack->presentingViewController())
      stack->dismissViewController(true);
  });
}
