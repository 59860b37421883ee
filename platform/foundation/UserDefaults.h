#pragma once

#include <string>

#include "platform/foundation/PropertyList.h"

namespace orvella {

// Small named settings kept across runs in homePath()/Preferences.plist. Each change is written at
// once, so a crash loses nothing that was set.
class UserDefaults {
 public:
  // The defaults of the current ORVELLA_HOME (read again when it changes, as tests do).
  static UserDefaults& standard();

  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::string stringForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;

  void setBool(const std::string& key, bool value) { set(key, PlistValue(value)); }
  void setInteger(const std::string& key, int64_t value) { set(key, PlistValue(value)); }
  void setDouble(const std::string& key, double value) { set(key, PlistValue(value)); }
  void setString(const std::string& key, const std::string& value) { set(key, PlistValue(value)); }
  void removeKey(const std::string& key);

  explicit UserDefaults(std::string path);
  const std::string& path() const { return m_path; }

 private:
  void set(const std::string& key, PlistValue value);
  const PlistValue* find(const std::string& key) const;
  std::string m_path;
  PlistValue::Dict m_values;
};

}  // namespace orvella
