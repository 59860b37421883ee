/*
 * Provides device-ID parsing, IPv4 interface lookup, UDP socket handling and time helpers. An ID
 * passes through two steps: _Utils_formatID brings loose text into a fixed form, and
 * _Utils_str2did relies on that form to fill the record. _Utils_getRlanAddr picks its address from
 * the list _Utils_GetIPAddresses builds. Sockets from _Utils_GetSocket are non-blocking, which is
 * why _Utils_SendUdpPkt polls for room before it sends.
 */
#include "p2p/P2PUtils.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "p2p/P2PMessage.h"

namespace {

constexpr int kMaxLetters = 8;
// Keeps the number at 999999 or below, so "%06ld" prints exactly six characters.
constexpr int kMaxDigits = 6;
// A busy socket is waited for this many seconds before the datagram is sent regardless.
constexpr int kWritableWaitSeconds = 5;
constexpr int kSecondMs = 1000;
constexpr int kInterfaceListBytes = 4000;
// The interface whose address a session announces: the first listed is loopback.
constexpr int kAnnouncedInterface = 1;
constexpr int kMagicSize = 4;
constexpr int kMagicSpread = 75;  // each character is '0' plus 0 to 74

// The private IPv4 networks, host order.
struct Network {
  // Must have no bits outside `mask`, or the masked comparison could never match.
  uint32_t address;
  uint32_t mask;
};
constexpr Network kPrivateNetworks[] = {
    {0x0A000000, 0xFF000000},  // 10/8
    {0xAC100000, 0xFFF00000},  // 172.16/12
    {0xC0A80000, 0xFFFF0000},  // 192.168/16
    {0xA9FE0000, 0xFFFF0000},  // 169.254/16
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The result is 0 in every case, so success shows only in out[0]; a rejected text leaves `out`
// untouched, hence the need for a zeroed buffer. For example, "ab 12cd" becomes "AB-000012-CD".
int _Utils_formatID(const char* text, char* out) {
  if (!text || !out) return 0;
  char prefix[kMaxLetters + 1] = {};
  char suffix[kMaxLetters + 1] = {};
  int prefixLen = 0, digits = 0, suffixLen = 0;
  long number = 0;
  const char* p = text;
  for (; *p && !isDigit(*p); ++p) {
    if (!isLetter(*p)) continue;
    if (prefixLen == kMaxLetters) return 0;
    prefix[prefixLen++] = *p;
  }
  // Separators between digits are skipped, so "12-34" reads as 1234; the first letter ends the
  // number.
  for (; *p && !isLetter(*p); ++p) {
    if (!isDigit(*p)) continue;
    if (digits == kMaxDigits) return 0;
    number = number * 10 + (*p - '0');
    ++digits;
  }
  // The suffix ends at the first non-letter and the rest of the text is ignored.
  for (; *p && isLetter(*p); ++p) {
    if (suffixLen == kMaxLetters) return 0;
    suffix[suffixLen++] = *p;
  }
  if (prefixLen == 0 || digits == 0 || suffixLen == 0) return 0;
  // Eight letters on both sides would fill all 24 bytes and leave the text unterminated.
  if (prefixLen + suffixLen + kMaxDigits + 2 >= P2P_DID_TEXT_SIZE) return 0;
  std::snprintf(out, P2P_DID_TEXT_SIZE, "%s-%06ld-%s", prefix, number, suffix);
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char* c = out; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return 0;
}

// Does no validation: it returns 1 for malformed text too, so run _Utils_formatID first and check
// its output.
int _Utils_str2did(const char* text, t_dev_id* out) {
  *out = t_dev_id{};
  const char* p = text;
  int n = 0;
  // Letters past the eighth are dropped but still stepped over, so that `p` reaches the dash.
  for (; isLetter(*p); ++p)
    if (n < kMaxLetters) out->prefix[n++] = *p;
  if (*p == '-') ++p;
  uint32_t number = 0;
  for (; isDigit(*p); ++p) number = number * 10 + static_cast<uint32_t>(*p - '0');
  out->serial = number;
  if (*p == '-') ++p;
  n = 0;
  for (; isLetter(*p); ++p)
    if (n < kMaxLetters) out->suffix[n++] = *p;
  return 1;
}

int _Utils_ifPrivateIP(sockaddr_in address) {
  const uint32_t a = ntohl(address.sin_addr.s_addr);
  for (const Network& n : kPrivateNetworks)
    if ((a & n.mask) == n.address) return 1;
  return 0;
}

int _Utils_GetIPAddresses(int sock, int max, char names[][IFNAMSIZ],
                          char addressTexts[][INET_ADDRSTRLEN], sockaddr_in* addresses) {
  alignas(ifreq) char buffer[kInterfaceListBytes];
  ifconf conf{};
  conf.ifc_len = sizeof buffer;
  conf.ifc_buf = buffer;
  if (ioctl(sock, SIOCGIFCONF, &conf) < 0) {
    std::printf("ioctl error: %s\n", std::strerror(errno));
    return -1;
  }
  // The kernel has set ifc_len to the bytes it filled in, so this is the number of records
  // returned.
  const int entries = conf.ifc_len / static_cast<int>(sizeof(ifreq));
  char previous[IFNAMSIZ] = {};
  int count = 0;
  for (int i = 0; i < entries && count < max; ++i) {
    ifreq entry;
    std::memcpy(&entry, buffer + i * sizeof(ifreq), sizeof entry);
    if (entry.ifr_addr.sa_family != AF_INET) continue;
    char name[IFNAMSIZ] = {};
    std::memcpy(name, entry.ifr_name, IFNAMSIZ - 1);
    if (char* colon = std::strchr(name, ':')) *colon = '\0';
    const bool sameAsPrevious = std::strcmp(name, previous) == 0;
    // Updated before the up check, so an alias right after an interface that is down is skipped as
    // well.
    std::memcpy(previous, name, IFNAMSIZ);
    if (sameAsPrevious) continue;
    ifreq flags{};
    // The query uses the full name, alias label included, not the shortened one.
    std::memcpy(flags.ifr_name, entry.ifr_name, IFNAMSIZ);
    if (ioctl(sock, SIOCGIFFLAGS, &flags) < 0 || !(flags.ifr_flags & IFF_UP)) continue;
    sockaddr_in address;
    std::memcpy(&address, &entry.ifr_addr, sizeof address);
    std::memcpy(names[count], name, IFNAMSIZ);
    inet_ntop(AF_INET, &address.sin_addr, addressTexts[count], INET_ADDRSTRLEN);
    addresses[count] = address;
    // Advances only for accepted entries, which keeps the three output arrays in step.
    ++count;
  }
  return count;
}

int _Utils_getRlanAddr(int sock, uint16_t port, sockaddr_in* out) {
  char names[P2P_MAX_INTERFACES][IFNAMSIZ] = {};
  char texts[P2P_MAX_INTERFACES][INET_ADDRSTRLEN] = {};
  // Zero-filled because index 1 is read below even when only one interface was listed.
  sockaddr_in addresses[P2P_MAX_INTERFACES] = {};
  const int count = _Utils_GetIPAddresses(sock, P2P_MAX_INTERFACES, names, texts, addresses);
  if (count > 0) {
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    out->sin_addr = addresses[kAnnouncedInterface].sin_addr;
    out->sin_port = htons(port);
  }
  return count;
}

int _Utils_GetSocket(unsigned* port, int option) {
  const int sock = socket(AF_INET, SOCK_DGRAM, 0);
  if (sock < 0) return -1;
  const int on = 1;
  setsockopt(sock, SOL_SOCKET, option, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<uint16_t>(*port));
  const int flags = fcntl(sock, F_GETFL, 0);
  // Any failure here closes the socket, so the caller never has a descriptor to clean up after -1.
  if (bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || flags < 0 ||
      fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0) {
    close(sock);
    return -1;
  }
  // If the lookup fails, *port stays 0 and the bound socket is still returned.
  if (*port == 0) {
    socklen_t len = sizeof local;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &len) == 0)
      *port = ntohs(local.sin_port);
  }
  return sock;
}

