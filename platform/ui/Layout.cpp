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
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace orvella {

namespace {

// Bounds on what a layout may ask for; real layouts are far below them.
constexpr size_t kMaxLines = 5000;
constexpr size_t kMaxDepth = 32;

std::mutex g_mutex;
std::map<std::string, ViewFactory>& factories() {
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

// Splits a line into words; a double-quoted stretch (with \" and \\) belongs to its word.
bool splitWords(const std::string& line, size_t from, std::vector<std::string>& words,
                std::string& error) {
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = from; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size())
        word += line[++i];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return error = "unterminated quote", false;
  if (inWord) words.push_back(word);
  return true;
}

struct Binding {
  std::shared_ptr<View> view;
  int line;
  std::vector<std::pair<std::string, std::string>> links;  // ("outlet", name) or (event, selector)
};

}  // namespace

void registerViewClass(const std::string& name, ViewFactory factory) {
  std::lock_guard lock(g_mutex);
  factories()[name] = std::move(factory);
}

LayoutResult parseLayout(const std::string& text, const std::string& fileName, LayoutOwner* owner) {
  LayoutResult result;
  auto fault = [&](int line, const std::string& what) {
    if (result.error.empty()) result.error = fileName + ":" + std::to_string(line) + ": " + what;
  };
  std::vector<std::pair<size_t, std::shared_ptr<View>>> stack;  // (indent, view)
  std::vector<Binding> bindings;
  size_t start = 0;
  int lineNo = 0;
  while (start <= text.size() && result.error.empty()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (static_cast<size_t>(lineNo) > kMaxLines) {
      fault(lineNo, "too many lines");
      break;
    }
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line[indent] == '#' || line[indent] == '\r') continue;
    if (line[indent] == '\t') {
      fault(lineNo, "indent with spaces, not tabs");
      break;
    }
    std::vector<std::string> words;
    std::string error;
    if (!splitWords(line, indent, words, error)) {
      fault(lineNo, error);
      break;
    }
    if (!words.empty() && words[0] == "root") words.erase(words.begin());
    if (words.empty()) {
      fault(lineNo, "class name missing");
      break;
    }
    ViewFactory factory;
    {
      std::lock_guard lock(g_mutex);
      auto it = factories().find(words[0]);
      if (it != factories().end()) factory = it->second;
    }
    if (!factory) {
      fault(lineNo, "unknown class '" + words[0] + "'");
      break;
    }
    while (!stack.empty() && stack.back().first >= indent) stack.pop_back();
    if (stack.empty() && indent != 0) {
      fault(lineNo, "indented line with no parent");
      break;
    }
    if (stack.size() >= kMaxDepth) {
      fault(lineNo, "nested too deep");
      break;
    }
    std::shared_ptr<View> view = factory();
    Binding binding{view, lineNo, {}};
    for (size_t i = 1; i < words.size() && result.error.empty(); ++i) {
      size_t eq = words[i].find('=');
      if (eq == std::string::npos || eq == 0) {
        fault(lineNo, "expected key=value, got '" + words[i] + "'");
        break;
      }
      std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
      if (key == "outlet") {
        binding.links.emplace_back("outlet", value);
      } else if (key == "action") {
        size_t colon = value.find(':');
        if (colon == std::string::npos || !eventNames().count(value.substr(0, colon))) {
          fault(lineNo, "action needs event:selector with a known event");
        } else if (!dynamic_cast<Control*>(view.get())) {
          fault(lineNo, "action on a " + words[0] + ", which sends no events");
        } else {
          binding.links.emplace_back(value.substr(0, colon), value.substr(colon + 1));
        }
      } else {
        std::string bad;
        if (!view->setAttribute(key, value, bad))
          fault(lineNo, words[0] + " has no attribute '" + key + "'");
        else if (!bad.empty())
          fault(lineNo, bad);
      }
    }
    if (!result.error.empty()) break;
    if (stack.empty())
      result.objects.push_back(view);
    else
      stack.back().second->addSubview(view);
    stack.emplace_back(indent, view);
    bindings.push_back(std::move(binding));
  }
  if (!result.error.empty()) {
    result.objects.clear();
    return result;
  }
  if (result.objects.empty()) {
    fault(lineNo, "no objects");
    return result;
  }
  result.root = result.objects.front();
  LayoutOwner* target = owner ? owner : result.root.get();
  OutletTable outlets = target->outlets();
  ActionTable actions = target->actions();
  for (const Binding& b : bindings) {
    for (const auto& [kind, name] : b.links) {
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
  for (const Binding& b : bindings) b.view->awakeFromLayout();
  return result;
}

void addLayoutSearchPath(const std::string& folder) {
  std::lock_guard lock(g_mutex);
  searchPaths().insert(searchPaths().begin(), folder);
}

std::string layoutPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return {};
  std::vector<std::string> folders;
  {
    std::lock_guard lock(g_mutex);
    folders = searchPaths();
  }
  folders.push_back(resourcesPath() + "/layouts");
  std::vector<std::string> names;
  if (Application::shared().deviceKind() == DeviceKind::Tablet) names.push_back(name + "_Ipad");
  names.push_back(name);
  for (const std::string& n : names)
    for (const std::string& folder : folders) {
      std::string path = folder + "/" + n + ".layout";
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
  return parseLayout(text, std::filesystem::path(path).filename().string(), owner);
}

}  // namespace orvella
