/*
 * Parses quoted key and value pairs into a map and answers lookups from one table shared by the
 * whole process. localized() builds that table on first use, from the folder preferredLanguage()
 * picks, and keeps it until reloadLocalization() drops it. Both hold g_mutex, so a lookup on one
 * thread can't meet a reload on another halfway.
 */
#include "platform/foundation/StringTable.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Resources.h"

namespace orvella {

namespace {

// Stops at a newline instead of passing it, because parse() counts its lines there.
void skipBlank(const std::string& text, size_t& pos) {
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r') {
      ++pos;
    } else if (text.compare(pos, 2, "//") == 0) {
      while (pos < text.size() && text[pos] != '\n') ++pos;
    } else {
      return;
    }
  }
}

// On success pos stands just after the closing quote. When the line or the text ends first it
// returns false, and out holds what was read so far.
bool readQuoted(const std::string& text, size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  for (++pos; pos < text.size() && text[pos] != '\n'; ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\' && pos + 1 < text.size()) {
      char e = text[++pos];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else {
      out += c;
    }
  }
  return false;
}

std::mutex g_mutex;
std::unique_ptr<StringTable> g_table;

}  // namespace

bool StringTable::parse(const std::string& text, std::string& error) {
  size_t pos = 0;
  int line = 1;
  while (pos < text.size()) {
    skipBlank(text, pos);
    if (pos >= text.size()) break;
    if (text[pos] == '\n') {
      ++pos, ++line;
      continue;
    }
    std::string key, value;
    bool ok = readQuoted(text, pos, key);
    skipBlank(text, pos);
    // Once ok is false the later tests short-circuit; pos++ steps over the sign being tested.
    ok = ok && pos < text.size() && text[pos++] == '=';
    skipBlank(text, pos);
    ok = ok && readQuoted(text, pos, value);
    skipBlank(text, pos);
    ok = ok && pos < text.size() && text[pos++] == ';';
    if (!ok) {
      error = "line " + std::to_string(line) + ": expected \"key\" = \"value\";";
      return false;
    }
    // A key that occurs twice keeps its later value, and a second parse() adds to the same map.
    m_entries[key] = value;
  }
  return true;
}

bool StringTable::load(const std::string& path) {
  std::string text, error;
  if (!readFile(path, text)) return false;
  if (!parse(text, error)) {
    log("%s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

std::string StringTable::lookup(const std::string& key) const {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? key : it->second;
}

std::string preferredLanguage() {
  for (const char* name : {"ORVELLA_LANG", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that isn't empty decides alone: LC_ALL=C with LANG=zh_CN.UTF-8 gives
    // "en".
    if (value && *value) return std::string(value).rfind("zh", 0) == 0 ? "zh-Hans" : "en";
  }
  return "en";
}

std::string localized(const std::string& key) {
  std::lock_guard lock(g_mutex);
  if (!g_table) {
    g_table = std::make_unique<StringTable>();
    // A failed load isn't tried again before reloadLocalization(); keys that were not read come
    // back as themselves.
    g_table->load(resourcesPath() + "/strings/" + preferredLanguage() + "/Orvella.strings");
  }
  return g_table->lookup(key);
}

void reloadLocalization() {
  std::lock_guard lock(g_mutex);
  g_table.reset();
}

}  // namespace orvella
