/*
 * Builds view trees from layout text. loadLayout() finds and reads the file, parseLayout() has it
 * read into a document, and LayoutBuilder makes the views, then links outlets and actions, then
 * wakes them. Links wait until all views exist, because they may go to the root view itself.
 * Errors travel as text in the LayoutResult, with file and line where known. The class registry
 * and the search paths are shared by all loads and guarded by one mutex.
 */
#include "platform/ui/Layout.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Resources.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutDocument.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace orvella {

namespace {

// Guards factories() and searchPaths(). These accessors don't lock, so their callers must, and
// must not already hold it: the mutex is not recursive.
std::mutex g_mutex;
std::map<std::string, ViewFactory>& factories() {
  // Built on first use, so a class can be registered even while other statics are still being
  // initialised.
  static std::map<std::string, ViewFactory> map = {
      {"View", [] { return std::make_shared<View>(); }},
      {"Label", [] { return std::make_shared<Label>(); }},
      {"Button", [] { return std::make_shared<Button>(); }},
      {"RoundedButton", [] { return std::make_shared<Button>(ButtonType::RoundedRect); }},
      {"ImageView", [] { return std::make_shared<ImageView>(); }},
      {"TextField", [] { return std::make_shared<TextField>(); }},
      {"Slider", [] { return std::make_shared<Slider>(); }},
      {"Switch", [] { return std::make_shared<Switch>(); }},
      {"SegmentedControl", [] { return std::make_shared<SegmentedControl>(); }},
      {"ActivityIndicator", [] { return std::make_shared<ActivityIndicator>(); }},
      {"ScrollView", [] { return std::make_shared<ScrollView>(); }},
      {"TableView", [] { return std::make_shared<TableView>(); }},
      {"TableViewCell", [] { return std::make_shared<TableViewCell>(); }},
      {"NavigationBar", [] { return std::make_shared<NavigationBar>(); }},
      {"Toolbar", [] { return std::make_shared<Toolbar>(); }},
  };
  return map;
}

std::vector<std::string>& searchPaths() {
  static std::vector<std::string> paths;
  return paths;
}

// Never changed once built, so it is read without the lock.
const std::map<std::string, ControlEvent>& eventNames() {
  static const std::map<std::string, ControlEvent> names = {
      {"touchDown", ControlEvent::TouchDown},
      {"touchUpInside", ControlEvent::TouchUpInside},
      {"touchUpOutside", ControlEvent::TouchUpOutside},
      {"valueChanged", ControlEvent::ValueChanged},
      {"editingChanged", ControlEvent::EditingChanged},
      {"editingDidEnd", ControlEvent::EditingDidEnd},
  };
  return names;
}

// Returns a copy, so the factory runs after the lock is released. A factory that loads a layout of
// its own would otherwise deadlock here. An unknown name gives an empty function.
ViewFactory factoryFor(const std::string& className) {
  std::lock_guard lock(g_mutex);
  auto it = factories().find(className);
  return it == factories().end() ? ViewFactory() : it->second;
}

// Makes the views of a read layout, then binds their outlets and actions. Faults are reported
// in file order: the first one ends building.
class LayoutBuilder {
 public:
  // Keeps a reference, so the name must outlive the builder. The result is moved out by build(),
  // which makes a builder good for one use.
  explicit LayoutBuilder(const std::string& fileName) : m_fileName(fileName) {}

  LayoutResult build(const LayoutDocument& document, LayoutOwner* owner) {
    for (const LayoutNode& node : document.objects) {
      if (!buildView(node, nullptr)) break;
    }
    if (!document.fault.empty()) fault(document.faultLine, document.fault);
    if (!m_result.error.empty()) {
      // A fault up to this point returns no views. One found later by bind() leaves the objects
      // and root in the result beside the error.
      m_result.objects.clear();
      return std::move(m_result);
    }
    if (m_result.objects.empty()) {
      fault(document.lineCount, "no objects");
      return std::move(m_result);
    }
    // The first top-level object is the root; without an owner, its own outlets and actions are
    // used.
    m_result.root = m_result.objects.front();
    bind(owner ? *owner : *m_result.root);
    // Runs after all linking, parents before their children, so a view can use its outlets here.
    for (const Binding& b : m_bindings) b.view->awakeFromLayout();
    return std::move(m_result);
  }

 private:
  struct Binding {
    std::shared_ptr<View> view;
    int line;
    std::vector<std::pair<std::string, std::string>>
        links;  // ("outlet", name) or (event, selector)
  };