// ECONNREFUSED can stem from an ICMP reply to an earlier datagram, so it does not mean the socket
// itself is broken.
bool _Utils_TransientRecvError(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ECONNREFUSED;
}

int _Utils_SendUdpPkt(const void* data, int length, int sock, sockaddr_in destination) {
  pollfd p{sock, POLLOUT, 0};
  // An interrupted poll uses up a round, so signals shorten the wait rather than extend it. A
  // negative socket skips the wait, since poll ignores such descriptors and would only time out.
  for (int i = 0; sock >= 0 && i < kWritableWaitSeconds; ++i) {
    const int r = poll(&p, 1, kSecondMs);
    if (r > 0 || (r < 0 && errno != EINTR)) break;
  }
  // Tried even if the wait ran out; a non-blocking socket that is still full then fails at once
  // instead of hanging.
  const ssize_t sent = sendto(sock, data, static_cast<size_t>(length), 0,
                              reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
  if (sent < 0)
    std::printf("sendto error:[%d] %s,THEN SENDLEN IS %d\n", errno, std::strerror(errno), length);
  return static_cast<int>(sent);
}

int _Utils_CloseSocket(int sock) {
  if (sock > 0) close(sock);
  return 1;
}

// Whole seconds are moved out of `microseconds` because nanosleep rejects a nanosecond part of
// 1000000000 or more: 1 and 2500000 become 3 s and 500000000 ns.
void _Utils_XQSleep(unsigned seconds, unsigned microseconds) {
  timespec t{static_cast<time_t>(seconds + microseconds / 1000000),
             static_cast<long>(microseconds % 1000000) * 1000};
  // Resume after a signal so the full pause is kept.
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Widens before subtracting so that a 32-bit long cannot overflow. From 4 s 900000 to 5 s 100
// gives 1000000 - 899900 = 100100; the result is negative when a is earlier.
long long _Utils_difftime(long aSeconds, long aMicroseconds, long bSeconds, long bMicroseconds) {
  return (static_cast<long long>(aSeconds) - bSeconds) * 1000000LL +
         (static_cast<long long>(aMicroseconds) - bMicroseconds);
}

// Writes exactly four bytes and no terminating NUL. Calls within the same second reseed with the
// same value and so produce the same characters.
void _Utils_createMagic(char* out) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  for (int i = 0; i < kMagicSize; ++i) out[i] = static_cast<char>('0' + std::rand() % kMagicSpread);
}
