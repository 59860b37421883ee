#pragma once
// The P2P wire messages: every datagram is a 4-byte head (0xF1, type, big-endian body length) and a
// body laid out by type. Building and parsing live here and nowhere else; they touch no socket.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

struct data_Packet;

inline constexpr int P2P_MAX_DATAGRAM = 1440;
inline constexpr int P2P_HEAD_SIZE = 4;
inline constexpr int P2P_MAX_BODY = P2P_MAX_DATAGRAM - P2P_HEAD_SIZE;
inline constexpr int P2P_ADDR_SIZE = 16;
inline constexpr int P2P_DRW_HEAD_SIZE = 4;  // marker, channel, sequence number
inline constexpr int P2P_MAX_DRW_PAYLOAD = P2P_MAX_BODY - P2P_DRW_HEAD_SIZE;
inline constexpr int P2P_MAX_ACK_COUNT = (P2P_MAX_BODY - P2P_DRW_HEAD_SIZE) / 2;
inline constexpr int P2P_CHANNEL_COUNT = 8;
inline constexpr uint8_t P2P_DRW_MARK = 0xD1;
inline constexpr uint16_t P2P_SERVER_PORT = 32100;
inline constexpr uint16_t P2P_LAN_SEARCH_PORT = 32108;
// The messages sent more than once in a row: a LAN search goes out 6 times, 100 microseconds
// apart; a relay packet 3 times to each end of a relay order.
inline constexpr int P2P_LAN_SEARCH_COPIES = 6;
inline constexpr unsigned P2P_LAN_SEARCH_PAUSE_USEC = 100;
inline constexpr int P2P_RELAY_PACKET_COPIES = 3;

enum P2P_MSG_TYPE : uint16_t {
  MSG_HELLO = 0xF100,
  MSG_HELLO_ACK = 0xF101,
  MSG_RLY_TO = 0xF102,
  MSG_RLY_PKT = 0xF103,
  MSG_DEV_LGN = 0xF110,
  MSG_DEV_LGN_ACK = 0xF111,
  MSG_P2P_REQ = 0xF120,
  MSG_P2P_REQ_ACK = 0xF121,
  MSG_LAN_SEARCH = 0xF130,
  MSG_PUNCH_TO = 0xF140,
  MSG_PUNCH_PKT = 0xF141,
  MSG_P2P_RDY = 0xF142,
  MSG_LIST_REQ = 0xF167,
  MSG_LIST_REQ_ACK = 0xF169,
  MSG_RLY_HELLO = 0xF170,
  MSG_RLY_HELLO_ACK = 0xF171,
  MSG_RLY_PORT = 0xF172,
  MSG_RLY_PORT_ACK = 0xF173,
  MSG_RLY_REQ = 0xF180,
  MSG_RLY_REQ_ACK = 0xF181,
  MSG_HELLO_TO = 0xF182,
  MSG_HELLO_TO_ACK = 0xF183,
  MSG_RLY_RDY = 0xF184,
  MSG_SDEV_RUN = 0xF190,
  MSG_SDEV_LGN = 0xF191,
  MSG_DRW = 0xF1D0,
  MSG_DRW_ACK = 0xF1D1,
  MSG_ALIVE = 0xF1E0,
  MSG_ALIVE_ACK = 0xF1E1,
  MSG_CLOSE = 0xF1F0,
};

// Minimum bodies a receiver accepts, compared with the received length minus the head.
inline constexpr int _g_helloack_size = 16;
inline constexpr int _g_p2preqack_size = 4;
inline constexpr int _g_devlgnack_size = 4;
inline constexpr int _g_punchto_size = 16;
inline constexpr int _g_punchpkt_size = 20;
inline constexpr int _g_p2prdy_size = 20;
inline constexpr int _g_rlyreqack_size = 4;
inline constexpr int _g_rlyportack_size = 8;
inline constexpr int _g_helloto_size = 20;
inline constexpr int _g_hellotoack_size = 28;
inline constexpr int _g_rlyrdy_size = 20;
inline constexpr int _g_did_size = 20;
// A server's answer to a relay-node login: the login's device ID, then the node's public address;
// or that address alone (a body shorter than a login's device ID).
inline constexpr int P2P_SDEV_LGN_ACK_SIZE = _g_did_size + P2P_ADDR_SIZE;