  // Records the first fault only; false, so that callers can return it.
  bool fault(int line, const std::string& what) {
    if (m_result.error.empty())
      m_result.error = m_fileName + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // The view of node, added to parent (or to the top-level objects) before its children are made.
  bool buildView(const LayoutNode& node, View* parent) {
    ViewFactory factory = factoryFor(node.className);
    if (!factory) return fault(node.line, "unknown class '" + node.className + "'");
    std::shared_ptr<View> view = factory();
    Binding binding{view, node.line, {}};
    // Attributes are set before the view joins its parent, in the order the document holds them.
    for (const auto& [key, value] : node.attributes) {
      if (!setAttribute(node, *view, key, value, binding)) return false;
    }
    if (parent)
      parent->addSubview(view);
    else
      m_result.objects.push_back(view);
    // Added before the children, which keeps the bindings in file order, so the first link fault
    // reported is the earliest one.
    m_bindings.push_back(std::move(binding));
    for (const LayoutNode& child : node.children) {
      if (!buildView(child, view.get())) return false;
    }
    return true;
  }

  // outlet= and action= are bound once every view exists; the rest the view takes at once.
  bool setAttribute(const LayoutNode& node, View& view, const std::string& key,
                    const std::string& value, Binding& binding) {
    if (key == "outlet") {
      binding.links.emplace_back("outlet", value);
      return true;
    }
    if (key == "action") {
      // Split at the first colon only: "touchUpInside:save:" gives the event touchUpInside and the
      // selector "save:".
      const size_t colon = value.find(':');
      if (colon == std::string::npos || !eventNames().count(value.substr(0, colon)))
        return fault(node.line, "action needs event:selector with a known event");
      // This check is what makes the static_cast to Control in bind() valid.
      if (!dynamic_cast<Control*>(&view))
        return fault(node.line, "action on a " + node.className + ", which sends no events");
      binding.links.emplace_back(value.substr(0, colon), value.substr(colon + 1));
      return true;
    }
    std::string bad;
    // False means the key is unknown; a known key with an unusable value returns true and explains
    // itself in bad.
    if (!view.setAttribute(key, value, bad))
      return fault(node.line, node.className + " has no attribute '" + key + "'");
    return bad.empty() || fault(node.line, bad);
  }

  // A fault doesn't stop the pass: the remaining links are still made, while only the first fault
  // is kept.
  void bind(LayoutOwner& target) {
    const OutletTable outlets = target.outlets();
    const ActionTable actions = target.actions();
    for (const Binding& b : m_bindings) {
      for (const auto& [kind, name] : b.links) {
        // "outlet" is not among the event names, so the two kinds of link can't be confused.
        if (kind == "outlet") {
          auto it = outlets.find(name);
          if (it == outlets.end())
            fault(b.line, "unknown outlet '" + name + "'");
          else if (!it->second(b.view))
            fault(b.line, "outlet '" + name + "' is of another kind");
          continue;
        }
        auto it = actions.find(name);
        if (it == actions.end()) {
          fault(b.line, "unknown action '" + name + "'");
          continue;
        }
        static_cast<Control*>(b.view.get())->addAction(eventNames().at(kind), it->second);
      }
    }
  }

  const std::string& m_fileName;
  LayoutResult m_result;
  std::vector<Binding> m_bindings;
};

}  // namespace

void registerViewClass(const std::string& name, ViewFactory factory) {
  std::lock_guard lock(g_mutex);
  // Replaces an existing entry, so a built-in class can be swapped for another under the same
  // name.
  factories()[name] = std::move(factory);
}

LayoutResult parseLayout(const std::string& text, const std::string& fileName, LayoutOwner* owner) {
  return LayoutBuilder(fileName).build(readLayoutDocument(text), owner);
}

void addLayoutSearchPath(const std::string& folder) {
  std::lock_guard lock(g_mutex);
  // Put in front, so the folder added last is searched first, and all of them before the resources
  // folder.
  searchPaths().insert(searchPaths().begin(), folder);
}

std::string layoutPath(const std::string& name) {
  // A plain name only, so the search stays within the listed folders.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return {};
  std::vector<std::string> folders;
  {
    // Copied under the lock, so the slower file checks run without it.
    std::lock_guard lock(g_mutex);
    folders = searchPaths();
  }
  folders.push_back(resourcesPath() + "/layouts");
  std::vector<std::string> names;
  if (Application::shared().deviceKind() == DeviceKind::Tablet) names.push_back(name + "_Ipad");
  names.push_back(name);
  // Names come before folders: on a tablet, Main_Ipad in the resources folder wins over Main in an
  // added folder.
  for (const std::string& n : names)
    for (const std::string& folder : folders) {
      std::string path = folder + "/" + n + ".layout";
      // With an error code the check doesn't throw; a path that can't be examined counts as
      // absent.
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) return path;
    }
  return {};
}

LayoutResult loadLayout(const std::string& name, LayoutOwner* owner) {
  std::string path = layoutPath(name), text;
  if (path.empty() || !readFile(path, text)) {
    LayoutResult missing;
    missing.error = name + ".layout: not found";
    return missing;
  }
  // Faults name the file actually read, such as Main_Ipad.layout, while the not-found error uses
  // the name asked for.
  return parseLayout(text, std::filesystem::path(path).filename().string(), owner);
}

}  // namespace orvella
