/*
 * Keeps a stack of child controllers and shows the view of the last one, below a bar 44 high
 * unless that is hidden. Pushes and pops change the stack first and then call show, which swaps
 * the views and sends the appearance calls. A controller is adopted before it joins the stack and
 * released after it has left the screen.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Application.h"

namespace orvella {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  m_bar =
      std::make_shared<NavigationBar>(Rect{0, 0, Application::shared().screenBounds().width(), 44});
  if (root) {
    adoptChild(root.get());
    m_stack.push_back(std::move(root));
  }
}

// Screens are shared and may outlive the stack, so each is released from it here.
NavigationController::~NavigationController() {
  for (auto& c : m_stack) releaseChild(c.get());
}

// The stack's own view is set first, because the content frame is taken from it and the bar and
// the top screen are added to it.
void NavigationController::loadView() {
  setView(std::make_shared<View>(Application::shared().screenBounds()));
  view()->addSubview(m_bar);
  m_bar->setHidden(m_barHidden);
  if (ViewController* top = topViewController()) {
    placeChildView(*top, contentFrame());
    view()->addSubview(top->viewPtr());
  }
}

// A view of 320 by 480 leaves 0,44,320,436 below a shown bar. Until the view is loaded the
// screen's bounds stand in for it.
Rect NavigationController::contentFrame() const {
  Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds()
                          : Application::shared().screenBounds();
  return m_barHidden ? b : Rect{0, 44, b.width(), b.height() - 44};
}

// This also works before the view is loaded: the flag is kept and loadView applies it.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  m_barHidden = hidden;
  m_bar->setHidden(hidden);
  if (ViewController* top = topViewController(); top && top->isViewLoaded())
    placeChildView(*top, contentFrame());
}

std::vector<ViewController*> NavigationController::visibleChildren() const {
  if (ViewController* top = topViewController()) return {top};
  return {};
}

std::vector<ViewController*> NavigationController::allChildren() const {
  std::vector<ViewController*> all;
  for (auto& c : m_stack) all.push_back(c.get());
  return all;
}

void NavigationController::show(ViewController* leaving, ViewController* arriving, bool animated) {
  // Read once, so that each begin call gets its matching end call even if a callback changes the
  // visibility.
  bool shown = isVisible();
  if (shown && leaving) leaving->beginAppearance(false, animated);
  if (shown && arriving) arriving->beginAppearance(true, animated);
  if (isViewLoaded()) {
    if (leaving && leaving->isViewLoaded()) leaving->view()->removeFromSuperview();
    if (arriving) {
      placeChildView(*arriving, contentFrame());
      view()->addSubview(arriving->viewPtr());
    }
  }
  if (shown && leaving) leaving->endAppearance(false, animated);
  if (shown && arriving) arriving->endAppearance(true, animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller,
                                              bool animated) {
  // A controller that already has a parent is ignored, so it cannot be on two stacks or twice on
  // this one.
  if (!controller || controller->parent()) return;
  ViewController* leaving = topViewController();
  adoptChild(controller.get());
  m_stack.push_back(controller);
  show(leaving, controller.get(), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  if (m_stack.size() < 2) return nullptr;
  // This reference keeps the screen alive through show and the release, after the stack has
  // dropped its own.
  std::shared_ptr<ViewController> leaving = m_stack.back();
  m_stack.pop_back();
  show(leaving.get(), topViewController(), animated);
  releaseChild(leaving.get());
  return leaving;
}

void NavigationController::popToViewController(ViewController* controller, bool animated) {
  auto it =
      std::find_if(m_stack.begin(), m_stack.end(), [&](auto& c) { return c.get() == controller; });
  // Nothing happens when the controller is not on the stack or is already on top.
  if (it == m_stack.end() || it + 1 == m_stack.end()) return;
  std::shared_ptr<ViewController> leaving = m_stack.back();
  // Popping A, B, C, D to B puts C and D here, which keeps them alive past the erase. Only D and B
  // get appearance calls from show; C is just taken out of the view tree and released.
  std::vector<std::shared_ptr<ViewController>> gone(it + 1, m_stack.end());
  m_stack.erase(it + 1, m_stack.end());
  show(leaving.get(), controller, animated);
  for (auto& c : gone) {
    if (c->isViewLoaded()) c->view()->removeFromSuperview();
    releaseChild(c.get());
  }
}

void NavigationController::popToRootViewController(bool animated) {
  if (!m_stack.empty()) popToViewController(m_stack.front().get(), animated);
}

}  // namespace orvella
