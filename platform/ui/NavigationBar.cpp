/*
 * Lays out two kinds of bar: one shows the top item of a stack, the other a row of items. Both
 * turn their items into views, let BarItemViews match the subviews to that list, and then set the
 * frames. Pushing, popping or replacing items changes only the stored items, so the views on
 * screen follow when layoutSubviews next runs. The back control is one button kept for the life of
 * the bar, retitled at each layout from the item below the top.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

// A null item empties the side, which lets the back control show again, as it needs a top item
// with no left items.
void NavigationItem::setLeftItem(BarButtonItemPtr item, bool) {
  m_left.clear();
  if (item) m_left.push_back(std::move(item));
}

void NavigationItem::setRightItem(BarButtonItemPtr item, bool) {
  m_right.clear();
  if (item) m_right.push_back(std::move(item));
}

namespace {

// Space between the bar's edges and its items, and between neighbouring items.
constexpr double kGap = 5;
const Font kTitleFont = Font::boldSystem(20);

// A bar button's width follows its content, so it is measured afresh; other views keep the size
// their frame already has.
Size itemSize(const View& view) {
  if (auto* button = dynamic_cast<const BarItemButton*>(&view)) return button->naturalSize();
  return view.frame().size;
}

// Places views side by side from one edge inwards, centred on the bar's height; returns how far
// in they reach.
double placeFromEdge(const std::vector<ViewPtr>& views, const Rect& bar, bool fromRight) {
  // With a bar 320 wide and views 50 and 30 wide, the left side puts them at 5 and 60 and returns
  // 90; the right side puts them at 265 and 230 and returns 230. The last step takes back the gap
  // added after the final view, so with no views the result is the bar's own edge.
  double x = fromRight ? bar.maxX() - kGap : bar.x() + kGap;
  for (const ViewPtr& view : views) {
    const Size size = itemSize(*view);
    if (fromRight) x -= size.width;
    view->setFrame({x, bar.y() + (bar.height() - size.height) / 2, size.width, size.height});
    x = fromRight ? x - kGap : x + size.width + kGap;
  }
  return fromRight ? x + kGap : x - kGap;
}

std::vector<ViewPtr> viewsOf(const std::vector<BarButtonItemPtr>& items) {
  std::vector<ViewPtr> views;
  for (const BarButtonItemPtr& item : items)
    if (item && item->view()) views.push_back(item->view());
  return views;
}

}  // namespace

// A view that has since moved to another parent is left there. A wanted view already in the bar is
// not added again, so it keeps its place among the subviews.
void BarItemViews::place(View& bar, const std::vector<ViewPtr>& wanted) {
  for (const ViewPtr& view : m_placed)
    if (view->superview() == &bar && std::find(wanted.begin(), wanted.end(), view) == wanted.end())
      view->removeFromSuperview();
  for (const ViewPtr& view : wanted)
    if (view->superview() != &bar) bar.addSubview(view);
  m_placed = wanted;
}

NavigationBar::NavigationBar() {
  setFrame({0, 0, 320, 44});
  setUp();
}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) { setUp(); }

void NavigationBar::setUp() {
  m_back = std::make_shared<BarItemButton>("Back", BarItemButton::Kind::Back);
  m_back->addAction(ControlEvent::TouchUpInside, [this](Control& back) {
    if (back.superview() != this) return;  // a bar that is gone clears its views' link
    // Holds the bar until the pop is done, since the delegate may let go of the last other
    // reference to it.
    auto self = shared_from_this();
    popItem(true);
  });
  m_title = std::make_shared<Label>();
  m_title->setFont(kTitleFont);
  m_title->setTextColor(Color::white());
  m_title->setAlignment(TextAlignment::Center);
  m_title->setAdjustsFontSizeToFitWidth(true);
}

bool NavigationBar::showsBackButton() const {
  const NavigationItem* top = topItem();
  return top && top->leftItems().empty() && !top->hidesBackButton() && backItem();
}

// Without a top item every list stays empty, so the views of the last layout leave the bar.
void NavigationBar::layoutSubviews() {
  NavigationItem* top = topItem();
  std::vector<ViewPtr> left, right, wanted;
  ViewPtr title;
  if (top) {
    left = viewsOf(top->leftItems());
    right = viewsOf(top->rightItems());
    if (showsBackButton()) {
      const std::string& below = backItem()->title();
      m_back->setTitle(below.empty() ? "Back" : below);
      left = {m_back};
    }
    title = top->titleView();
    if (!title && !top->title().empty()) {
      m_title->setText(top->title());
      // Only the height counts here; placeTitle reads it and sets the position and width once the
      // reach of the items is known.
      m_title->setFrame({0, 0, 0, measureText(top->title(), kTitleFont).height});
      title = m_title;
    }
  }
  if (title) wanted.push_back(title);  // behind the items should they meet
  wanted.insert(wanted.end(), left.begin(), left.end());
  wanted.insert(wanted.end(), right.begin(), right.end());
  m_placed.place(*this, wanted);
  const Rect b = bounds();
  const double leftEnd = placeFromEdge(left, b, false);
  const double rightEnd = placeFromEdge(right, b, true);
  if (title) placeTitle(*title, leftEnd, rightEnd);
}

// A title of text takes the room between the items: centred on the bar when its text fits there,
// else the whole room. Other title views keep their size, centred on the bar.
void NavigationBar::placeTitle(View& title, double left, double right) {
  const Rect b = bounds();
  const Size size = title.frame().size;
  const double y = b.y() + (b.height() - size.height) / 2;
  auto* label = dynamic_cast<Label*>(&title);
  if (!label) {
    title.setFrame({b.center().x - size.width / 2, y, size.width, size.height});
    return;
  }
  // With items reaching to 60 and 280 on a bar 320 wide, the room is 64 to 276 and half is 96. A
  // text 150 wide needs 172.5 and gets the centred box of 192; one 180 wide needs 207 and gets the
  // whole 212. Where the items meet, the widths stop at 0 rather than turn negative.
  left += 4, right -= 4;
  const double half = std::max(0.0, std::min(b.center().x - left, right - b.center().x));
  // The headless metrics are rough: a margin keeps a text that nearly fits off the centred box.
  const double needed = measureText(label->text(), label->font()).width * 1.15;
  if (needed <= 2 * half)
    title.setFrame({b.center().x - half, y, 2 * half, size.height});
  else
    title.setFrame({left, y, std::max(0.0, right - left), size.height});
}

void Toolbar::layoutSubviews() {
  std::vector<ViewPtr> views = viewsOf(m_items);
  m_placed.place(*this, views);
  const Rect b = bounds();
  int flexible = 0;
  double used = 0;
  for (const BarButtonItemPtr& item : m_items)
    if (item && item->systemItem() == SystemItem::FlexibleSpace) ++flexible;
  for (const ViewPtr& view : views) used += itemSize(*view).width;
  // Returning here also keeps the division below from having a zero divisor.
  if (flexible == 0) {
    placeFromEdge(views, b, false);
    return;
  }
  // Two flexible spaces on a bar 320 wide with 100 used get (320 - 10 - 100) / 2 = 105 each. Items
  // that overfill the bar make this 0, and they then run on past the right edge.
  const double gap = std::max(0.0, b.width() - 2 * kGap - used) / flexible;
  double x = b.x() + kGap;
  for (const BarButtonItemPtr& item : m_items) {
    if (!item) continue;
    if (item->systemItem() == SystemItem::FlexibleSpace) {
      x += gap;
      continue;
    }
    const ViewPtr view = item->view();
    if (!view) continue;
    const Size size = itemSize(*view);
    view->setFrame({x, b.y() + (b.height() - size.height) / 2, size.width, size.height});
    x += size.width;
  }
}

void NavigationBar::pushItem(NavigationItemPtr item, bool) {
  if (item) m_items.push_back(std::move(item));
}

// The delegate is asked while the item is still on the stack, so a refusal leaves nothing to undo.
bool NavigationBar::popItem(bool) {
  if (m_items.size() < 2) return false;
  if (m_delegate && !m_delegate->shouldPopItem(*this, *m_items.back())) return false;
  m_items.pop_back();
  return true;
}

const AttributeTable& NavigationBar::layoutAttributes() const {
  // Built once and shared by all bars, so the setters work on the bar they are given. A title
  // pushes a new item instead of renaming the top one.
  static const AttributeTable table = extendAttributes(
      View::layoutAttributes(),
      {
          {"bgimage", textAttribute<NavigationBar>([](NavigationBar& b, const std::string& name) {
             b.m_backgroundImage = name;
           })},
          {"title", textAttribute<NavigationBar>([](NavigationBar& b, const std::string& title) {
             b.pushItem(std::make_shared<NavigationItem>(title));
           })},
          {"tint", colourAttribute<NavigationBar>(
                       [](NavigationBar& b, const Color& tint) { b.m_tint = tint; })},
      });
  return table;
}

}  // namespace orvella
