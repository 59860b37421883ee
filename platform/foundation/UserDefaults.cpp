/*
 * Keeps settings in a dictionary in memory and mirrors it to a property list file. The constructor
 * reads the file once, and the getters answer from m_values through find(). set() and removeKey()
 * change the map first and then write all of it, so after a failed write, which is only logged,
 * the new state still holds in memory.
 */
#include "platform/foundation/UserDefaults.h"

#include <memory>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"

namespace orvella {

UserDefaults& UserDefaults::standard() {
  static std::unique_ptr<UserDefaults> defaults;
  std::string path = homePath() + "/Preferences.plist";
  // A changed home path destroys the old object, so don't keep the returned reference across such
  // a change.
  if (!defaults || defaults->path() != path) defaults = std::make_unique<UserDefaults>(path);
  return *defaults;
}

namespace {
// The application keeps a handful of flags here; a file this large is none it wrote.
constexpr size_t kMaxDefaultsFile = 64 * 1024;
}  // namespace

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)) {
  // Without a successful read m_values stays empty, and the getters return false, 0 or empty text.
  PlistValue stored;
  if (readPropertyListOrSetAside(m_path, kMaxDefaultsFile, stored, [](const PlistValue& v) {
        return v.is<PlistValue::Dict>();
      }) == PlistLoad::Read)
    m_values = *stored.get<PlistValue::Dict>();
}

const PlistValue* UserDefaults::find(const std::string& key) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? nullptr : &it->second;
}

bool UserDefaults::hasKey(const std::string& key) const { return find(key) != nullptr; }

bool UserDefaults::boolForKey(const std::string& key) const {
  const PlistValue* v = find(key);
  if (!v) return false;
  if (auto* b = v->get<bool>()) return *b;
  // Other types are true when their integer form isn't 0: the string "2" is true, "yes" reads as 0
  // and is false.
  return integerForKey(key) != 0;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  const PlistValue* v = find(key);
  if (!v) return 0;
  if (auto* i = v->get<int64_t>()) return *i;
  // Cuts the fraction off toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* d = v->get<double>()) return static_cast<int64_t>(*d);
  if (auto* b = v->get<bool>()) return *b ? 1 : 0;
  // Reads leading digits, so "12px" gives 12 and text without them gives 0.
  if (auto* s = v->get<std::string>()) return std::atoll(s->c_str());
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  const PlistValue* v = find(key);
  if (v)
    if (auto* d = v->get<double>()) return *d;
  return static_cast<double>(integerForKey(key));
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  const PlistValue* v = find(key);
  // Numbers and flags aren't converted; they read as empty text.
  if (auto* s = v ? v->get<std::string>() : nullptr) return *s;
  return {};
}

void UserDefaults::set(const std::string& key, PlistValue value) {
  m_values[key] = std::move(value);
  createFolder(homePath());
  if (!writePropertyList(m_path, PlistValue(m_values))) log("user defaults not saved");
}

void UserDefaults::removeKey(const std::string& key) {
  // An unknown key causes no write.
  if (m_values.erase(key) == 0) return;
  if (!writePropertyList(m_path, PlistValue(m_values))) log("user defaults not saved");
}

}  // namespace orvella
