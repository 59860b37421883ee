/*
 * Turns LAN search datagrams into records and back. Parsing goes from the head to the body and
 * stops at the first check that fails, so the caller learns which one rejected the datagram.
 * Packing writes the same offsets the parser reads, into zeroed arrays. Both directions share the
 * little-endian helpers, and nothing here keeps state between calls.
 */
#include "core/SearchMessage.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Low byte first whatever the host's byte order: 0x4844 goes out as 44 48.
void store16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t load16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

// A NUL-terminated text in a fixed field; a field without NUL ends at the field's end.
std::string loadText(const uint8_t* field, size_t size) {
  const auto* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, size));
}

// Writes no terminator itself: at most size - 1 bytes are copied, so the field must already be
// zeroed for the text to end in a NUL.
void storeText(uint8_t* field, size_t size, const std::string& text) {
  memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool isDottedIPv4(const std::string& text) {
  in_addr parsed{};
  return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

}  // namespace

void SEARCH_HEAD::Store(uint8_t out[kSize]) const {
  store16(out, mark);
  store16(out + 2, type);
}

SEARCH_HEAD SEARCH_HEAD::Load(const uint8_t in[kSize]) {
  return SEARCH_HEAD{load16(in), load16(in + 2)};
}

std::string SearchAnswer::MacText() const {
  // Twelve digits and a NUL. Each snprintf writes two digits and a NUL that the next pair
  // overwrites.
  char text[2 * 6 + 1] = {};
  for (size_t i = 0; i < mac.size(); ++i) snprintf(text + 2 * i, 3, "%02x", mac[i]);
  return text;
}

SearchParse ParseSearchDatagram(const uint8_t* data, size_t len, SearchAnswer* answer) {
  if (len < SEARCH_HEAD::kSize) return SearchParse::NotSearch;
  const SEARCH_HEAD head = SEARCH_HEAD::Load(data);
  if (head.mark != SEARCH_HEAD::kMark) return SearchParse::NotSearch;
  if (head.type != CMD_GET_RESPONSE) return SearchParse::OtherType;
  // The length check above keeps this subtraction from wrapping. With a 272-byte body, anything
  // under 276 bytes in total is short; a longer datagram passes and its tail is ignored.
  if (len - SEARCH_HEAD::kSize < SearchAnswer::kBodySize) return SearchParse::ShortBody;

  const uint8_t* body = data + SEARCH_HEAD::kSize;
  // Filled locally, so a rejected address leaves the caller's answer untouched.
  SearchAnswer a;
  a.ipaddr = loadText(body + SearchAnswer::kAddrOffset, SearchAnswer::kAddrSize);
  // The address goes into the camera form and from there into URLs: only a plain address passes.
  if (!isDottedIPv4(a.ipaddr)) return SearchParse::BadAddress;
  std::copy_n(body + SearchAnswer::kMacOffset, a.mac.size(), a.mac.begin());
  a.port = load16(body + SearchAnswer::kPortOffset);
  a.did = loadText(body + SearchAnswer::kDidOffset, SearchAnswer::kDidSize);
  a.name = loadText(body + SearchAnswer::kNameOffset, SearchAnswer::kNameSize);
  *answer = std::move(a);
  return SearchParse::Answer;
}

std::array<uint8_t, SEARCH_HEAD::kSize> PackSearchRequest() {
  std::array<uint8_t, SEARCH_HEAD::kSize> out{};
  SEARCH_HEAD{SEARCH_HEAD::kMark, SEARCH_REQUEST}.Store(out.data());
  return out;
}

std::array<uint8_t, SEARCH_HEAD::kSize + SearchAnswer::kBodySize> PackSearchAnswer(
    const SearchAnswer& answer) {
  // The zero fill supplies the terminators storeText relies on and clears the unused tail of each
  // field.
  std::array<uint8_t, SEARCH_HEAD::kSize + SearchAnswer::kBodySize> out{};
  SEARCH_HEAD{SEARCH_HEAD::kMark, CMD_GET_RESPONSE}.Store(out.data());
  uint8_t* body = out.data() + SEARCH_HEAD::kSize;
  storeText(body + SearchAnswer::kAddrOffset, SearchAnswer::kAddrSize, answer.ipaddr);
  std::copy(answer.mac.begin(), answer.mac.end(), body + SearchAnswer::kMacOffset);
  store16(body + SearchAnswer::kPortOffset, answer.port);
  storeText(body + SearchAnswer::kDidOffset, SearchAnswer::kDidSize, answer.did);
  storeText(body + SearchAnswer::kNameOffset, SearchAnswer::kNameSize, answer.name);
  return out;
}
