#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace orvella {

// A stack of screens, the top one shown. Push and pop send will/did-disappear to the screen that
// leaves and will/did-appear to the one that arrives (while the stack itself is shown).
class NavigationController : public ViewController {
 public:
  explicit NavigationController(std::shared_ptr<ViewController> root);
  ~NavigationController() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
  ViewController* topViewController() const {
    return m_stack.empty() ? nullptr : m_stack.back().get();
  }
  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  std::shared_ptr<ViewController> popViewController(bool animated);
  void popToRootViewController(bool animated);
  void popToViewController(ViewController* controller, bool animated);

  bool isNavigationBarHidden() const { return m_barHidden; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  NavigationBar* navigationBar() const { return m_bar.get(); }

  void loadView() override;

 protected:
  std::vector<ViewController*> visibleChildren() const override;
  std::vector<ViewController*> allChildren() const override;

 private:
  void show(ViewController* leaving, ViewController* arriving, bool animated);
  Rect contentFrame() const;
  std::vector<std::shared_ptr<ViewController>> m_stack;
  std::shared_ptr<NavigationBar> m_bar;
  bool m_barHidden = false;
};

}  // namespace orvella
