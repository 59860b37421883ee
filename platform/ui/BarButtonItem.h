#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/BarItemButton.h"
#include "platform/ui/View.h"

namespace orvella {

enum class SystemItem { None, Refresh, FlexibleSpace, Done, Cancel };

// An item of a navigation bar or toolbar: a title, a system item, or a custom view (a button, a
// spinner, a segmented control). Every item but a flexible space has a view that the bar showing
// it places among its subviews, where touches reach it.
class BarButtonItem {
 public:
  explicit BarButtonItem(std::string title, std::function<void()> action = {});
  explicit BarButtonItem(SystemItem item, std::function<void()> action = {});
  explicit BarButtonItem(std::shared_ptr<View> customView) : m_customView(std::move(customView)) {}

  const std::string& title() const { return m_title; }
  SystemItem systemItem() const { return m_system; }
  const std::shared_ptr<View>& customView() const { return m_customView; }
  // The custom view, or the button made for a titled or system item; nullptr for a flexible space.
  std::shared_ptr<View> view() const;
  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled);

 private:
  void makeButton();
  std::string m_title;
  SystemItem m_system = SystemItem::None;
  std::shared_ptr<View> m_customView;
  std::shared_ptr<BarItemButton> m_button;
  std::function<void()> m_action;
  int m_tag = 0;
  bool m_enabled = true;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

}  // namespace orvella