// Result words of the servers' answers, read as one big-endian number.
inline constexpr uint32_t P2P_RESULT_ACCEPTED = 0;
inline constexpr uint32_t P2P_RESULT_INVALID_ID = 0xFF000000;
inline constexpr uint32_t P2P_RESULT_NOT_ONLINE = 0xFE000000;
inline constexpr uint32_t P2P_RESULT_ID_REFUSED = 0xFD000000;

// The session status a result word leads to: 0, -4, -6, -8, or -9 for a refusal not listed.
int p2p_result_status(uint32_t word);

// A device ID: prefix letters, number, suffix letters. On the wire 8 NUL-padded bytes, the number
// big-endian, 8 NUL-padded bytes.
struct t_dev_id {
  char prefix[8];
  uint32_t serial;
  char suffix[8];
  bool operator==(const t_dev_id&) const = default;
};
static_assert(sizeof(t_dev_id) == 20);

void p2p_put_did(uint8_t* out, const t_dev_id& id);
t_dev_id p2p_get_did(const uint8_t* in);

// The 16-byte address record: family 2 (big-endian), port and IPv4 address little-endian, 8 zeros.
void _Utils_Addr2rAddr(const sockaddr_in& addr, uint8_t* record);
// Always yields family 2, whatever the record says; returns 1.
int _Utils_rAddr2Addr(const uint8_t* record, sockaddr_in* out);

// The body fields a creator fills and the formatter writes. Pointers are the caller's and must stay
// valid until the message is formatted.
struct p2p_fields {
  t_dev_id devId;
  sockaddr_in addr[2];
  uint32_t result;   // result word
  uint8_t magic[4];  // relay ticket, or the bytes of a hello-to order
  uint16_t port;     // relay port, host order
  uint16_t natType;
  uint16_t version;
  uint8_t mode;
  uint8_t channel;
  uint16_t sn;  // host order
  const uint8_t* payload;
  int payloadLen;
  const uint16_t* sns;  // acknowledged numbers, host order
  int snCount;
  const sockaddr_in* relays;
  int relayCount;
};

// One datagram, received or being built; zero-filled when fresh.
struct p2p_message {
  int sock;
  sockaddr_in from;
  socklen_t fromLen;
  uint8_t data[P2P_MAX_DATAGRAM];
  int len;
  // Build state.
  int pos;
  int room;
  uint16_t head[2];  // 0xF1 and the type as one value, then the body length
  p2p_fields body;
  p2p_message* next;  // queue link
};

// Building: creators fill head and fields (-1 on failure, else 1), the formatter writes the bytes
// and returns the datagram length (-1 if the body does not fit), packers do both (-1 or 1).
void create_p2p_header(p2p_message* msg, uint16_t type, uint16_t bodyLen);
int format_p2p_header(p2p_message* msg);
int format_p2p_msg(p2p_message* msg);

int create_hello(p2p_message* msg);
int create_hello_ack(p2p_message* msg, const sockaddr_in& wan);
int create_rly_to(p2p_message* msg, const sockaddr_in& a, const sockaddr_in& b);
int create_rly_pkt(p2p_message* msg);
int create_dev_lgn(p2p_message* msg, const t_dev_id& id, uint16_t natType, uint16_t version,
                   const sockaddr_in& lan);
int create_dev_lgn_ack(p2p_message* msg, uint32_t result);
int create_p2p_req(p2p_message* msg, const t_dev_id& id, const sockaddr_in& lan);
int create_p2p_req_ack(p2p_message* msg, uint32_t result);
int create_lan_search(p2p_message* msg);
int create_punch_to(p2p_message* msg, const sockaddr_in& target);
int create_punch_pkt(p2p_message* msg, const t_dev_id& id);
int create_p2p_rdy(p2p_message* msg, const t_dev_id& id);
int create_list_req(p2p_message* msg, const t_dev_id& id);
int create_list_req_ack(p2p_message* msg, const sockaddr_in* relays, int count);
int create_rly_hello(p2p_message* msg);
int create_rly_hello_ack(p2p_message* msg);
int create_rly_port(p2p_message* msg);
int create_rly_port_ack(p2p_message* msg, const uint8_t* ticket, uint16_t port);
int create_rly_req(p2p_message* msg, const t_dev_id& id, uint16_t relayPort,
                   const sockaddr_in& relay, const uint8_t* ticket);
