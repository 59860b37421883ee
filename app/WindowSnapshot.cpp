/*
 * Writes a window's visible contents as text. A depth-first walk over the subviews builds one
 * string, to which saveWindowSnapshot adds the tab items before writing the file.
 */
#include "app/WindowSnapshot.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace orvella {
namespace {

// typeid on the reference yields the view's dynamic class, not View.
std::string kindOf(const View& view) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : typeid(view).name();
}

void describe(const View& view, int depth, std::string& out) {
  // Returning here drops the whole subtree, so visible children of a hidden view are not listed
  // either.
  if (view.isHidden()) return;
  const Rect f = view.frame();
  char line[160];
  // The width argument pads an empty string: depth 2 indents four spaces. The buffer cuts this
  // part at 159 characters; label text and picture names are appended to the string afterwards and
  // are not cut.
  snprintf(line, sizeof line, "%*s%s %g,%g %gx%g", depth * 2, "", kindOf(view).c_str(), f.x(),
           f.y(), f.width(), f.height());
  out += line;
  if (auto* label = dynamic_cast<const Label*>(&view)) out += " \"" + label->text() + "\"";
  if (auto* image = dynamic_cast<const ImageView*>(&view); image && !image->imageName().empty())
    out += " image=" + image->imageName();
  if (auto* bar = dynamic_cast<const TabBar*>(&view); bar && !bar->backgroundImage().empty())
    out += " background=" + bar->backgroundImage();
  out += "\n";
  for (const auto& child : view.subviews()) describe(*child, depth + 1, out);
}

}  // namespace

std::string describeViewTree(const View& root) {
  std::string out;
  describe(root, 0, out);
  return out;
}

bool saveWindowSnapshot(Window& window, const std::string& path) {
  std::string text = describeViewTree(window);
  auto* nav = dynamic_cast<NavigationController*>(window.content());
  // Tabs are listed only when a navigation controller is the window's content and a tab bar
  // controller is on top of it.
  if (auto* tabs = nav ? dynamic_cast<TabBarController*>(nav->topViewController()) : nullptr) {
    for (const auto& tab : tabs->viewControllers())
      text += "tab \"" + tab->tabBarItem().title + "\" image=" + tab->tabBarItem().imageName +
              (tab.get() == tabs->selectedViewController() ? " (selected)\n" : "\n");
  }
  writeFileAtomically(path + ".txt", text);
  log("no renderer in this build: %s.txt describes the window instead of %s", path.c_str(),
      path.c_str());
  return false;
}

}  // namespace orvella
