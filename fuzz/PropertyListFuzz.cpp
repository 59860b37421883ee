// Property lists read from the data folder ("server", the user defaults): XML or binary, damaged
// or hostile. Reading never aborts, and every text read is one without U+0000.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace {

bool textsHaveNoNul(const orvella::PlistValue& value) {
  using orvella::PlistValue;
  if (const auto* text = value.get<std::string>()) return text->find('\0') == std::string::npos;
  if (const auto* items = value.get<PlistValue::Array>()) {
    for (const PlistValue& item : *items)
      if (!textsHaveNoNul(item)) return false;
  }
  if (const auto* entries = value.get<PlistValue::Dict>()) {
    for (const auto& [key, item] : *entries)
      if (!textsHaveNoNul(item)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvella::PlistValue value;
  if (orvella::parsePropertyList(std::string(reinterpret_cast<const char*>(data), size), value) &&
      !textsHaveNoNul(value))
    std::abort();
  return 0;
}
