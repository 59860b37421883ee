#include "platform/ui/LayoutDocument.h"

#include <cstddef>

namespace orvella {
namespace {

// Bounds on what a layout may ask for; real layouts are far below them.
constexpr size_t kMaxLines = 5000;
constexpr size_t kMaxDepth = 32;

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

// Adds the key=value words after the class name to node; false and the fault at the first other.
bool readAttributes(const std::vector<std::string>& words, LayoutNode& node, std::string& fault) {
  for (size_t i = 1; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos || eq == 0) {
      fault = "expected key=value, got '" + words[i] + "'";
      return false;
    }
    node.attributes.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
  }
  return true;
}

class LayoutReader {
 public:
  LayoutDocument read(const std::string& text) {
    size_t start = 0;
    int lineNo = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++lineNo;
      if (!readLine(text.substr(start, end - start), lineNo)) break;
      start = end + 1;
    }
    m_document.lineCount = lineNo;
    return std::move(m_document);
  }

 private:
  // False when the line holds a fault, which ends reading.
  bool readLine(const std::string& line, int lineNo) {
    if (static_cast<size_t>(lineNo) > kMaxLines) return stop(lineNo, "too many lines");
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line[indent] == '#' || line[indent] == '\r') return true;
    if (line[indent] == '\t') return stop(lineNo, "indent with spaces, not tabs");
    std::vector<std::string> words;
    std::string fault;
    if (!splitWords(line, indent, words, fault)) return stop(lineNo, fault);
    if (!words.empty() && words[0] == "root") words.erase(words.begin());
    if (words.empty()) return stop(lineNo, "class name missing");
    while (!m_open.empty() && m_open.back().first >= indent) m_open.pop_back();
    // Adding a node moves only its earlier siblings, none of which is on m_open any more.
    std::vector<LayoutNode>& siblings =
        m_open.empty() ? m_document.objects : m_open.back().second->children;
    LayoutNode& node = siblings.emplace_back();
    node.line = lineNo;
    node.className = words[0];
    if (m_open.empty() && indent != 0) return stop(lineNo, "indented line with no parent");
    if (m_open.size() >= kMaxDepth) return stop(lineNo, "nested too deep");
    if (!readAttributes(words, node, fault)) return stop(lineNo, fault);
    m_open.emplace_back(indent, &node);
    return true;
  }

  bool stop(int lineNo, std::string fault) {
    m_document.faultLine = lineNo;
    m_document.fault = std::move(fault);
    return false;
  }

  LayoutDocument m_document;
  std::vector<std::pair<size_t, LayoutNode*>> m_open;  // (indent, node) that may take children
};

}  // namespace

LayoutDocument readLayoutDocument(const std::string& text) { return LayoutReader().read(text); }

}  // namespace orvella
