#pragma once
// The P2P session library's interface: result codes and the records its callers fill or read.

#include <netinet/in.h>

#include <cstdint>

// Results of every PPPP_ call and the values of a session's status. Negative values are failures.
enum PPPP_RESULT : int {
  PPPP_OK = 0,
  PPPP_CONNECTING_RELAY = 1,  // still connecting: asking for a relay
  PPPP_CONNECTING = 2,        // still connecting: asking the servers and punching
  PPPP_ERR_NOT_INITIALIZED = -1,
  PPPP_ERR_ALREADY_INITIALIZED = -2,
  PPPP_ERR_TIME_OUT = -3,
  PPPP_ERR_INVALID_ID = -4,
  PPPP_ERR_BAD_INIT_STRING = -5,
  PPPP_ERR_DEVICE_NOT_ONLINE = -6,
  PPPP_ERR_BAD_SERVER_LIST = -7,
  PPPP_ERR_ID_REFUSED = -8,
  PPPP_ERR_REFUSED = -9,
  PPPP_ERR_PUNCH_FAILED = -10,
  PPPP_ERR_INVALID_HANDLE = -11,
  PPPP_ERR_CLOSED_BY_PEER = -12,
  PPPP_ERR_PEER_SILENT = -13,
  PPPP_ERR_NO_CHANNEL = -14,
  PPPP_ERR_SEND_QUEUE_FULL = -15,
  PPPP_ERR_NO_FREE_SLOT = -17,
  PPPP_ERR_NO_SOCKET = -18,
  PPPP_ERR_CONNECT_BROKEN = -19,
  PPPP_ERR_OUT_OF_MEMORY = -22,
};

// PPPP_Session::mode: the part a session plays.
enum PPPP_SESSION_MODE : uint8_t {
  PPPP_SESSION_CLIENT = 0,
  PPPP_SESSION_DEVICE = 1,
  PPPP_SESSION_RELAY_NODE = 2,
};

// PPPP_Session::connectionKind: the path a session connected by.
enum PPPP_CONNECTION_KIND : uint8_t {
  PPPP_CONNECTION_DIRECT = 0,
  PPPP_CONNECTION_RELAYED = 1,
  PPPP_CONNECTION_NONE = 2,  // not yet connected
};

// What PPPP_Check reports of a connected session.
struct PPPP_Session {
  int32_t socket;
  sockaddr_in remoteAddr;  // the camera itself (direct) or the relay
  sockaddr_in localAddr;   // this side's LAN address and the socket's port
  sockaddr_in wanAddr;     // this side's public address as a server saw it
  uint32_t connectTime;    // whole seconds since the session was created
  char did[24];            // normalised device ID, NUL-terminated
  uint8_t mode;            // a PPPP_SESSION_MODE
  uint8_t connectionKind;  // a PPPP_CONNECTION_KIND
  uint8_t reserved[2];
};
static_assert(sizeof(PPPP_Session) == 84);

// PPPP_NetInfo::natType, named after the answers that lead to it; what a type means to a server
// is the server's affair. Types 3 and 4 are final.
enum PPPP_NAT_TYPE : uint8_t {
  PPPP_NAT_UNKNOWN = 0,
  PPPP_NAT_SOURCE_PORT_CHANGED = 1,  // an answer came from another port than the first answer
  PPPP_NAT_STEADY = 2,               // the answers agree
  PPPP_NAT_PUBLIC_IS_SOURCE = 3,     // a changed public port, and it is the first answer's source
  PPPP_NAT_PROBE_ANSWERED = 4,       // the probe server answered
  PPPP_NAT_PUBLIC_IP_CHANGED = 8,    // servers saw other public addresses; also the start value
};

// What network detection found. The texts carry no terminating NUL when they fill their field.
struct PPPP_NetInfo {
  uint8_t helloSent;
  uint8_t serverAnswered;
  uint8_t helloAnswered;
  uint8_t natType;  // a PPPP_NAT_TYPE
  char lanIP[16];
  char wanIP[16];
};
static_assert(sizeof(PPPP_NetInfo) == 36);

// The flat interface. Session handles are slot numbers 0 to 31; every function may be called from
// any thread.
int PPPP_GetAPIVersion();
int PPPP_Initialize(const char* initString);
int PPPP_DeInitialize();
int PPPP_NetworkDetect(PPPP_NetInfo* info, unsigned short udpPort);
int PPPP_Connect(const char* did, char bEnableLanSearch, unsigned short udpPort);
int PPPP_Connect_Break();
// PPPP_Connect_Break for the connects of one device ID only, so that one camera's stop leaves
// the other cameras' connects alone.
int PPPP_Connect_Break_DID(const char* did);
int PPPP_Listen_Break();
int PPPP_Check(int handle, PPPP_Session* info);
int PPPP_Check_Buffer(int handle, unsigned char channel, unsigned* writeSize, unsigned* readSize);
// Waits at most `timeout` microseconds; *size holds the bytes copied by this call on every return.
int PPPP_Read(int handle, unsigned char channel, char* buf, int* size, unsigned timeout);
int PPPP_Write(int handle, unsigned char channel, const char* buf, int size);
int PPPP_ForceClose(int handle);

// A relay node: a session that introduces a client and a device the servers send to it and then
// carries their traffic. Returns its handle (closed with PPPP_ForceClose) or a negative result;
// the library keeps the latest one as its relay node, which GetSuperDev returns (-1 when there is
// none) with its flag.
int SuperDevCreate(const char* did, unsigned short udpPort);
int GetSuperDev(int* flag);
