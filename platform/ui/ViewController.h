#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/LayoutOwner.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace orvella {

class NavigationController;
class NavigationItem;
class TabBarController;

struct TabBarItem {
  std::string title;
  std::string imageName;
};

enum OrientationMask : unsigned {
  kPortrait = 1,
  kPortraitUpsideDown = 2,
  kLandscapeLeft = 4,
  kLandscapeRight = 8,
  kLandscape = kLandscapeLeft | kLandscapeRight,
  kAllButUpsideDown = kPortrait | kLandscape,
  kAllOrientations = kPortrait | kPortraitUpsideDown | kLandscape,
};

// One screen. Its view comes from the layout of the name it was made with (outlets and actions
// bound through outlets()/actions()), or is a plain view of the screen's size. The appearance calls
// arrive in will/did pairs whenever it is pushed, popped, presented, dismissed, chosen as a tab or
// switched onto the window, and pass down to the children that are shown with it.
class ViewController : public Responder,
                       public LayoutOwner,
                       public std::enable_shared_from_this<ViewController> {
 public:
  explicit ViewController(std::string layoutName = "");
  ~ViewController() override;

  View* view();
  std::shared_ptr<View> viewPtr();
  bool isViewLoaded() const { return m_view != nullptr; }
  const std::string& layoutName() const { return m_layoutName; }

  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewDidUnload() {}
  virtual void didReceiveMemoryWarning() {}
  virtual unsigned supportedOrientations() const { return kPortrait; }

  const std::string& title() const { return m_title; }
  void setTitle(const std::string& title) { m_title = title; }
  TabBarItem& tabBarItem() { return m_tabBarItem; }

  ViewController* parent() const { return m_parent; }
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;

  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller presented, or this controller when it was presented.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  ViewController* presentedViewController() const { return m_presented.get(); }
  ViewController* presentingViewController() const { return m_presenting; }

  // Between the will and the did call of appearing and after; false once disappearing starts.
  bool isVisible() const {
    return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
  }

  // Appearance driving, for containers and the window.
  void beginAppearance(bool appearing, bool animated);
  void endAppearance(bool appearing, bool animated);
  // The controller shown on top of this one's tree: the end of its chain of presented ones.
  ViewController* topPresented();
  // This controller and every one it holds (children and presented), for memory warnings.
  void collectAll(std::vector<ViewController*>& out);

  Responder* nextResponder() const override;

 protected:
  // The children shown with this controller (the top of a stack, the chosen tab).
  virtual std::vector<ViewController*> visibleChildren() const { return {}; }
  virtual std::vector<ViewController*> allChildren() const { return visibleChildren(); }
  void adoptChild(ViewController* child) { child->m_parent = this; }
  void releaseChild(ViewController* child) { child->m_parent = nullptr; }
  // Puts a child's view at frame; it follows this view's size from then on.
  static void placeChildView(ViewController& child, const Rect& frame);
  // Installs a view (containers build theirs in loadView).
  void setView(std::shared_ptr<View> view);

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  std::string m_layoutName;
  std::string m_title;
  TabBarItem m_tabBarItem;
  std::shared_ptr<View> m_view;
  ViewController* m_parent = nullptr;
  ViewController* m_presenting = nullptr;
  std::shared_ptr<ViewController> m_presented;
  Appearance m_appearance = Appearance::Disappeared;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace orvella
