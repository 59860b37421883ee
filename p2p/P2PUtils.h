#pragma once
// Device-ID text handling, addresses, interfaces, UDP sockets and time for the P2P library.

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdint>

struct t_dev_id;

inline constexpr int P2P_DID_TEXT_SIZE = 24;

// Normalises a device-ID text into `out` (the caller's 24 zeroed bytes): prefix letters, "-", the
// number as six digits, "-", suffix letters, upper case. `out` stays empty for an invalid text,
// including one whose normalised form would leave no room for the terminating NUL. Returns 0.
int _Utils_formatID(const char* text, char* out);
// Parses a normalised ID into its record (zero-filled first). Returns 1.
int _Utils_str2did(const char* text, t_dev_id* out);

// 1 for 10/8, 172.16/12, 192.168/16 and 169.254/16, else 0.
int _Utils_ifPrivateIP(sockaddr_in address);

inline constexpr int P2P_MAX_INTERFACES = 16;
// Lists the IPv4 interfaces that are up, in the system's order, at most `max`; an alias
// ("eth0:1") directly after its interface is left out. Returns the count, or -1.
int _Utils_GetIPAddresses(int sock, int max, char names[][IFNAMSIZ],
                          char addressTexts[][INET_ADDRSTRLEN], sockaddr_in* addresses);
// The LAN address to announce: the second listed interface (the first is loopback), 0.0.0.0 when
// only one is listed, with `port` (host order). `out` is untouched when none is listed. Returns the
// number of interfaces listed, or -1 when they cannot be read.
int _Utils_getRlanAddr(int sock, uint16_t port, sockaddr_in* out);

// A non-blocking UDP socket bound to any address and *port (0: the system's choice, stored back),
// with the socket-level `option` (SO_BROADCAST in this library) set. Returns it or -1.
int _Utils_GetSocket(unsigned* port, int option);
// A receive that failed with this error is tried again, at most P2P_RECV_RETRIES times over the
// life of a socket.
inline constexpr int P2P_RECV_RETRIES = 3;
bool _Utils_TransientRecvError(int error);
// Sends one datagram once the socket is writable; returns what the send returned.
int _Utils_SendUdpPkt(const void* data, int length, int sock, sockaddr_in destination);
int _Utils_CloseSocket(int sock);

void _Utils_XQSleep(unsigned seconds, unsigned microseconds);
// The microseconds from b to a.
long long _Utils_difftime(long aSeconds, long aMicroseconds, long bSeconds, long bMicroseconds);
// Four characters '0' + 0..74, from the process-wide random generator reseeded with the time.
void _Utils_createMagic(char* out);
