#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvella {

// One object line of a layout file, as written, and the lines indented below it.
struct LayoutNode {
  int line = 0;
  std::string className;
  std::vector<std::pair<std::string, std::string>> attributes;  // key, value in file order
  std::vector<LayoutNode> children;
};

// A layout file read into plain data before any view exists.
struct LayoutDocument {
  std::vector<LayoutNode> objects;  // top-level objects, root first
  int lineCount = 0;
  // The first fault in the text, where reading stopped. The node of that line is kept with its
  // class and the attributes before the fault, so that a fault found in building them comes first.
  int faultLine = 0;
  std::string fault;
};

// Reads lines, indents, quotes and key=value words; classes and attributes mean nothing here.
LayoutDocument readLayoutDocument(const std::string& text);

}  // namespace orvella
