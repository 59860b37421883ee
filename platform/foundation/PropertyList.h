#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace orvella {

// One value of a property-list file: the kinds the application stores (bool, integer, real, text,
// array, dictionary).
class PlistValue {
 public:
  using Array = std::vector<PlistValue>;
  using Dict = std::map<std::string, PlistValue>;

  PlistValue() : m_value(Dict{}) {}
  PlistValue(bool v) : m_value(v) {}
  PlistValue(int v) : m_value(int64_t{v}) {}
  PlistValue(int64_t v) : m_value(v) {}
  PlistValue(double v) : m_value(v) {}
  PlistValue(const char* v) : m_value(std::string(v)) {}
  PlistValue(std::string v) : m_value(std::move(v)) {}
  PlistValue(Array v) : m_value(std::move(v)) {}
  PlistValue(Dict v) : m_value(std::move(v)) {}

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(m_value);
  }
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&m_value);
  }
  template <typename T>
  T* get() {
    return std::get_if<T>(&m_value);
  }

  bool operator==(const PlistValue&) const = default;

 private:
  std::variant<bool, int64_t, double, std::string, Array, Dict> m_value;
};

// XML property lists (binary ones are read too). The write goes through a temporary file and a
// rename, so a reader sees the old list or the new one, never a part.
bool readPropertyList(const std::string& path, PlistValue& value);
// The same over the file's bytes.
bool parsePropertyList(const std::string& bytes, PlistValue& value);
bool writePropertyList(const std::string& path, const PlistValue& value);

enum class PlistLoad { Read, Absent, SetAside };
// Reads a list the application keeps. One that cannot be read, that is larger than maxBytes (not
// parsed at all then), or that usable refuses, is set aside (setFileAside) with a log line, so that
// its defaults stand in and nothing of it is lost; value is then an empty dictionary.
PlistLoad readPropertyListOrSetAside(const std::string& path, size_t maxBytes, PlistValue& value,
                                     const std::function<bool(const PlistValue&)>& usable);

}  // namespace orvella