int create_rly_req_ack(p2p_message* msg, uint32_t result);
int create_hello_to(p2p_message* msg, const sockaddr_in& relay, const uint8_t* order);
int create_hello_to_ack(p2p_message* msg, const uint8_t* order, const t_dev_id& id, uint8_t mode);
int create_rly_rdy(p2p_message* msg, const t_dev_id& id);
int create_sdev_lgn(p2p_message* msg, const t_dev_id& id);
int create_sdev_lgn_ack(p2p_message* msg, const t_dev_id& id, const sockaddr_in& wan);
int create_drw(p2p_message* msg, uint8_t channel, const data_Packet* pkt);
int create_drw_ack(p2p_message* msg, uint8_t channel, const uint16_t* sns, int count);
int create_alive(p2p_message* msg);
int create_alive_ack(p2p_message* msg);
int create_close(p2p_message* msg);

int pack_hello(p2p_message* msg);
int pack_helloAck(p2p_message* msg, const sockaddr_in& wan);
int pack_rlyTo(p2p_message* msg, const sockaddr_in& a, const sockaddr_in& b);
int pack_rlyPkt(p2p_message* msg);
int pack_devLgn(p2p_message* msg, const t_dev_id& id, uint16_t natType, uint16_t version,
                const sockaddr_in& lan);
int pack_devLgnAck(p2p_message* msg, uint32_t result);
int pack_p2pReq(p2p_message* msg, const t_dev_id& id, const sockaddr_in& lan);
int pack_p2pReqAck(p2p_message* msg, uint32_t result);
int pack_lanSearch(p2p_message* msg);
int pack_punchTo(p2p_message* msg, const sockaddr_in& target);
int pack_punchPkt(p2p_message* msg, const t_dev_id& id);
int pack_p2pRdy(p2p_message* msg, const t_dev_id& id);
int pack_listReq(p2p_message* msg, const t_dev_id& id);
int pack_listReqAck(p2p_message* msg, const sockaddr_in* relays, int count);
int pack_rlyHello(p2p_message* msg);
int pack_rlyHelloAck(p2p_message* msg);
int pack_rlyPort(p2p_message* msg);
int pack_rlyPortAck(p2p_message* msg, const uint8_t* ticket, uint16_t port);
int pack_rlyReq(p2p_message* msg, const t_dev_id& id, uint16_t relayPort, const sockaddr_in& relay,
                const uint8_t* ticket);
int pack_rlyReqAck(p2p_message* msg, uint32_t result);
int pack_helloTo(p2p_message* msg, const sockaddr_in& relay, const uint8_t* order);
int pack_helloToAck(p2p_message* msg, const uint8_t* order, const t_dev_id& id, uint8_t mode);
int pack_rlyRdy(p2p_message* msg, const t_dev_id& id);
int pack_sdevLgn(p2p_message* msg, const t_dev_id& id);
int pack_sdevLgnAck(p2p_message* msg, const t_dev_id& id, const sockaddr_in& wan);
int pack_drw(p2p_message* msg, uint8_t channel, const data_Packet* pkt);
int pack_drwAck(p2p_message* msg, uint8_t channel, const uint16_t* sns, int count);
int pack_alive(p2p_message* msg);
int pack_aliveAck(p2p_message* msg);
int pack_close(p2p_message* msg);

// A received datagram taken apart. Only the fields of its type are set; pointers and lists point
// into the datagram, which must outlive the view.
struct p2p_view {
  uint16_t type;
  int bodyLen;  // received length minus the head, whatever the head's length field says
  const uint8_t* body;
  t_dev_id devId;
  sockaddr_in addr[2];
  uint32_t result;
  uint8_t magic[4];
  uint16_t port;
  uint16_t natType;
  uint16_t version;
  uint8_t mode;
  uint8_t channel;
  uint16_t sn;
  const uint8_t* payload;  // data: the datagram minus 8 bytes
  int payloadLen;
  bool hasAddr;            // relay-node login: a server's answer, whose address is addr[0]
  uint32_t declaredCount;  // relay list answer and acknowledgement: the count as sent
  int listCount;           // the records or numbers the datagram really holds, at most declared
  const uint8_t* list;
};

enum P2P_DECODE : int {
  P2P_DECODE_OK = 0,
  P2P_DECODE_DROP = -1,   // too short for a head, not 0xF1, unknown type, or a channel above 7
  P2P_DECODE_SHORT = -2,  // a known type whose body is below its minimum; only `type` is set
};

int p2p_decode(const uint8_t* data, int len, p2p_view* out);
// The i-th record of a relay list answer and the i-th number of an acknowledgement (i < listCount).
sockaddr_in p2p_view_relay(const p2p_view& view, int i);
uint16_t p2p_view_ack_sn(const p2p_view& view, int i);
