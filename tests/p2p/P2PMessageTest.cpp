/*
 * Checks the wire format of the P2P messages from both ends. Fixed byte sequences pin the layout
 * of addresses, device ids, heads and data messages, and a table of cases sends each message it
 * lists through its packer and then through p2p_decode. The remaining tests feed the parser
 * shortened, mislabelled or overclaiming datagrams and expect it to go by the bytes present,
 * answering OK, SHORT or DROP. The helpers packed and decoded check the status themselves, so a
 * test only has to look at the content.
 */
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "p2p/DataPacket.h"
#include "p2p/P2PMessage.h"
#include "p2p/P2PUtils.h"
#include "tests/p2p/P2PTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

t_dev_id didOf(const char* text) {
  t_dev_id id;
  _Utils_str2did(text, &id);
  return id;
}

// Runs a packer on a zeroed message and returns the bytes it would send, head included. The check
// for 1 does not stop the test, so after a refusal the comparison in the caller reports a mismatch
// as well.
Bytes packed(const std::function<int(p2p_message*)>& packer) {
  p2p_message m{};
  EXPECT_EQ(packer(&m), 1);
  return bytesOf(m.data, m.len);
}

// Returns the view even when the status is not OK, since some fields, such as the type of a short
// message, are still meant to be read.
p2p_view decoded(const Bytes& d, int expect = P2P_DECODE_OK) {
  p2p_view v;
  EXPECT_EQ(p2p_decode(d.data(), static_cast<int>(d.size()), &v), expect);
  return v;
}

