/*
 * Takes a screen from loading its view through appearing, presenting and being dismissed. The view
 * is built on the first call to view() or viewPtr(), and beginAppearance makes that call before
 * announcing the screen. Presented controllers form a chain: m_presented owns the next one,
 * m_presenting points back without owning. Presenting and dismissing follow one order: begin for
 * the leaving controller, begin for the arriving one, change the window's views, then end for
 * both.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace orvella {

ViewController::ViewController(std::string layoutName) : m_layoutName(std::move(layoutName)) {}

ViewController::~ViewController() {
  // Others may share the view or the presented controller and outlive this object, so their plain
  // back pointers are cleared before they dangle.
  if (m_view && m_view->m_controller == this) m_view->m_controller = nullptr;
  if (m_presented) m_presented->m_presenting = nullptr;
}

View* ViewController::view() { return viewPtr().get(); }

std::shared_ptr<View> ViewController::viewPtr() {
  if (!m_view) {
    loadView();
    if (!m_view) setView(std::make_shared<View>(Application::shared().screenBounds()));
    // The view is already stored here, so viewDidLoad can call view() without starting a second
    // load.
    viewDidLoad();
  }
  return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (m_view && m_view->m_controller == this) m_view->m_controller = nullptr;
  m_view = std::move(view);
  if (m_view) m_view->m_controller = this;
}

void ViewController::loadView() {
  if (m_layoutName.empty()) return;
  LayoutResult result = loadLayout(m_layoutName, this);
  // An error is logged, yet a root that came with it is still installed; without a root, viewPtr
  // falls back to a plain view.
  if (!result.ok()) log("%s", result.error.c_str());
  if (result.root) setView(result.root);
}

NavigationController* ViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller asking for its own gets an
  // enclosing one or nullptr.
  for (ViewController* p = m_parent; p; p = p->m_parent)
    if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (ViewController* p = m_parent; p; p = p->m_parent)
    if (auto* tabs = dynamic_cast<TabBarController*>(p)) return tabs;
  return nullptr;
}

Responder* ViewController::nextResponder() const {
  if (m_view && m_view->superview()) return m_view->superview();
  return m_parent;
}

void ViewController::beginAppearance(bool appearing, bool animated) {
  Appearance target = appearing ? Appearance::Appearing : Appearance::Disappearing;
  // A repeated begin is dropped here, so a visible controller gets no second viewWillAppear and
  // its children are not told again.
  if (appearing ? isVisible() : !isVisible()) return;
  m_appearance = target;
  if (appearing) {
    view();
    viewWillAppear(animated);
  } else {
    viewWillDisappear(animated);
  }
  for (ViewController* child : visibleChildren()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool appearing, bool animated) {
  Appearance from = appearing ? Appearance::Appearing : Appearance::Disappearing;
  // Only the end matching the last begin counts: if disappearing starts while appearing is
  // unfinished, the late endAppearance(true) finds Disappearing and does nothing.
  if (m_appearance != from) return;
  m_appearance = appearing ? Appearance::Appeared : Appearance::Disappeared;
  if (appearing)
    viewDidAppear(animated);
  else
    viewDidDisappear(animated);
  for (ViewController* child : visibleChildren()) child->endAppearance(appearing, animated);
}

ViewController* ViewController::topPresented() {
  ViewController* top = this;
  while (top->m_presented) top = top->m_presented.get();
  return top;
}

void ViewController::collectAll(std::vector<ViewController*>& out) {
  out.push_back(this);
  for (ViewController* child : allChildren()) child->collectAll(out);
  if (m_presented) m_presented->collectAll(out);
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated, std::function<void()> completion) {
  if (!controller || controller->m_presenting) return;
  // Presentation happens over the whole screen: from the outermost container, atop what it shows.
  ViewController* root = this;
  while (root->m_parent) root = root->m_parent;
  // The link is stored on this presenter, which may be neither this controller nor its outermost
  // container when something is already presented.
  ViewController* presenter = root->topPresented();
  Window* window = presenter->isViewLoaded() && presenter->m_view->window()
                       ? presenter->m_view->window()
                       : Application::shared().window();
  presenter->m_presented = controller;
  controller->m_presenting = presenter;
  // Under a presenter that is not visible, the new controller is linked and its view added without
  // appearance calls.
  bool shown = presenter->isVisible();
  if (shown) {
    presenter->beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
  }
  View* view = controller->view();
  view->setFrame(Application::shared().screenBounds());
  if (window) window->addSubview(controller->viewPtr());
  if (shown) {
    presenter->endAppearance(false, animated);
    controller->endAppearance(true, animated);
  }
  if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  ViewController* presenter = m_presented ? this : m_presenting;
  if (!presenter || !presenter->m_presented) return;
  std::shared_ptr<ViewController> gone = presenter->m_presented;
  // Whatever the dismissed one presented in turn leaves with it.
  ViewController* shownTop = gone->topPresented();
  bool shown = shownTop->isVisible();
  if (shown) {
    shownTop->beginAppearance(false, animated);
    presenter->beginAppearance(true, animated);
  }
  // The local gone keeps the whole chain alive until the did calls below, even after the presenter
  // lets go of it.
  for (ViewController* c = gone.get(); c; c = c->m_presented.get())
    if (c->isViewLoaded()) c->m_view->removeFromSuperview();
  presenter->m_presented.reset();
  gone->m_presenting = nullptr;
  if (shown) {
    shownTop->endAppearance(false, animated);
    presenter->endAppearance(true, animated);
  }
  if (completion) completion();
}

void ViewController::placeChildView(ViewController& child, const Rect& frame) {
  child.view()->setFrame(frame);
  child.view()->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
}

}  // namespace orvella
