#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace orvella {

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelect(TabBarController&, ViewController&) { return true; }
  virtual void didSelect(TabBarController&, ViewController&) {}
};

// The bar of tabs at the bottom (49 points): one item per screen, from its tab-bar item.
class TabBar : public View {
 public:
  using View::View;
  const std::string& backgroundImage() const { return m_backgroundImage; }
  void setBackgroundImage(const std::string& name) { m_backgroundImage = name; }

  // A finger lifted over a tab's slot chooses that tab, as the controller's tapTab does.
  void touchesBegan(const TouchSet&) override {}
  void touchesEnded(const TouchSet& touches) override;

 private:
  std::string m_backgroundImage;
};

// Screens side by side, one shown at a time; choosing another sends the appearance calls.
class TabBarController : public ViewController {
 public:
  static constexpr double kBarHeight = 49;
  TabBarController();
  ~TabBarController() override;

  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_children; }
  int selectedIndex() const { return m_selected; }
  ViewController* selectedViewController() const;
  void setSelectedIndex(int index);
  // A tap on the tab at index: asks the delegate first.
  void tapTab(int index);
  TabBar* tabBar() const { return m_bar.get(); }
  TabBarControllerDelegate* delegate() const { return m_delegate; }
  void setDelegate(TabBarControllerDelegate* delegate) { m_delegate = delegate; }

  void loadView() override;

 protected:
  std::vector<ViewController*> visibleChildren() const override;
  std::vector<ViewController*> allChildren() const override;

 private:
  Rect contentFrame() const;
  std::vector<std::shared_ptr<ViewController>> m_children;
  std::shared_ptr<TabBar> m_bar;
  int m_selected = -1;
  TabBarControllerDelegate* m_delegate = nullptr;
};

}  // namespace orvella
