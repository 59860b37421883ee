// The LAN search datagrams: a 4-byte head, then for an answer a record of at least 272 bytes
// describing the camera. Every multi-byte field is little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint16_t SEARCH_PORT = 8600;  // where cameras listen for requests
constexpr uint16_t SEARCH_LOCAL_PORT_FIRST = 9600;
constexpr uint16_t SEARCH_LOCAL_PORT_LAST = 9609;
constexpr int SEARCH_RECEIVE_SIZE = 1024;  // the largest datagram read

enum SEARCH_TYPE : uint16_t {
  SEARCH_REQUEST = 0x0101,
  CMD_GET_RESPONSE = 0x0801,
};

struct SEARCH_HEAD {
  static constexpr size_t kSize = 4;
  static constexpr uint16_t kMark = 0x4844;  // 'D', 'H'

  uint16_t mark = kMark;
  uint16_t type = 0;

  void Store(uint8_t out[kSize]) const;
  static SEARCH_HEAD Load(const uint8_t in[kSize]);
};

// The fields of an answer's body that are read; the rest of the body is ignored.
struct SearchAnswer {
  static constexpr size_t kBodySize = 272;  // the least a camera sends
  static constexpr size_t kAddrOffset = 0, kAddrSize = 80;
  static constexpr size_t kMacOffset = 80;
  static constexpr size_t kPortOffset = 86;
  static constexpr size_t kDidOffset = 88, kDidSize = 32;
  static constexpr size_t kNameOffset = 120, kNameSize = kBodySize - kNameOffset;

  std::string ipaddr;  // dotted IPv4
  std::array<uint8_t, 6> mac{};
  uint16_t port = 0;  // HTTP port
  std::string did;
  std::string name;

  // Twelve lower-case hexadecimal digits, no separators.
  std::string MacText() const;
};

enum class SearchParse {
  Answer,      // a well-formed answer, filled in
  NotSearch,   // shorter than a head, or another mark
  OtherType,   // a search datagram that is not an answer (a request, say)
  ShortBody,   // an answer whose body is under kBodySize bytes
  BadAddress,  // an answer whose address is not a dotted IPv4 address
};

// Reads one received datagram. Never reads past `len`; `answer` is filled only for Answer.
SearchParse ParseSearchDatagram(const uint8_t* data, size_t len, SearchAnswer* answer);

// The 4-byte request.
std::array<uint8_t, SEARCH_HEAD::kSize> PackSearchRequest();

// An answer of head and kBodySize-byte body; texts too long for their field are cut to leave
// the terminating NUL.
std::array<uint8_t, SEARCH_HEAD::kSize + SearchAnswer::kBodySize> PackSearchAnswer(
    const SearchAnswer& answer);
