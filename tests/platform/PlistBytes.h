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

// A binary property list of about `bytes` bytes: one array whose items all refer to the same YES,
// one byte each. Small on disk, yet every item is an element a reader must walk.
inline std::string binaryArrayList(size_t bytes) {
  const size_t items = bytes;
  std::string list = "bplist00";
  list += '\xAF';  // an array whose count follows as a 4-byte integer
  list += '\x12';
  for (int shift = 24; shift >= 0; shift -= 8) list += static_cast<char>(items >> shift);
  list.append(items, '\x01');
  const size_t yes = list.size();
  list += '\x09';
  const size_t table = list.size();
  for (size_t offset : {size_t{8}, yes})
    for (int shift = 24; shift >= 0; shift -= 8) list += static_cast<char>(offset >> shift);
  std::string trailer(32, '\0');
  trailer[6] = 4;   // offset size
  trailer[7] = 1;   // reference size
  trailer[15] = 2;  // objects
  for (int i = 0; i < 8; ++i) trailer[31 - i] = static_cast<char>(table >> (8 * i));
  return list + trailer;
}

}  // namespace orvella::test
