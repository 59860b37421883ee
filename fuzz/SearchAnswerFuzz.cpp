// The LAN search answer parser over any datagram: an exact-size copy so every read past the
// received length is caught; what it accepts must pack and read back unchanged.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/SearchMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) memcpy(exact.get(), data, size);
  SearchAnswer answer;
  if (ParseSearchDatagram(exact.get(), size, &answer) != SearchParse::Answer) return 0;

  in_addr addr{};
  if (inet_pton(AF_INET, answer.ipaddr.c_str(), &addr) != 1) abort();
  if (answer.did.size() > SearchAnswer::kDidSize || answer.name.size() > SearchAnswer::kNameSize)
    abort();
  if (answer.MacText().size() != 12) abort();

  // A field filling its whole width has no NUL and is cut by one when packed again.
  if (answer.did.size() == SearchAnswer::kDidSize) answer.did.pop_back();
  if (answer.name.size() == SearchAnswer::kNameSize) answer.name.pop_back();
  const auto packed = PackSearchAnswer(answer);
  SearchAnswer again;
  if (ParseSearchDatagram(packed.data(), packed.size(), &again) != SearchParse::Answer) abort();
  if (again.ipaddr != answer.ipaddr || again.mac != answer.mac || again.port != answer.port ||
      again.did != answer.did || again.name != answer.name)
    abort();
  return 0;
}
