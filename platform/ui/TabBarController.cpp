/*
 * Holds several child controllers and shows the selected one's view above a bar of fixed height. A
 * touch on the bar goes through tapTab, which asks the delegate, to setSelectedIndex, which swaps
 * the views and pairs the appearance calls. A selection made before the view is loaded is only
 * recorded, and loadView then places that child.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Application.h"

namespace orvella {

void TabBar::touchesEnded(const TouchSet& touches) {
  const View* holder = superview();
  // The bar keeps no pointer to its controller; it finds it through the view that holds it, and
  // ignores touches when there is none.
  auto* tabs = holder ? dynamic_cast<TabBarController*>(holder->viewController()) : nullptr;
  if (!tabs || touches.empty() || tabs->viewControllers().empty()) return;
  const Point at = convertFromWindow(touches.front().location);
  if (!bounds().contains(at)) return;
  // Four tabs on a bar 320 wide give slots of 80, so x = 170 chooses tab 2.
  const double slot = bounds().width() / tabs->viewControllers().size();
  tabs->tapTab(static_cast<int>(at.x / slot));
}

TabBarController::TabBarController() {
  Rect screen = Application::shared().screenBounds();
  m_bar =
      std::make_shared<TabBar>(Rect{0, screen.height() - kBarHeight, screen.width(), kBarHeight});
  m_bar->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
}

TabBarController::~TabBarController() {
  // The children are shared and may outlive this controller, so each is released from it first.
  for (auto& c : m_children) releaseChild(c.get());
}

void TabBarController::loadView() {
  setView(std::make_shared<View>(Application::shared().screenBounds()));
  view()->addSubview(m_bar);
  if (ViewController* selected = selectedViewController()) {
    placeChildView(*selected, contentFrame());
    // Index 0 puts the child's view behind the bar.
    view()->insertSubview(selected->viewPtr(), 0);
  }
}

Rect TabBarController::contentFrame() const {
  Rect b = isViewLoaded() ? const_cast<TabBarController*>(this)->view()->bounds()
                          : Application::shared().screenBounds();
  return {0, 0, b.width(), b.height() - kBarHeight};
}

void TabBarController::setViewControllers(
    std::vector<std::shared_ptr<ViewController>> controllers) {
  for (auto& c : m_children) releaseChild(c.get());
  m_children = std::move(controllers);
  for (auto& c : m_children) adoptChild(c.get());
  // Cleared so that setSelectedIndex(0) is not taken for the tab already selected.
  m_selected = -1;
  if (!m_children.empty()) setSelectedIndex(0);
}

ViewController* TabBarController::selectedViewController() const {
  return m_selected >= 0 && m_selected < static_cast<int>(m_children.size())
             ? m_children[m_selected].get()
             : nullptr;
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(m_children.size()) || index == m_selected) return;
  ViewController* leaving = selectedViewController();
  ViewController* arriving = m_children[index].get();
  bool shown = isVisible();
  // The appearance calls bracket the swap: both begin before the views change and both end after
  // it. They are sent only while this controller is itself visible.
  if (shown && leaving) leaving->beginAppearance(false, false);
  if (shown) arriving->beginAppearance(true, false);
  m_selected = index;
  if (isViewLoaded()) {
    if (leaving && leaving->isViewLoaded()) leaving->view()->removeFromSuperview();
    placeChildView(*arriving, contentFrame());
    view()->insertSubview(arriving->viewPtr(), 0);
  }
  if (shown && leaving) leaving->endAppearance(false, false);
  if (shown) arriving->endAppearance(true, false);
}

void TabBarController::tapTab(int index) {
  if (index < 0 || index >= static_cast<int>(m_children.size())) return;
  if (m_delegate && !m_delegate->shouldSelect(*this, *m_children[index])) return;
  setSelectedIndex(index);
  // The delegate hears of a tap on the tab already selected too, although setSelectedIndex then
  // does nothing.
  if (m_delegate) m_delegate->didSelect(*this, *m_children[index]);
}

std::vector<ViewController*> TabBarController::visibleChildren() const {
  if (ViewController* s = selectedViewController()) return {s};
  return {};
}

std::vector<ViewController*> TabBarController::allChildren() const {
  std::vector<ViewController*> all;
  for (auto& c : m_children) all.push_back(c.get());
  return all;
}

}  // namespace orvella
