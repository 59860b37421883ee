/*
 * Turns a scrambled server list into socket addresses. deal_initString cuts a copy of the string
 * at its first dash and hands that piece to _Utils_GetServer, which unscrambles it with decStr,
 * reads the count and looks up the hosts. Decoding and encoding share one table and its reverse
 * index, both built on first use.
 */
#include "p2p/InitString.h"

#include <netdb.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "p2p/P2PMessage.h"
#include "p2p/PPPP_API.h"

namespace {

constexpr int kLetters = 26;
constexpr int kLettersPerChar = 2;
constexpr int kPrintableFirst = 32;
constexpr int kPrintableCount = 95;
constexpr uint32_t kTableSeed = 0x4F52564C;

char g_codeTable[P2P_CODE_TABLE_ENTRIES * kLettersPerChar];

// The first position of each letter pair in the table, -1 for pairs it leaves out.
int g_firstPosition[P2P_CODE_TABLE_ENTRIES];

// Builds the table first, since g_firstPosition holds only zeros until then. Anything but two
// capitals is refused before an index is formed; "BC" reads slot 1 * 26 + 2 = 28.
int positionOf(char first, char second) {
  initCodeTable();
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z') return -1;
  return g_firstPosition[(first - 'A') * kLetters + (second - 'A')];
}

bool resolve(const char* host, sockaddr_in* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  sockaddr_in address;
  // Only the first result is used, copied out before the list that owns it is freed.
  std::memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  *out = sockaddr_in{};
  out->sin_family = AF_INET;
  out->sin_port = htons(P2P_SERVER_PORT);
  out->sin_addr = address.sin_addr;
  return true;
}

}  // namespace

const char* initCodeTable() {
  static std::once_flag once;
  std::call_once(once, [] {
    // xorshift32 from a fixed seed: every build has the same table, so init strings stay valid.
    uint32_t state = kTableSeed;
    for (int i = 0; i < P2P_CODE_TABLE_ENTRIES; ++i) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const uint32_t pair = state % P2P_CODE_TABLE_ENTRIES;
      g_codeTable[2 * i] = static_cast<char>('A' + pair / kLetters);
      g_codeTable[2 * i + 1] = static_cast<char>('A' + pair % kLetters);
    }
    std::fill(std::begin(g_firstPosition), std::end(g_firstPosition), -1);
    // Runs backwards so that the lowest position is written last: a pair found at 5 and 300 ends
    // up with 5.
    for (int i = P2P_CODE_TABLE_ENTRIES - 1; i >= 0; --i)
      g_firstPosition[(g_codeTable[2 * i] - 'A') * kLetters + (g_codeTable[2 * i + 1] - 'A')] = i;
  });
  return g_codeTable;
}

std::unique_ptr<char[]> decStr(const char* scrambled) {
  if (!scrambled) return nullptr;
  const size_t pairs = std::strlen(scrambled) / kLettersPerChar;
  std::unique_ptr<char[]> plain(new (std::nothrow) char[pairs + 1]);
  if (!plain) return nullptr;
  for (size_t i = 0; i < pairs; ++i) {
    const int position = positionOf(scrambled[2 * i], scrambled[2 * i + 1]);
    if (position < 0) {
      std::printf("decode error!!!\n");
      return nullptr;
    }
    // Position 100 gives 32 + 100 % 95 = 37, the percent sign.
    plain[i] = static_cast<char>(kPrintableFirst + position % kPrintableCount);
  }
  plain[pairs] = '\0';
  return plain;
}

std::string encStr(const std::string& plain) {
  // For each plain character, the positions whose entry appears there first.
  std::vector<int> choices[kPrintableCount];
  const char* table = initCodeTable();
  // Only first positions qualify, because decStr maps a pair back to its first position; a later
  // one would decode to another character unless both agree modulo 95.
  for (int i = 0; i < P2P_CODE_TABLE_ENTRIES; ++i)
    if (positionOf(table[2 * i], table[2 * i + 1]) == i) choices[i % kPrintableCount].push_back(i);

  std::string out;
  for (size_t k = 0; k < plain.size(); ++k) {
    const int c = static_cast<unsigned char>(plain[k]) - kPrintableFirst;
    if (c < 0 || c >= kPrintableCount || choices[c].empty()) return {};
    // Vary the pair along the text so repeated characters do not show.
    const int position = choices[c][k % choices[c].size()];
    out += table[2 * position];
    out += table[2 * position + 1];
  }
  return out;
}

int _Utils_GetServer(const char* scrambled, sockaddr_in* servers) {
  const std::unique_ptr<char[]> plain = decStr(scrambled);
  if (!plain) return -1;
  char* rest = nullptr;
  // The tokens point into plain, which strtok_r cuts up in place, so they live no longer than it
  // does.
  const char* token = strtok_r(plain.get(), ";", &rest);
  const long count = token ? std::strtol(token, nullptr, 10) : 0;
  if (count <= 0)
    return count == 0 ? PPPP_ERR_BAD_INIT_STRING : static_cast<int>(std::max<long>(count, INT_MIN));
  for (int stored = 0; stored < P2P_MAX_SERVERS; ++stored) {
    token = strtok_r(nullptr, ";", &rest);
    if (!token) break;
    if (!resolve(token, &servers[stored])) return -1;
  }
  // Capped before narrowing: where long has 64 bits, a count of 4294967298 would otherwise become
  // 2 and pass the range check in deal_initString.
  return static_cast<int>(std::min<long>(count, INT_MAX));
}

int deal_initString(const char* initString, sockaddr_in* servers) {
  if (!initString) return PPPP_ERR_BAD_INIT_STRING;
  // The working buffer holds 1024 bytes; a longer string would not fit it.
  if (std::strlen(initString) > P2P_MAX_INIT_STRING) return PPPP_ERR_BAD_INIT_STRING;
  char work[P2P_MAX_INIT_STRING + 1];
  std::strcpy(work, initString);
  if (char* dash = std::strchr(work, '-')) *dash = '\0';
  if (work[0] == '\0') return PPPP_ERR_BAD_INIT_STRING;
  // Cleared first because the count is returned as declared: with "3;a;b" the third entry keeps
  // these zeros.
  for (int i = 0; i < P2P_MAX_SERVERS; ++i) servers[i] = sockaddr_in{};
  const int count = _Utils_GetServer(work, servers);
  if (count < 1 || count > P2P_MAX_SERVERS) return PPPP_ERR_BAD_SERVER_LIST;
  return count;
}
