// The property-list reader (the "server" list, user defaults) over any bytes, XML or binary.
#include <cstdint>
#include <string>

#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvella::PlistValue value;
  orvella::parsePropertyList(std::string(reinterpret_cast<const char*>(data), size), value);
  return 0;
}
