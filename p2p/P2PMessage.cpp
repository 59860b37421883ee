/*
 * Turns the fields of a P2P message into datagram bytes and datagram bytes back into fields. On
 * the way out, a creator stores the values and the announced body length in the message, then
 * format_p2p_msg writes head and body through a bounded cursor and accepts the result only if the
 * written size matches the announcement. The pack functions chain those two steps, so a caller can
 * send data[0..len) once one returns 1. On the way in, p2p_decode checks the type and a minimum
 * body size before it reads fields by fixed offset. A layout change therefore has to be made in
 * the creator's length, the formatter, minimum_body and the decoder together.
 */
#include "p2p/P2PMessage.h"

#include <algorithm>
#include <cstring>

#include "p2p/DataPacket.h"
#include "p2p/PPPP_API.h"

namespace {

// Relay records that fit behind the 4-byte count: (1436 - 4) / 16 gives 89, for a body of 1428
// bytes.
constexpr int kMaxRelayRecords = (P2P_MAX_BODY - 4) / P2P_ADDR_SIZE;

// The put and get helpers work one byte at a time, so the buffer needs no alignment and the result
// does not depend on the host's byte order. The wire mixes both orders, so the suffix chosen at
// each call is part of the format.
void put16be(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void put16le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32be(uint8_t* p, uint32_t v) {
  put16be(p, static_cast<uint16_t>(v >> 16));
  put16be(p + 2, static_cast<uint16_t>(v));
}
void put32le(uint8_t* p, uint32_t v) {
  put16le(p, static_cast<uint16_t>(v));
  put16le(p + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t get16be(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint16_t get16le(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }
// Widening to uint32_t before the shift matters: a uint16_t would be promoted to int, and a high
// half of 0x8000 or more would be shifted into the sign bit.
uint32_t get32be(const uint8_t* p) { return uint32_t{get16be(p)} << 16 | get16be(p + 2); }
uint32_t get32le(const uint8_t* p) { return uint32_t{get16le(p + 2)} << 16 | get16le(p); }

// Appends body fields at the message's cursor; a write that does not fit marks the message failed
// instead of running past the buffer.
class BodyWriter {
 public:
  // Works directly on the message's pos and room, so format_p2p_header must have set them first.
  // The writer keeps only a pointer and must not outlive the message.
  explicit BodyWriter(p2p_message* msg) : m_msg(msg) {}

  bool failed() const { return m_failed; }

  void bytes(const void* src, int n) {
    if (uint8_t* p = take(n)) std::memcpy(p, src, static_cast<size_t>(n));
  }
  void zeros(int n) {
    if (uint8_t* p = take(n)) std::memset(p, 0, static_cast<size_t>(n));
  }
  void u8(uint8_t v) { bytes(&v, 1); }
  void be16(uint16_t v) {
    if (uint8_t* p = take(2)) put16be(p, v);
  }
  void le16(uint16_t v) {
    if (uint8_t* p = take(2)) put16le(p, v);
  }
  void be32(uint32_t v) {
    if (uint8_t* p = take(4)) put32be(p, v);
  }
  void le32(uint32_t v) {
    if (uint8_t* p = take(4)) put32le(p, v);
  }
  void addr(const sockaddr_in& a) {
    if (uint8_t* p = take(P2P_ADDR_SIZE)) _Utils_Addr2rAddr(a, p);
  }
  void did(const t_dev_id& id) {
    if (uint8_t* p = take(_g_did_size)) p2p_put_did(p, id);
  }

 private:
  // Reserves n bytes and moves the cursor, or returns null without moving it. Failure is sticky:
  // after one refused field even a smaller one that would fit is refused, so no later field can
  // land at the wrong offset. This lets the formatter write all fields and ask failed() once at
  // the end.
  uint8_t* take(int n) {
    if (m_failed || n < 0 || n > m_msg->room) {
      m_failed = true;
      return nullptr;
    }
    uint8_t* p = m_msg->data + m_msg->pos;
    m_msg->pos += n;
    m_msg->room -= n;
    return p;
  }

  p2p_message* m_msg;
  bool m_failed = false;
};

// The range check comes before the cast, so the length cannot be cut to 16 bits. Creators store
// their fields before calling this, so a -1 here leaves those fields changed but the head
// untouched.
int create(p2p_message* msg, uint16_t type, int bodyLen) {
  if (bodyLen < 0 || bodyLen > P2P_MAX_BODY) return -1;
  create_p2p_header(msg, type, static_cast<uint16_t>(bodyLen));
  return 1;
}

// The creator runs while the arguments are evaluated, so its result is known on entry. After a
// failed create the head may still describe an earlier message, and formatting is skipped so that
// one is not rebuilt by mistake.
int pack(p2p_message* msg, int created) {
  if (created < 0) return -1;
  return format_p2p_msg(msg) < 0 ? -1 : 1;
}

// The smallest body a receiver accepts per type; -1 for a type outside the catalogue. Types the
// client never reads still get the size of their layout so that no reader runs past the datagram.
int minimum_body(uint16_t type) {
  switch (type) {
    case MSG_HELLO:
    case MSG_RLY_PKT:
    case MSG_LAN_SEARCH:
    case MSG_RLY_HELLO:
    case MSG_RLY_HELLO_ACK:
    case MSG_RLY_PORT:
    case MSG_SDEV_RUN:
    case MSG_ALIVE:
    case MSG_ALIVE_ACK:
    case MSG_CLOSE:
      return 0;
    case MSG_HELLO_ACK:
      return _g_helloack_size;
    case MSG_RLY_TO:
      return 2 * P2P_ADDR_SIZE;
    case MSG_DEV_LGN:
    case MSG_RLY_REQ:
      // Both layouts add up to 40: a login is ID 20, two 16-bit values 4 and address 16; a relay
      // request is ID 20, address 16 and ticket 4.
      return 40;
    case MSG_DEV_LGN_ACK:
      return _g_devlgnack_size;
    case MSG_P2P_REQ:
      return _g_did_size + P2P_ADDR_SIZE;
    case MSG_P2P_REQ_ACK:
      return _g_p2preqack_size;
    case MSG_PUNCH_TO:
      return _g_punchto_size;
    case MSG_PUNCH_PKT:
      return _g_punchpkt_size;
    case MSG_P2P_RDY:
      return _g_p2prdy_size;
    case MSG_LIST_REQ:
      return _g_did_size;
    case MSG_SDEV_LGN:
      // Smaller than a device ID, because the answer to a relay-node login may be a bare 16-byte
      // address under the same type.
      return P2P_ADDR_SIZE;
    case MSG_LIST_REQ_ACK:
      // Only the count is required, so an answer that lists no relays is still valid.
      return 4;
    case MSG_RLY_PORT_ACK:
      return _g_rlyportack_size;
    case MSG_RLY_REQ_ACK:
      return _g_rlyreqack_size;
    case MSG_HELLO_TO:
      return _g_helloto_size;
    case MSG_HELLO_TO_ACK:
      return _g_hellotoack_size;
    case MSG_RLY_RDY:
      return _g_rlyrdy_size;
    case MSG_DRW:
    case MSG_DRW_ACK:
      return P2P_DRW_HEAD_SIZE;
    default:
      return -1;
  }
}

// A list after a 4-byte count: only the entries the datagram really holds count, whatever the
// sender declared.
void set_list(p2p_view* out, uint32_t declared, int entrySize) {
  out->declaredCount = declared;
  // Both callers' types have a minimum body of 4, so the subtraction cannot go negative. A 40-byte
  // body that declares 5 records of 16 bytes holds (40 - 4) / 16 = 2, so listCount becomes 2 while
  // declaredCount stays 5; the 4 bytes left over are ignored.
  const uint32_t present = static_cast<uint32_t>(out->bodyLen - 4) / entrySize;
  out->listCount = static_cast<int>(std::min(declared, present));
  out->list = out->body + 4;
}

}  // namespace

// Expects the word as get32be reads it: the bytes FE 00 00 00 become 0xFE000000 and give the
// not-online status. Any value without its own case, such as 1, counts as a refusal.
int p2p_result_status(uint32_t word) {
  switch (word) {
    case P2P_RESULT_ACCEPTED:
      return PPPP_OK;
    case P2P_RESULT_INVALID_ID:
      return PPPP_ERR_INVALID_ID;
    case P2P_RESULT_NOT_ONLINE:
      return PPPP_ERR_DEVICE_NOT_ONLINE;
    case P2P_RESULT_ID_REFUSED:
      return PPPP_ERR_ID_REFUSED;
    default:
      return PPPP_ERR_REFUSED;
  }
}

// Writes exactly 20 bytes, which the caller must have reserved. The letters are copied as raw
// bytes, padding included; only the serial is converted.
void p2p_put_did(uint8_t* out, const t_dev_id& id) {
  std::memcpy(out, id.prefix, 8);
  put32be(out + 8, id.serial);
  std::memcpy(out + 12, id.suffix, 8);
}

// Needs 20 readable bytes. A prefix or suffix that uses all 8 bytes arrives without a terminating
// NUL, so neither may be treated as a C string.
t_dev_id p2p_get_did(const uint8_t* in) {
  t_dev_id id{};
  std::memcpy(id.prefix, in, 8);
  id.serial = get32be(in + 8);
  std::memcpy(id.suffix, in + 12, 8);
  return id;
}

void _Utils_Addr2rAddr(const sockaddr_in& addr, uint8_t* record) {
  // Supplies the 8 trailing zeros, since the fields below fill only the first 8 bytes.
  std::memset(record, 0, P2P_ADDR_SIZE);
  put16be(record, AF_INET);
  put16le(record + 2, ntohs(addr.sin_port));
  put32le(record + 4, ntohl(addr.sin_addr.s_addr));
}

int _Utils_rAddr2Addr(const uint8_t* record, sockaddr_in* out) {
  *out = sockaddr_in{};
  out->sin_family = AF_INET;
  // The reverse of the write: the little-endian value is read into host order, then put into the
  // network order that sockaddr_in requires.
  out->sin_port = htons(get16le(record + 2));
  out->sin_addr.s_addr = htonl(get32le(record + 4));
  return 1;
}

// Keeps both values in host order in head[]; nothing reaches the data buffer until the message is
// formatted.
void create_p2p_header(p2p_message* msg, uint16_t type, uint16_t bodyLen) {
  msg->head[0] = type;
  msg->head[1] = bodyLen;
}

int format_p2p_header(p2p_message* msg) {
  put16be(msg->data, msg->head[0]);
  put16be(msg->data + 2, msg->head[1]);
  // Resets the cursor to the start of the body with the full body size free, so formatting the
  // same message again starts over instead of appending.
  msg->pos = P2P_HEAD_SIZE;
  msg->room = P2P_MAX_BODY;
  return P2P_HEAD_SIZE;
}

// Chooses the layout from head[0] and writes the fields in wire order. On failure it returns -1
// with len unchanged, though data may already hold a partly written body.
int format_p2p_msg(p2p_message* msg) {
  format_p2p_header(msg);
  const p2p_fields& f = msg->body;
  BodyWriter w(msg);
  switch (msg->head[0]) {
    case MSG_HELLO_ACK:
    case MSG_PUNCH_TO:
      w.addr(f.addr[0]);
      break;
    case MSG_RLY_TO:
      w.addr(f.addr[0]);
      w.addr(f.addr[1]);
      break;
    case MSG_DEV_LGN:
      w.did(f.devId);
      // These two numbers go out little-endian, unlike the serial just before them.
      w.le16(f.natType);
      w.le16(f.version);
      w.addr(f.addr[0]);
      break;
    case MSG_DEV_LGN_ACK:
    case MSG_P2P_REQ_ACK:
    case MSG_RLY_REQ_ACK:
      w.be32(f.result);
      break;
    case MSG_P2P_REQ:
      w.did(f.devId);
      w.addr(f.addr[0]);
      break;
    case MSG_PUNCH_PKT:
    case MSG_P2P_RDY:
    case MSG_LIST_REQ:
    case MSG_RLY_RDY:
      w.did(f.devId);
      break;
    case MSG_SDEV_LGN:
      w.did(f.devId);
      // The login and its answer share one type, so the announced length is what tells them apart:
      // 20 bytes is the ID alone, 36 adds the address.
      if (msg->head[1] == P2P_SDEV_LGN_ACK_SIZE) w.addr(f.addr[0]);
      break;
    case MSG_LIST_REQ_ACK:
      // This count is little-endian, while the count of an acknowledgement below is big-endian.
      w.le32(static_cast<uint32_t>(f.relayCount));
      for (int i = 0; i < f.relayCount; ++i) w.addr(f.relays[i]);
      break;
    case MSG_RLY_PORT_ACK:
      w.bytes(f.magic, 4);
      w.be16(f.port);
      // Pads ticket 4 and port 2 to the announced 8 bytes.
      w.zeros(2);
      break;
    case MSG_RLY_REQ:
      w.did(f.devId);
      w.addr(f.addr[0]);
      w.bytes(f.magic, 4);
      break;
    case MSG_HELLO_TO:
      w.addr(f.addr[0]);
      w.bytes(f.magic, 4);
      break;
    case MSG_HELLO_TO_ACK:
      w.bytes(f.magic, 4);
      w.did(f.devId);
      w.u8(f.mode);
      // Order 4, ID 20 and mode 1 make 25 bytes; three zeros bring the body to the announced 28.
      w.zeros(3);
      break;
    case MSG_DRW:
      w.u8(P2P_DRW_MARK);
      w.u8(f.channel);
      w.be16(f.sn);
      w.bytes(f.payload, f.payloadLen);
      break;
    case MSG_DRW_ACK:
      w.u8(P2P_DRW_MARK);
      w.u8(f.channel);
      w.be16(static_cast<uint16_t>(f.snCount));
      for (int i = 0; i < f.snCount; ++i) w.be16(f.sns[i]);
      break;
    // A type without a case writes nothing, so it passes the size check below only if its
    // announced length is 0.
    default:
      break;  // empty bodies
  }
  // The body written must be exactly what the creator announced in the head.
  if (w.failed() || msg->pos != P2P_HEAD_SIZE + msg->head[1]) return -1;
  // Set only after the size check, so a successful format is the one place here that gives the
  // message a new length.
  msg->len = msg->pos;
  return msg->len;
}

int create_hello(p2p_message* msg) { return create(msg, MSG_HELLO, 0); }

int create_hello_ack(p2p_message* msg, const sockaddr_in& wan) {
  msg->body.addr[0] = wan;
  return create(msg, MSG_HELLO_ACK, P2P_ADDR_SIZE);
}

int create_rly_to(p2p_message* msg, const sockaddr_in& a, const sockaddr_in& b) {
  msg->body.addr[0] = a;
  msg->body.addr[1] = b;
  return create(msg, MSG_RLY_TO, 2 * P2P_ADDR_SIZE);
}

int create_rly_pkt(p2p_message* msg) { return create(msg, MSG_RLY_PKT, 0); }

int create_dev_lgn(p2p_message* msg, const t_dev_id& id, uint16_t natType, uint16_t version,
                   const sockaddr_in& lan) {
  msg->body.devId = id;
  msg->body.natType = natType;
  msg->body.version = version;
  msg->body.addr[0] = lan;
  return create(msg, MSG_DEV_LGN, _g_did_size + 4 + P2P_ADDR_SIZE);
}

int create_dev_lgn_ack(p2p_message* msg, uint32_t result) {
  msg->body.result = result;
  return create(msg, MSG_DEV_LGN_ACK, 4);
}

int create_p2p_req(p2p_message* msg, const t_dev_id& id, const sockaddr_in& lan) {
  msg->body.devId = id;
  msg->body.addr[0] = lan;
  return create(msg, MSG_P2P_REQ, _g_did_size + P2P_ADDR_SIZE);
}

int create_p2p_req_ack(p2p_message* msg, uint32_t result) {
  msg->body.result = result;
  return create(msg, MSG_P2P_REQ_ACK, 4);
}

int create_lan_search(p2p_message* msg) { return create(msg, MSG_LAN_SEARCH, 0); }

int create_punch_to(p2p_message* msg, const sockaddr_in& target) {
  msg->body.addr[0] = target;
  return create(msg, MSG_PUNCH_TO, P2P_ADDR_SIZE);
}

namespace {
// Shared by the five messages whose whole body is a device ID; they differ only in type.
int create_with_did(p2p_message* msg, uint16_t type, const t_dev_id& id) {
  msg->body.devId = id;
  return create(msg, type, _g_did_size);
}
}  // namespace

int create_punch_pkt(p2p_message* msg, const t_dev_id& id) {
  return create_with_did(msg, MSG_PUNCH_PKT, id);
}
int create_p2p_rdy(p2p_message* msg, const t_dev_id& id) {
  return create_with_did(msg, MSG_P2P_RDY, id);
}
int create_list_req(p2p_message* msg, const t_dev_id& id) {
  return create_with_did(msg, MSG_LIST_REQ, id);
}
int create_rly_rdy(p2p_message* msg, const t_dev_id& id) {
  return create_with_did(msg, MSG_RLY_RDY, id);
}
int create_sdev_lgn(p2p_message* msg, const t_dev_id& id) {
  return create_with_did(msg, MSG_SDEV_LGN, id);
}
// Uses the login's own type with a 36-byte body; that length makes the formatter append the
// address and the decoder look for it.
int create_sdev_lgn_ack(p2p_message* msg, const t_dev_id& id, const sockaddr_in& wan) {
  msg->body.devId = id;
  msg->body.addr[0] = wan;
  return create(msg, MSG_SDEV_LGN, P2P_SDEV_LGN_ACK_SIZE);
}

int create_list_req_ack(p2p_message* msg, const sockaddr_in* relays, int count) {
  // A null list is accepted only with a count of 0. The upper limit also keeps the length computed
  // below within the body size.
  if (count < 0 || count > kMaxRelayRecords || (count > 0 && !relays)) return -1;
  // Stores the pointer, not the records; they are read when the message is formatted. The pack
  // function does that within the same call, but a caller that creates and formats separately must
  // keep the array alive in between.
  msg->body.relays = relays;
  msg->body.relayCount = count;
  return create(msg, MSG_LIST_REQ_ACK, 4 + count * P2P_ADDR_SIZE);
}

int create_rly_hello(p2p_message* msg) { return create(msg, MSG_RLY_HELLO, 0); }
int create_rly_hello_ack(p2p_message* msg) { return create(msg, MSG_RLY_HELLO_ACK, 0); }
int create_rly_port(p2p_message* msg) { return create(msg, MSG_RLY_PORT, 0); }

// Reads exactly 4 bytes from ticket, whatever follows them. The port is given in host order.
int create_rly_port_ack(p2p_message* msg, const uint8_t* ticket, uint16_t port) {
  std::memcpy(msg->body.magic, ticket, 4);
  msg->body.port = port;
  return create(msg, MSG_RLY_PORT_ACK, 8);
}

// The address sent is put together from two sources: the IP comes from relay, the port from
// relayPort in host order. The port inside relay is ignored, so passing the relay's usual address
// does not change the requested port.
int create_rly_req(p2p_message* msg, const t_dev_id& id, uint16_t relayPort,
                   const sockaddr_in& relay, const uint8_t* ticket) {
  msg->body.devId = id;
  msg->body.addr[0] = sockaddr_in{};
  msg->body.addr[0].sin_family = AF_INET;
  msg->body.addr[0].sin_port = htons(relayPort);
  msg->body.addr[0].sin_addr = relay.sin_addr;
  std::memcpy(msg->body.magic, ticket, 4);
  return create(msg, MSG_RLY_REQ, _g_did_size + P2P_ADDR_SIZE + 4);
}

int create_rly_req_ack(p2p_message* msg, uint32_t result) {
  msg->body.result = result;
  return create(msg, MSG_RLY_REQ_ACK, 4);
}

int create_hello_to(p2p_message* msg, const sockaddr_in& relay, const uint8_t* order) {
  msg->body.addr[0] = relay;
  std::memcpy(msg->body.magic, order, 4);
  return create(msg, MSG_HELLO_TO, P2P_ADDR_SIZE + 4);
}

int create_hello_to_ack(p2p_message* msg, const uint8_t* order, const t_dev_id& id, uint8_t mode) {
  std::memcpy(msg->body.magic, order, 4);
  msg->body.devId = id;
  msg->body.mode = mode;
  return create(msg, MSG_HELLO_TO_ACK, 4 + _g_did_size + 4);
}

int create_drw(p2p_message* msg, uint8_t channel, const data_Packet* pkt) {
  // With the length capped at 1432, the 4 bytes of data head and the payload fill at most the
  // 1436-byte body. A packet above the cap is refused, not split.
  if (!pkt || channel >= P2P_CHANNEL_COUNT || pkt->len > P2P_MAX_DRW_PAYLOAD) return -1;
  msg->body.channel = channel;
  msg->body.sn = pkt->sn;
  // Borrowed from the packet, so the packet must not be freed before formatting.
  msg->body.payload = pkt->payload;
  msg->body.payloadLen = static_cast<int>(pkt->len);
  return create(msg, MSG_DRW, P2P_DRW_HEAD_SIZE + static_cast<int>(pkt->len));
}

int create_drw_ack(p2p_message* msg, uint8_t channel, const uint16_t* sns, int count) {
  // At most 716 numbers fit: 4 + 2 * 716 = 1436, exactly a full body. A count of 0 is valid and
  // needs no array.
  if (channel >= P2P_CHANNEL_COUNT || count < 0 || count > P2P_MAX_ACK_COUNT || (count > 0 && !sns))
    return -1;
  msg->body.channel = channel;
  msg->body.sns = sns;
  msg->body.snCount = count;
  return create(msg, MSG_DRW_ACK, P2P_DRW_HEAD_SIZE + 2 * count);
}

int create_alive(p2p_message* msg) { return create(msg, MSG_ALIVE, 0); }
int create_alive_ack(p2p_message* msg) { return create(msg, MSG_ALIVE_ACK, 0); }
int create_close(p2p_message* msg) { return create(msg, MSG_CLOSE, 0); }

// On 1 the datagram is ready in data with its size in len. On -1 len still holds its earlier
// value, so the result must be checked before sending.
int pack_hello(p2p_message* msg) { return pack(msg, create_hello(msg)); }
int pack_helloAck(p2p_message* msg, const sockaddr_in& wan) {
  return pack(msg, create_hello_ack(msg, wan));
}
int pack_rlyTo(p2p_message* msg, const sockaddr_in& a, const sockaddr_in& b) {
  return pack(msg, create_rly_to(msg, a, b));
}
int pack_rlyPkt(p2p_message* msg) { return pack(msg, create_rly_pkt(msg)); }
int pack_devLgn(p2p_message* msg, const t_dev_id& id, uint16_t natType, uint16_t version,
                const sockaddr_in& lan) {
  return pack(msg, create_dev_lgn(msg, id, natType, version, lan));
}
int pack_devLgnAck(p2p_message* msg, uint32_t result) {
  return pack(msg, create_dev_lgn_ack(msg, result));
}
int pack_p2pReq(p2p_message* msg, const t_dev_id& id, const sockaddr_in& lan) {
  return pack(msg, create_p2p_req(msg, id, lan));
}
int pack_p2pReqAck(p2p_message* msg, uint32_t result) {
  return pack(msg, create_p2p_req_ack(msg, result));
}
int pack_lanSearch(p2p_message* msg) { return pack(msg, create_lan_search(msg)); }
int pack_punchTo(p2p_message* msg, const sockaddr_in& target) {
  return pack(msg, create_punch_to(msg, target));
}
int pack_punchPkt(p2p_message* msg, const t_dev_id& id) {
  return pack(msg, create_punch_pkt(msg, id));
}
int pack_p2pRdy(p2p_message* msg, const t_dev_id& id) { return pack(msg, create_p2p_rdy(msg, id)); }
int pack_listReq(p2p_message* msg, const t_dev_id& id) {
  return pack(msg, create_list_req(msg, id));
}
int pack_listReqAck(p2p_message* msg, const sockaddr_in* relays, int count) {
  return pack(msg, create_list_req_ack(msg, relays, count));
}
int pack_rlyHello(p2p_message* msg) { return pack(msg, create_rly_hello(msg)); }
int pack_rlyHelloAck(p2p_message* msg) { return pack(msg, create_rly_hello_ack(msg)); }
int pack_rlyPort(p2p_message* msg) { return pack(msg, create_rly_port(msg)); }
int pack_rlyPortAck(p2p_message* msg, const uint8_t* ticket, uint16_t port) {
  return pack(msg, create_rly_port_ack(msg, ticket, port));
}
int pack_rlyReq(p2p_message* msg, const t_dev_id& id, uint16_t relayPort, const sockaddr_in& relay,
                const uint8_t* ticket) {
  return pack(msg, create_rly_req(msg, id, relayPort, relay, ticket));
}
int pack_rlyReqAck(p2p_message* msg, uint32_t result) {
  return pack(msg, create_rly_req_ack(msg, result));
}
int pack_helloTo(p2p_message* msg, const sockaddr_in& relay, const uint8_t* order) {
  return pack(msg, create_hello_to(msg, relay, order));
}
int pack_helloToAck(p2p_message* msg, const uint8_t* order, const t_dev_id& id, uint8_t mode) {
  return pack(msg, create_hello_to_ack(msg, order, id, mode));
}
int pack_rlyRdy(p2p_message* msg, const t_dev_id& id) { return pack(msg, create_rly_rdy(msg, id)); }
int pack_sdevLgn(p2p_message* msg, const t_dev_id& id) {
  return pack(msg, create_sdev_lgn(msg, id));
}
int pack_sdevLgnAck(p2p_message* msg, const t_dev_id& id, const sockaddr_in& wan) {
  return pack(msg, create_sdev_lgn_ack(msg, id, wan));
}
int pack_drw(p2p_message* msg, uint8_t channel, const data_Packet* pkt) {
  return pack(msg, create_drw(msg, channel, pkt));
}
int pack_drwAck(p2p_message* msg, uint8_t channel, const uint16_t* sns, int count) {
  return pack(msg, create_drw_ack(msg, channel, sns, count));
}
int pack_alive(p2p_message* msg) { return pack(msg, create_alive(msg)); }
int pack_aliveAck(p2p_message* msg) { return pack(msg, create_alive_ack(msg)); }
int pack_close(p2p_message* msg) { return pack(msg, create_close(msg)); }

// The view is cleared first, so fields that the type does not carry read as zero or null, even
// when the caller reuses a view.
int p2p_decode(const uint8_t* data, int len, p2p_view* out) {
  *out = p2p_view{};
  if (!data || len < P2P_HEAD_SIZE) return P2P_DECODE_DROP;
  const uint16_t type = get16be(data);
  // The first byte needs no test of its own: type holds both leading bytes, so a datagram that
  // does not start with 0xF1 matches no case and gets -1.
  const int minimum = minimum_body(type);
  if (minimum < 0) return P2P_DECODE_DROP;
  out->type = type;
  out->bodyLen = len - P2P_HEAD_SIZE;
  out->body = data + P2P_HEAD_SIZE;
  // Type, bodyLen and body are already filled at this point and stay set; no body byte has been
  // read.
  if (out->bodyLen < minimum) return P2P_DECODE_SHORT;

  const uint8_t* b = out->body;
  switch (type) {
    case MSG_HELLO_ACK:
    case MSG_PUNCH_TO:
      _Utils_rAddr2Addr(b, &out->addr[0]);
      break;
    case MSG_RLY_TO:
      _Utils_rAddr2Addr(b, &out->addr[0]);
      _Utils_rAddr2Addr(b + P2P_ADDR_SIZE, &out->addr[1]);
      break;
    case MSG_DEV_LGN:
      out->devId = p2p_get_did(b);
      // Offsets after the 20-byte ID: one value at 20, the other at 22, the address at 24 up to
      // the body's end at 40.
      out->natType = get16le(b + 20);
      out->version = get16le(b + 22);
      _Utils_rAddr2Addr(b + 24, &out->addr[0]);
      break;
    case MSG_DEV_LGN_ACK:
    case MSG_P2P_REQ_ACK:
    case MSG_RLY_REQ_ACK:
      out->result = get32be(b);
      break;
    case MSG_P2P_REQ:
      out->devId = p2p_get_did(b);
      _Utils_rAddr2Addr(b + _g_did_size, &out->addr[0]);
      break;
    case MSG_PUNCH_PKT:
    case MSG_P2P_RDY:
    case MSG_LIST_REQ:
    case MSG_RLY_RDY:
      out->devId = p2p_get_did(b);
      break;
    case MSG_SDEV_LGN:
      // The length decides between three forms. With 16 to 19 bytes the body is an address alone
      // and devId stays zero; with 20 to 35 it is an ID only; from 36 on it is an ID followed by
      // an address.
      if (out->bodyLen < _g_did_size) {
        out->hasAddr = true;
        _Utils_rAddr2Addr(b, &out->addr[0]);
        break;
      }
      out->devId = p2p_get_did(b);
      out->hasAddr = out->bodyLen >= P2P_SDEV_LGN_ACK_SIZE;
      if (out->hasAddr) _Utils_rAddr2Addr(b + _g_did_size, &out->addr[0]);
      break;
    case MSG_LIST_REQ_ACK:
      set_list(out, get32le(b), P2P_ADDR_SIZE);
      break;
    case MSG_RLY_PORT_ACK:
      std::memcpy(out->magic, b, 4);
      out->port = get16be(b + 4);
      break;
    case MSG_RLY_REQ:
      out->devId = p2p_get_did(b);
      _Utils_rAddr2Addr(b + _g_did_size, &out->addr[0]);
      std::memcpy(out->magic, b + _g_did_size + P2P_ADDR_SIZE, 4);
      break;
    case MSG_HELLO_TO:
      _Utils_rAddr2Addr(b, &out->addr[0]);
      std::memcpy(out->magic, b + P2P_ADDR_SIZE, 4);
      break;
    case MSG_HELLO_TO_ACK:
      std::memcpy(out->magic, b, 4);
      out->devId = p2p_get_did(b + 4);
      // Follows order 4 and ID 20; the three padding bytes after it are not read.
      out->mode = b[24];
      break;
    case MSG_DRW:
      out->channel = b[1];
      out->sn = get16be(b + 2);
      out->payload = b + P2P_DRW_HEAD_SIZE;
      // Zero when the body is just the data head; payload then points at the end of the datagram
      // and must not be read.
      out->payloadLen = out->bodyLen - P2P_DRW_HEAD_SIZE;
      break;
    case MSG_DRW_ACK:
      out->channel = b[1];
      // Numbers take 2 bytes here: a 9-byte body that declares 3 holds (9 - 4) / 2 = 2, and the
      // odd last byte is ignored.
      set_list(out, get16be(b + 2), 2);
      break;
    default:
      break;  // nothing to read
  }
  // The channel is known only after the body was read, so a refusal has to clear the view again; a
  // caller then sees no leftover payload or list pointer. Checking here lets callers use the
  // channel as an index below 8.
  if ((type == MSG_DRW || type == MSG_DRW_ACK) && out->channel >= P2P_CHANNEL_COUNT) {
    *out = p2p_view{};
    return P2P_DECODE_DROP;
  }
  return P2P_DECODE_OK;
}

// Does no bounds check, so i must be from 0 to listCount - 1; using declaredCount as the limit
// could read past the datagram. Record 2 starts at list + 32, which is body byte 36.
sockaddr_in p2p_view_relay(const p2p_view& view, int i) {
  sockaddr_in a{};
  _Utils_rAddr2Addr(view.list + i * P2P_ADDR_SIZE, &a);
  return a;
}

// Has the same index rule as above. The number is assembled from two bytes because the list may
// start at an odd address, so casting it to a uint16_t array would be wrong.
uint16_t p2p_view_ack_sn(const p2p_view& view, int i) { return get16be(view.list + 2 * i); }
