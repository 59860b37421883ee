#include "app/ModalStackBottom.h"

#include "platform/foundation/MainLoop.h"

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
  std::weak_ptr<orvella::ViewController> weak = weak_from_this();
  orvella::MainLoop::main().post([weak] {
    auto self = weak.lock();
    orvella::NavigationController* stack = self ? self->navigationController() : nullptr;
    if (stack && stack->topViewController() == self.get() && stack->presentingViewController())
      stack->dismissViewController(true);
  });
}
