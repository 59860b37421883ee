#pragma once

#include <string>

namespace orvella::test {

// A binary property list holding [UTF-16 text of one U+0000, NO], 50 bytes: the shape that made
// the property-list library abort in its string getter.
inline std::string binaryListWithNulText() {
  std::string bytes = "bplist00";
  const std::string objects[] = {std::string("\xA2\x01\x02", 3), std::string("\x61\x00\x00", 3),
                                 std::string("\x08", 1)};
  std::string offsets;
  for (const std::string& object : objects) {
    offsets.push_back(static_cast<char>(bytes.size()));
    bytes += object;
  }
  const size_t table = bytes.size();
  bytes += offsets;
  std::string trailer(32, '\0');
  trailer[6] = 1;   // offset size
  trailer[7] = 1;   // reference size
  trailer[15] = 3;  // objects
  trailer[31] = static_cast<char>(table);
  return bytes + trailer;
}

}  // namespace orvella::test
