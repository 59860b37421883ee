#pragma once

#include <map>
#include <string>

namespace orvella {

// A table of localised texts read from resources/strings/<language>/<name>.strings, lines of
//   "key" = "value";
// with \" \\ \n escapes and // comments. A key missing from the table reads as the key itself.
class StringTable {
 public:
  // Parses text; returns false and fills error ("line N: ...") at the first bad line, keeping the
  // entries read before it.
  bool parse(const std::string& text, std::string& error);
  bool load(const std::string& path);
  std::string lookup(const std::string& key) const;
  bool contains(const std::string& key) const { return m_entries.count(key) != 0; }
  size_t size() const { return m_entries.size(); }

 private:
  std::map<std::string, std::string> m_entries;
};

// "zh-Hans" when $ORVELLA_LANG, $LC_ALL, $LC_MESSAGES or $LANG (first one set) starts with "zh",
// "en" otherwise.
std::string preferredLanguage();

// The text of key in the table "Orvella" of the preferred language.
std::string localized(const std::string& key);
// Drops the loaded table so the next lookup reads the language and files again (tests).
void reloadLocalization();

}  // namespace orvella
