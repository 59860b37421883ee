#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace orvella {

class NavigationBar;

// What a bar shows for one screen: a title or title view and the items at each side.
class NavigationItem {
 public:
  explicit NavigationItem(std::string title = "") : m_title(std::move(title)) {}
  const std::string& title() const { return m_title; }
  void setTitle(const std::string& title) { m_title = title; }
  const std::shared_ptr<View>& titleView() const { return m_titleView; }
  void setTitleView(std::shared_ptr<View> view) { m_titleView = std::move(view); }
  const std::vector<BarButtonItemPtr>& leftItems() const { return m_left; }
  const std::vector<BarButtonItemPtr>& rightItems() const { return m_right; }
  BarButtonItem* leftItem() const { return m_left.empty() ? nullptr : m_left[0].get(); }
  BarButtonItem* rightItem() const { return m_right.empty() ? nullptr : m_right[0].get(); }
  void setLeftItem(BarButtonItemPtr item, bool animated = false);
  void setRightItem(BarButtonItemPtr item, bool animated = false);
  void setLeftItems(std::vector<BarButtonItemPtr> items) { m_left = std::move(items); }
  void setRightItems(std::vector<BarButtonItemPtr> items) { m_right = std::move(items); }
  bool hidesBackButton() const { return m_hidesBack; }
  void setHidesBackButton(bool hides) { m_hidesBack = hides; }

 private:
  std::string m_title;
  std::shared_ptr<View> m_titleView;
  std::vector<BarButtonItemPtr> m_left, m_right;
  bool m_hidesBack = false;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

class NavigationBarDelegate {
 public:
  virtual ~NavigationBarDelegate() = default;
  virtual bool shouldPopItem(NavigationBar&, NavigationItem&) { return true; }
};

enum class BarStyle { Default, Black, BlackTranslucent };

// Keeps a bar's item views among its subviews: those of the last layout that are no longer wanted
// leave, the wanted ones are added in order.
class BarItemViews {
 public:
  void place(View& bar, const std::vector<ViewPtr>& wanted);

 private:
  std::vector<ViewPtr> m_placed;
};

// A bar of items, one per screen level; the screens here each own one (the navigation
// controller's own bar stays hidden). The top item's views, the back control and the title are
// its subviews, placed by its layout: the left items (or the back control) from the left edge, the
// right items from the right edge, the title centred in the room between them. The back control
// pops the top item when the delegate agrees.
class NavigationBar : public View {
 public:
  NavigationBar();
  explicit NavigationBar(const Rect& frame);

  const std::vector<NavigationItemPtr>& items() const { return m_items; }
  NavigationItem* topItem() const { return m_items.empty() ? nullptr : m_items.back().get(); }
  NavigationItem* backItem() const {
    return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2].get();
  }
  void pushItem(NavigationItemPtr item, bool animated = false);
  // False (and nothing popped) when the delegate refuses or only one item is left.
  bool popItem(bool animated = false);
  void setItems(std::vector<NavigationItemPtr> items) { m_items = std::move(items); }

  NavigationBarDelegate* delegate() const { return m_delegate; }
  void setDelegate(NavigationBarDelegate* delegate) { m_delegate = delegate; }
  const std::string& backgroundImage() const { return m_backgroundImage; }
  void setBackgroundImage(const std::string& name) { m_backgroundImage = name; }
  const Color& tintColor() const { return m_tint; }
  void setTintColor(const Color& color) { m_tint = color; }
  BarStyle barStyle() const { return m_style; }
  void setBarStyle(BarStyle style) { m_style = style; }

  // Shown when the top item has no left items and does not hide it, and an item lies below it.
  BarItemButton* backButton() const { return m_back.get(); }
  // The top item's title when it has no title view.
  Label* titleLabel() const { return m_title.get(); }

  void layoutSubviews() override;
  const AttributeTable& layoutAttributes() const override;

 protected:
  bool layoutsEveryPass() const override { return true; }

 private:
  void setUp();
  bool showsBackButton() const;
  void placeTitle(View& title, double left, double right);

  std::vector<NavigationItemPtr> m_items;
  std::shared_ptr<BarItemButton> m_back;
  std::shared_ptr<Label> m_title;
  BarItemViews m_placed;
  NavigationBarDelegate* m_delegate = nullptr;
  std::string m_backgroundImage;
  Color m_tint = Color::fromRGB255(0, 78, 147);
  BarStyle m_style = BarStyle::Default;
};

// A row of items at the bottom of a screen, their views its subviews: from the left edge, or
// spread out where flexible spaces share the width the others leave.
class Toolbar : public View {
 public:
  using View::View;
  const std::vector<BarButtonItemPtr>& items() const { return m_items; }
  void setItems(std::vector<BarButtonItemPtr> items) { m_items = std::move(items); }
  BarStyle barStyle() const { return m_style; }
  void setBarStyle(BarStyle style) { m_style = style; }

  void layoutSubviews() override;

 protected:
  bool layoutsEveryPass() const override { return true; }

 private:
  std::vector<BarButtonItemPtr> m_items;
  BarStyle m_style = BarStyle::Default;
  BarItemViews m_placed;
};

}  // namespace orvella
