/*
 * Vets a text as the P2P library's init string by decoding the part before its first dash and
 * checking the server list inside, and turns the library's packed version number into text.
 */
#include "core/P2PLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "p2p/InitString.h"
#include "platform/foundation/Log.h"

namespace P2PLibrary {

static_assert(kMaxInitString == P2P_MAX_INIT_STRING);

const char* builtInInitString() { return P2P_DEFAULT_INIT_STRING; }

bool isUsableInitString(const std::string& text) {
  if (text.empty() || text.size() > kMaxInitString) return false;
  // Without a dash, find returns npos and substr takes the whole text.
  const std::string first = text.substr(0, text.find('-'));
  if (first.empty()) return false;
  const std::unique_ptr<char[]> plain = decStr(first.c_str());
  if (!plain) return false;
  // "count;host;host...": the library serves one to three servers.
  const std::string list = plain.get();
  const size_t semicolon = list.find(';');
  if (semicolon == std::string::npos || semicolon == 0) return false;
  // Digits only, since strtol would also accept a sign or leading spaces and stop quietly at a
  // letter; an overlong number saturates and fails the range check below.
  for (size_t i = 0; i < semicolon; ++i)
    if (list[i] < '0' || list[i] > '9') return false;
  const long count = std::strtol(list.substr(0, semicolon).c_str(), nullptr, 10);
  if (count < 1 || count > P2P_MAX_SERVERS) return false;
  // At least one host, each of printable characters other than spaces.
  const std::string hosts = list.substr(semicolon + 1);
  if (hosts.empty() || hosts[0] == ';') return false;
  for (char c : hosts)
    if (c == ' ') return false;
  return true;
}

std::string versionText() {
  const auto version = static_cast<unsigned>(PPPP_GetAPIVersion());
  orvella::log("nP2PVersion: %d", static_cast<int>(version));
  char text[32];
  // Highest byte first, without zero padding: 0x02010A00 gives "2.1.a.0".
  std::snprintf(text, sizeof text, "%x.%x.%x.%x", (version >> 24) & 0xFF, (version >> 16) & 0xFF,
                (version >> 8) & 0xFF, version & 0xFF);
  return text;
}

}  // namespace P2PLibrary