TEST(P2PMessage, AddressRecordIsByteExact) {
  uint8_t record[16];
  _Utils_Addr2rAddr(ipv4("10.0.0.1", 32100), record);
  EXPECT_EQ(bytesOf(record, 16), (Bytes{0, 2, 0x64, 0x7D, 1, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Readers rebuild family 2 whatever the record says.
  record[1] = 9;
  sockaddr_in back;
  _Utils_rAddr2Addr(record, &back);
  EXPECT_EQ(back.sin_family, AF_INET);
  EXPECT_EQ(ntohs(back.sin_port), 32100);
  EXPECT_EQ(dotted(back), "10.0.0.1");
}

TEST(P2PMessage, DeviceIdRecordIsByteExact) {
  uint8_t wire[20];
  p2p_put_did(wire, didOf("ABCD-123456-EFGH"));
  // Eight bytes of prefix, four of number and eight of suffix, the texts padded with zeros. The
  // number is stored high byte first: 123456 is 0x0001E240.
  EXPECT_EQ(bytesOf(wire, 20), (Bytes{'A',  'B',  'C', 'D', 0,   0,   0, 0, 0x00, 0x01,
                                      0xE2, 0x40, 'E', 'F', 'G', 'H', 0, 0, 0,    0}));
  EXPECT_EQ(p2p_get_did(wire), didOf("ABCD-123456-EFGH"));
}

TEST(P2PMessage, HeadIsBigEndianTypeAndBodyLength) {
  const Bytes d = packed([](p2p_message* m) { return pack_p2pReqAck(m, 0xFE000000); });
  // The length field counts the body alone: 4 for the result word, and 0 for a hello, which is
  // nothing but a head.
  EXPECT_EQ(d, (Bytes{0xF1, 0x21, 0x00, 0x04, 0xFE, 0, 0, 0}));
  EXPECT_EQ(packed(pack_hello), (Bytes{0xF1, 0x00, 0x00, 0x00}));
}

TEST(P2PMessage, DataAndAcknowledgementLayouts) {
  data_Packet pkt{};
  pkt.sn = 0x1234;
  pkt.len = 3;
  std::memcpy(pkt.payload, "abc", 3);
  // The body length of 7 is the four-byte data header, made of 0xD1, the channel and a two-byte
  // number, plus three payload bytes.
  EXPECT_EQ(packed([&](p2p_message* m) { return pack_drw(m, 5, &pkt); }),
            (Bytes{0xF1, 0xD0, 0, 7, 0xD1, 5, 0x12, 0x34, 'a', 'b', 'c'}));

  const uint16_t sns[] = {1, 0xFFFF};
  // Here the two bytes after the channel hold the count, and each number takes two more, so two
  // numbers give a body of 4 + 4 = 8.
  EXPECT_EQ(packed([&](p2p_message* m) { return pack_drwAck(m, 7, sns, 2); }),
            (Bytes{0xF1, 0xD1, 0, 8, 0xD1, 7, 0, 2, 0, 1, 0xFF, 0xFF}));
}

// Each limit is tried from both sides: one beyond it must give -1, and the limit itself must be
// accepted.
TEST(P2PMessage, BuildersRefuseWhatCannotBeSent) {
  p2p_message m{};
  data_Packet big{};
  big.len = P2P_MAX_DRW_PAYLOAD + 1;
  data_Packet fits{};
  fits.len = P2P_MAX_DRW_PAYLOAD;
  const uint16_t sns[P2P_MAX_ACK_COUNT + 1] = {};
  EXPECT_EQ(create_drw(&m, 0, nullptr), -1);
  EXPECT_EQ(pack_drw(&m, 0, &big), -1);
  EXPECT_EQ(pack_drw(&m, 8, &fits), -1);
  EXPECT_EQ(pack_drwAck(&m, 0, sns, P2P_MAX_ACK_COUNT + 1), -1);
  EXPECT_EQ(pack_drw(&m, 7, &fits), 1);
  // The largest payload fills a datagram exactly, so raising P2P_MAX_DRW_PAYLOAD alone would break
  // this equality.
  EXPECT_EQ(m.len, P2P_MAX_DATAGRAM);
  EXPECT_EQ(pack_drwAck(&m, 0, sns, P2P_MAX_ACK_COUNT), 1);
}

// Every message a peer can build comes back field for field from the parser.
TEST(P2PMessage, EveryTypeRoundTrips) {
  const t_dev_id id = didOf("ABCD-123456-EFGH");
  const sockaddr_in a = ipv4("192.168.1.2", 40000), b = ipv4("10.0.0.1", 32100);
  const uint8_t ticket[4] = {'1', '2', '3', '4'};
  const sockaddr_in relays[2] = {a, b};
  // One row per message type: pack builds it with known values and check compares the fields that
  // this type carries. A new type needs a row of its own to be covered.
  struct Case {
    const char* name;
    std::function<int(p2p_message*)> pack;
    std::function<void(const p2p_view&)> check;
  };
  // Compares the address as text and the port in network order; the family is left to the address
  // record test.
  auto sameAddr = [](const sockaddr_in& x, const sockaddr_in& y) {
    EXPECT_EQ(dotted(x), dotted(y));
    EXPECT_EQ(x.sin_port, y.sin_port);
  };
  auto noFields = [](const p2p_view&) {};
  const std::vector<Case> cases = {
      {"hello", pack_hello, noFields},
      {"hello answer", [&](p2p_message* m) { return pack_helloAck(m, a); },
       [&](const p2p_view& v) { sameAddr(v.addr[0], a); }},
      {"relay order", [&](p2p_message* m) { return pack_rlyTo(m, a, b); },
       [&](const p2p_view& v) {
         sameAddr(v.addr[0], a);
         sameAddr(v.addr[1], b);
       }},
      {"relay packet", pack_rlyPkt, noFields},
      {"device login", [&](p2p_message* m) { return pack_devLgn(m, id, 2, 0x0902, a); },
       [&](const p2p_view& v) {
         EXPECT_EQ(v.devId, id);
         EXPECT_EQ(v.natType, 2);
         EXPECT_EQ(v.version, 0x0902);
         sameAddr(v.addr[0], a);
       }},
      {"device login answer", [](p2p_message* m) { return pack_devLgnAck(m, 0xFD000000); },
       [](const p2p_view& v) { EXPECT_EQ(v.result, 0xFD000000u); }},
      {"P2P request", [&](p2p_message* m) { return pack_p2pReq(m, id, a); },
       [&](const p2p_view& v) {
         // An id of 20 bytes plus an address record of 16.
         EXPECT_EQ(v.bodyLen, 36);
         EXPECT_EQ(v.devId, id);
         sameAddr(v.addr[0], a);
       }},
      {"P2P request answer", [](p2p_message* m) { return pack_p2pReqAck(m, 0); },
       [](const p2p_view& v) { EXPECT_EQ(v.result, 0u); }},
      {"LAN search", pack_lanSearch, noFields},
      {"punch order", [&](p2p_message* m) { return pack_punchTo(m, b); },
       [&](const p2p_view& v) { sameAddr(v.addr[0], b); }},
      {"punch packet", [&](p2p_message* m) { return pack_punchPkt(m, id); },
       [&](const p2p_view& v) { EXPECT_EQ(v.devId, id); }},
      {"P2P ready", [&](p2p_message* m) { return pack_p2pRdy(m, id); },
       [&](const p2p_view& v) { EXPECT_EQ(v.devId, id); }},
      {"relay list request", [&](p2p_message* m) { return pack_listReq(m, id); },
       [&](const p2p_view& v) { EXPECT_EQ(v.devId, id); }},
      {"relay list answer", [&](p2p_message* m) { return pack_listReqAck(m, relays, 2); },
       [&](const p2p_view& v) {
         ASSERT_EQ(v.listCount, 2);
         sameAddr(p2p_view_relay(v, 0), a);
         sameAddr(p2p_view_relay(v, 1), b);
       }},
      {"relay hello", pack_rlyHello, noFields},
      {"relay hello answer", pack_rlyHelloAck, noFields},
      {"relay port", pack_rlyPort, noFields},
      {"relay port answer", [&](p2p_message* m) { return pack_rlyPortAck(m, ticket, 50001); },
       [&](const p2p_view& v) {
         EXPECT_EQ(std::memcmp(v.magic, ticket, 4), 0);
         EXPECT_EQ(v.port, 50001);
       }},
      {"relay request", [&](p2p_message* m) { return pack_rlyReq(m, id, 50001, a, ticket); },
       [&](const p2p_view& v) {
         // The body is the id, the address record and the four ticket bytes: 20 + 16 + 4.
         EXPECT_EQ(v.bodyLen, 40);
         EXPECT_EQ(v.devId, id);
         // The separate port argument replaces the one inside the address: a carries port 40000,
         // but 50001 arrives.
         sameAddr(v.addr[0], ipv4("192.168.1.2", 50001));
         EXPECT_EQ(std::memcmp(v.magic, ticket, 4), 0);
       }},
      {"relay request answer", [](p2p_message* m) { return pack_rlyReqAck(m, 0x01000000); },
       [](const p2p_view& v) { EXPECT_EQ(v.result, 0x01000000u); }},
      {"hello-to order", [&](p2p_message* m) { return pack_helloTo(m, b, ticket); },
       [&](const p2p_view& v) {
         sameAddr(v.addr[0], b);
         EXPECT_EQ(std::memcmp(v.magic, ticket, 4), 0);
       }},
      {"hello-to answer", [&](p2p_message* m) { return pack_helloToAck(m, ticket, id, 1); },
       [&](const p2p_view& v) {
         // Ticket and id take 24 bytes, which leaves four for the mode.
         EXPECT_EQ(v.bodyLen, 28);
         EXPECT_EQ(std::memcmp(v.magic, ticket, 4), 0);
         EXPECT_EQ(v.devId, id);
         EXPECT_EQ(v.mode, 1);
       }},
      {"relay ready", [&](p2p_message* m) { return pack_rlyRdy(m, id); },
       [&](const p2p_view& v) { EXPECT_EQ(v.devId, id); }},
      {"relay-node login", [&](p2p_message* m) { return pack_sdevLgn(m, id); },
       [&](const p2p_view& v) {
         EXPECT_EQ(v.bodyLen, 20);
         EXPECT_EQ(v.devId, id);
       }},
      {"relay-node login answer", [&](p2p_message* m) { return pack_sdevLgnAck(m, id, b); },
       [&](const p2p_view& v) {
         EXPECT_EQ(v.bodyLen, 36);
         EXPECT_EQ(v.devId, id);
         sameAddr(v.addr[0], b);
       }},
      {"alive", pack_alive, noFields},
      {"alive answer", pack_aliveAck, noFields},
      {"close", pack_close, noFields},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p2p_message m{};
    ASSERT_EQ(c.pack(&m), 1);
    // In the message being built, head[0] is the type and head[1] the body length, so the total
    // must be the head size plus head[1].
    EXPECT_EQ(m.len, P2P_HEAD_SIZE + m.head[1]);
    p2p_view v;
    ASSERT_EQ(p2p_decode(m.data, m.len, &v), P2P_DECODE_OK);
    EXPECT_EQ(v.type, m.head[0]);
    c.check(v);
  }
}

TEST(P2PMessage, DataRoundTripsWithPayloadAfterEightBytes) {
  data_Packet pkt{};
  // The highest 16-bit number shows that neither byte of it is lost on the way.
  pkt.sn = 0xFFFF;
  pkt.len = 1024;
  for (int i = 0; i < 1024; ++i) pkt.payload[i] = static_cast<uint8_t>(i * 7);
  const Bytes d = packed([&](p2p_message* m) { return pack_drw(m, 3, &pkt); });
  const p2p_view v = decoded(d);
  EXPECT_EQ(v.channel, 3);
  EXPECT_EQ(v.sn, 0xFFFF);
  ASSERT_EQ(v.payloadLen, 1024);
  EXPECT_EQ(std::memcmp(v.payload, pkt.payload, 1024), 0);
}

// The minimum is checked against the bytes received, not against the head's length field.
TEST(P2PMessage, BodiesBelowTheMinimumAreShort) {
  const struct {
    uint16_t type;
    int minimum;
  } cases[] = {{MSG_HELLO_ACK, 16},    {MSG_P2P_REQ_ACK, 4},  {MSG_DEV_LGN_ACK, 4},
               {MSG_PUNCH_TO, 16},     {MSG_PUNCH_PKT, 20},   {MSG_P2P_RDY, 20},
               {MSG_RLY_REQ_ACK, 4},   {MSG_RLY_PORT_ACK, 8}, {MSG_HELLO_TO, 20},
               {MSG_HELLO_TO_ACK, 28}, {MSG_RLY_RDY, 20},     {MSG_P2P_REQ, 36},
               {MSG_RLY_REQ, 40},      {MSG_DEV_LGN, 40},     {MSG_RLY_TO, 32},
               {MSG_LIST_REQ_ACK, 4},  {MSG_DRW, 4},          {MSG_DRW_ACK, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The head claims a full body either way.
    Bytes d(P2P_HEAD_SIZE + c.minimum, 0);
    d[0] = 0xF1;
    d[1] = static_cast<uint8_t>(c.type);
    // Claims eight bytes more than are there, so a parser that trusted this field would accept the
    // shortened message too. The largest value, 40 + 8, still fits in the low length byte.
    d[3] = static_cast<uint8_t>(c.minimum + 8);
    p2p_view v = decoded(d, P2P_DECODE_OK);
    d.pop_back();
    v = decoded(d, P2P_DECODE_SHORT);
    EXPECT_EQ(v.type, c.type);  // a short punch order still counts
  }
}

TEST(P2PMessage, DatagramsThatAreNotMessagesAreDropped) {
  // DROP differs from SHORT in that the datagram is not taken as a message at all: the head is
  // incomplete, the first byte or the type is unknown, or the channel is above 7.
  const Bytes cases[] = {
      {},
      {0xF1, 0xE0},
      {0xF1, 0xE0, 0x00},
      {0xF1, 0x55, 0x00, 0x00},                 // type outside the catalogue
      {0xF2, 0x00, 0x00, 0x00},                 // not 0xF1
      {0xF1, 0xD0, 0, 5, 0xD1, 8, 0, 1, 'x'},   // data for channel 8
      {0xF1, 0xD1, 0, 6, 0xD1, 9, 0, 1, 0, 1},  // acknowledgement for channel 9
  };
  for (const Bytes& d : cases) {
    p2p_view v;
    // For the empty case data() may return a null pointer, so p2p_decode has to check the length
    // before it reads.
    EXPECT_EQ(p2p_decode(d.data(), static_cast<int>(d.size()), &v), P2P_DECODE_DROP) << d.size();
  }
  // The same bytes with a complete head are accepted, so the two fragments of it above were
  // dropped for their length alone.
  EXPECT_EQ(decoded({0xF1, 0xE0, 0x00, 0x00}).type, MSG_ALIVE);
}

TEST(P2PMessage, RelayListReadsOnlyTheRecordsPresent) {
  const sockaddr_in relays[3] = {ipv4("127.0.0.1", 1), ipv4("127.0.0.2", 2), ipv4("127.0.0.3", 3)};
  Bytes d = packed([&](p2p_message* m) { return pack_listReqAck(m, relays, 3); });
  d[4] = 200;              // the count claims 200 records
  // The three records take 48 bytes at 16 each. Without the last five, 43 remain, enough for two
  // whole records.
  d.resize(d.size() - 5);  // and the last record is cut short
  const p2p_view v = decoded(d);
  // The view keeps the claimed count apart from the usable one; loops over the records must go by
  // listCount.
  EXPECT_EQ(v.declaredCount, 200u);
  ASSERT_EQ(v.listCount, 2);
  EXPECT_EQ(dotted(p2p_view_relay(v, 1)), "127.0.0.2");

  // A count below the records present reads only that many.
  d[4] = 1;
  EXPECT_EQ(decoded(d).listCount, 1);
}

TEST(P2PMessage, AcknowledgementReadsOnlyTheNumbersPresent) {
  const uint16_t sns[] = {10, 11, 12};
  Bytes d = packed([&](p2p_message* m) { return pack_drwAck(m, 1, sns, 3); });
  // Only the low byte of the count changes. Three numbers take six bytes, and the five left after
  // the next line hold two whole ones.
  d[7] = 0xFF;  // count 255
  d.pop_back();
  const p2p_view v = decoded(d);
  ASSERT_EQ(v.listCount, 2);
  EXPECT_EQ(p2p_view_ack_sn(v, 0), 10);
  EXPECT_EQ(p2p_view_ack_sn(v, 1), 11);
}

TEST(P2PMessage, ResultWordsMapToStatuses) {
  EXPECT_EQ(p2p_result_status(0), 0);
  EXPECT_EQ(p2p_result_status(0xFF000000), -4);
  EXPECT_EQ(p2p_result_status(0xFE000000), -6);
  EXPECT_EQ(p2p_result_status(0xFD000000), -8);
  // Any other nonzero word gives -9. The last case shows that the whole word counts: 0xFF in the
  // low byte is not taken for 0xFF000000.
  EXPECT_EQ(p2p_result_status(0x01000000), -9);
  EXPECT_EQ(p2p_result_status(0x000000FF), -9);
}

}  // namespace
