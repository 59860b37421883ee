#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/LayoutOwner.h"
#include "platform/ui/View.h"

namespace orvella {

// A screen's or a cell's views, read from a small text file: one object per line, children
// indented below their parent, attributes as key=value (quoted when they hold spaces):
//   root View frame=0,0,320,460 bg=#000000
//     NavigationBar outlet=navigationBar frame=0,0,320,44
//     Button outlet=btnAdd frame=0,416,320,44 title="Add camera"
//     action=touchUpInside:btnAddTouchUp:
// Lines starting with # are comments.
struct LayoutResult {
  std::shared_ptr<View> root;  // the first object; nullptr when the file could not be read
  std::vector<std::shared_ptr<View>> objects;  // every top-level object, root first
  std::string error;  // "file:line: what" for the first fault, empty when none
  bool ok() const { return error.empty() && root; }
};

using ViewFactory = std::function<std::shared_ptr<View>()>;
// Makes the class named in layouts (a cell class, a custom view) available to them.
void registerViewClass(const std::string& name, ViewFactory factory);

// Reads text into plain nodes, then builds their objects; outlets and actions bind to owner, or to
// the first object when owner is null (a cell's layout). Malformed text is reported, never trusted.
LayoutResult parseLayout(const std::string& text, const std::string& fileName, LayoutOwner* owner);

// Loads resources/layouts/<name>.layout, or <name>_Ipad.layout on a tablet when there is one.
LayoutResult loadLayout(const std::string& name, LayoutOwner* owner);
// Where else layouts are looked for, searched first (tests).
void addLayoutSearchPath(const std::string& folder);
// The file loadLayout would read for name, empty when there is none.
std::string layoutPath(const std::string& name);

}  // namespace orvella
