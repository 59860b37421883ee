/*
 * Drives CP2PChannels from a single thread, so each step a session's threads would take is an
 * explicit call. Data goes in through WriteData and comes out of SendData or doSendData into a
 * Recorder, which decodes every datagram; incoming datagrams are built with the real packers and
 * handed to Receive, whose Wake result tells which pass should run next. TimerTick stands for the
 * clock, and resend and acknowledgement behaviour depends on how many ticks precede a pass.
 * Received data reaches ReadData only after EncProcess or MoveReceived has moved it.
 */
#include "p2p/P2PChannels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "p2p/DataPacket.h"
#include "p2p/DataQueue.h"
#include "p2p/P2PMessage.h"

namespace {

struct Sent {
  uint16_t type;
  int channel;
  std::vector<uint16_t> numbers;  // data: its own number; acknowledgement: the list
  int len;
};

// Records what a channel set sends, decoded.
struct Recorder {
  std::vector<Sent> sent;
  // The returned sink captures this, so the Recorder must stay in place for as long as the sink is
  // used. A failed ASSERT inside leaves only the lambda; the calling test goes on with that
  // datagram unrecorded.
  CP2PChannels::Sink sink() {
    return [this](const uint8_t* data, int len) {
      p2p_view view;
      ASSERT_EQ(p2p_decode(data, len, &view), P2P_DECODE_OK);
      Sent s{view.type, view.channel, {}, len};
      if (view.type == MSG_DRW) s.numbers.push_back(view.sn);
      for (int i = 0; view.type == MSG_DRW_ACK && i < view.listCount; ++i) {
        s.numbers.push_back(p2p_view_ack_sn(view, i));
      }
      sent.push_back(s);
    };
  }
  // Joins the numbers of all recorded datagrams in sending order, so a test can compare one flat
  // list however the numbers were spread over messages.
  std::vector<uint16_t> numbers() const {
    std::vector<uint16_t> all;
    for (const Sent& s : sent) all.insert(all.end(), s.numbers.begin(), s.numbers.end());
    return all;
  }
};

// Builds a data datagram as a peer would send it. The payload has to fit in packet.payload,
// because it is copied before pack_drw looks at the length.
std::vector<uint8_t> dataMessage(int channel, uint16_t sn, const std::string& payload) {
  data_Packet packet{};
  packet.sn = sn;
  packet.len = static_cast<uint32_t>(payload.size());
  std::memcpy(packet.payload, payload.data(), payload.size());
  p2p_message msg{};
  pack_drw(&msg, static_cast<uint8_t>(channel), &packet);
  return {msg.data, msg.data + msg.len};
}

std::vector<uint8_t> ackMessage(int channel, const std::vector<uint16_t>& numbers) {
  p2p_message msg{};
  pack_drwAck(&msg, static_cast<uint8_t>(channel), numbers.data(),
              static_cast<int>(numbers.size()));
  return {msg.data, msg.data + msg.len};
}

CP2PChannels::Wake receive(CP2PChannels& c, const std::vector<uint8_t>& datagram) {
  return c.Receive(datagram.data(), static_cast<int>(datagram.size()));
}

// Half open: range(30, 35) gives 30 to 34, and equal bounds give an empty list.
std::vector<uint16_t> range(uint16_t from, uint16_t to) {
  std::vector<uint16_t> out;
  for (uint16_t i = from; i < to; ++i) out.push_back(i);
  return out;
}

TEST(P2PChannels, LanPathCutsThreeThousandBytesInto1024_1024_952) {
  CP2PChannels c;
  c.setSesstionDataQueue(1024);
  std::string bytes(3000, 'z');
  EXPECT_EQ(c.WriteData(3, bytes.data(), 3000), 3000);
  Recorder out;
  // The limit of 10 is not reached, because only three packets are queued and SendData does not
  // repeat them within one call.
  EXPECT_EQ(c.SendData(10, out.sink()), 3) << "stops after a pass that sent nothing";
  ASSERT_EQ(out.sent.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out.sent[i].channel, 3);
    EXPECT_EQ(out.sent[i].numbers, std::vector<uint16_t>{static_cast<uint16_t>(i)});
    // Eight bytes of headers precede the payload, so the datagrams are 1032, 1032 and 960 bytes
    // long.
    EXPECT_EQ(out.sent[i].len, 8 + (i < 2 ? 1024 : 952));
  }
}

TEST(P2PChannels, SendDataTakesTheOldestPacketsAcrossChannelsPassByPass) {
  CP2PChannels c;
  c.WriteData(5, "abc", 3);  // before the path is known: 768 per packet, so one packet each
  c.WriteData(5, "def", 3);
  c.WriteData(2, "ghi", 3);
  Recorder out;
  // A limit of 2 is used up by the first packet of channel 2 and the first of channel 5, so "def"
  // stays behind although it was written before "ghi".
  EXPECT_EQ(c.SendData(2, out.sink()), 2);
  ASSERT_EQ(out.sent.size(), 2u);
  EXPECT_EQ(out.sent[0].channel, 2);
  EXPECT_EQ(out.sent[1].channel, 5);
  EXPECT_EQ(out.sent[1].numbers, std::vector<uint16_t>{0});
  EXPECT_EQ(c.SendData(30, out.sink()), 3) << "packets stay queued until acknowledged";
}

// With nothing acknowledged, the two oldest packets go out again at passes 0, 6, 16, 31, 51, 61
// and then every 61 passes; the Timer wakes the Send thread on every second tick.
TEST(P2PChannels, UnacknowledgedPacketsAreResentOnAWideningSchedule) {
  CP2PChannels c;
  c.WriteData(0, std::string(3 * 768, 'q').data(), 3 * 768);
  Recorder out;
  std::vector<int> resendPasses;
  for (int pass = 0; pass < 130; ++pass) {
    // TimerTick returns true on every second call, so one pass of this loop stands for two ticks.
    ASSERT_FALSE(c.TimerTick());
    ASSERT_TRUE(c.TimerTick());
    const size_t before = out.sent.size();
    c.doSendData(out.sink());
    if (out.sent.size() == before) continue;
    resendPasses.push_back(pass);
    // Three packets are queued, yet a resend carries just the two oldest; packet 2 does not go out
    // while 0 and 1 are unacknowledged.
    ASSERT_EQ(out.sent.size(), before + 2);
    EXPECT_EQ(out.sent[before].numbers[0], 0);
    EXPECT_EQ(out.sent[before + 1].numbers[0], 1);
  }
  // The gaps are 6, 10, 15, 20, 10 and then 61. The next resend would fall on pass 183, beyond the
  // 130 passes run here.
  EXPECT_EQ(resendPasses, (std::vector<int>{0, 6, 16, 31, 51, 61, 122}));
}

TEST(P2PChannels, AcknowledgementsOpenAndShrinkTheWindow) {
  CP2PChannels c;
  c.WriteData(0, std::string(40 * 768, 'w').data(), 40 * 768);
  Recorder out;
  // All of the first window acknowledged: dropped, and the remaining ten go out at once.
  EXPECT_EQ(receive(c, ackMessage(0, range(0, 30))), CP2PChannels::Wake::Send);
  c.doSendData(out.sink());
  EXPECT_EQ(out.numbers(), range(30, 40));
  // Half of those acknowledged: nothing until a timer pass, which resends the rest.
  out.sent.clear();
  receive(c, ackMessage(0, range(30, 35)));
  c.doSendData(out.sink());
  EXPECT_TRUE(out.sent.empty());
  // Two ticks are needed, since the send pass is due on the second one.
  c.TimerTick();
  c.TimerTick();
  c.doSendData(out.sink());
  EXPECT_EQ(out.numbers(), range(35, 40));
  unsigned queued = 0;
  c.GetChnlBuffer(0, &queued, nullptr);
  EXPECT_EQ(queued, 5u * 768);
}

// B starts at 2, grows to R + 1 after a batch, and shrinks by one on each tick that finds
// numbers still unacknowledged.
TEST(P2PChannels, AcknowledgementBatchGrowsAndShrinks) {
  CP2PChannels c;
  Recorder out;
  uint16_t sn = 0;
  // The counter sn is shared by all calls, so numbers run on from one batch to the next.
  // doRespData runs after each message, as a woken Resp thread would do, which shows exactly which
  // arrival completes a batch.
  auto arrive = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(receive(c, dataMessage(1, sn++, "x")), CP2PChannels::Wake::Resp);
      c.doRespData(out.sink());
    }
  };
  // Hands over the lists recorded since the last call and clears them, so each expectation covers
  // only its own step.
  auto acks = [&] {
    std::vector<std::vector<uint16_t>> lists;
    for (const Sent& s : out.sent) lists.push_back(s.numbers);
    out.sent.clear();
    return lists;
  };
  using Lists = std::vector<std::vector<uint16_t>>;
  arrive(1);
  EXPECT_EQ(acks(), Lists{});
  arrive(1);
  EXPECT_EQ(acks(), (Lists{{0, 1}})) << "the first acknowledgement after two messages";
  arrive(2);
  EXPECT_EQ(acks(), Lists{}) << "B is now 3";
  arrive(1);
  EXPECT_EQ(acks(), (Lists{{2, 3, 4}}));
  arrive(3);
  EXPECT_EQ(acks(), Lists{}) << "B is now 4";
  c.TimerTick();
  c.doRespData(out.sink());
  EXPECT_EQ(acks(), (Lists{{5, 6, 7}})) << "a tick acknowledges what is waiting, B down to 3";
  c.TimerTick();
  c.doRespData(out.sink());
  EXPECT_EQ(acks(), Lists{}) << "a tick with nothing waiting sends nothing";
  // The empty tick left B at 3, so two messages do not fill a batch and it takes the tick to
  // acknowledge them.
  arrive(2);
  c.TimerTick();
  c.doRespData(out.sink());
  EXPECT_EQ(acks(), (Lists{{8, 9}})) << "B down to 2";
  arrive(2);
  EXPECT_EQ(acks(), (Lists{{10, 11}}));
}

TEST(P2PChannels, MalformedOrForeignDatagramsAreDropped) {
  const auto ack = ackMessage(2, {0, 1});
  std::vector<uint8_t> overclaimed = ack;
  overclaimed[7] = 50;  // claims 50 numbers, holds 2
  std::vector<uint8_t> channel8 = dataMessage(1, 0, "abc");
  // Byte 5 is the channel, after the four-byte head and the 0xD1 marker. Valid channels are 0 to
  // 7, so 8 is the first one refused.
  channel8[5] = 8;
  const struct {
    const char* name;
    std::vector<uint8_t> datagram;
    CP2PChannels::Wake wake;
  } cases[] = {
      {"data without a payload byte", {0xF1, 0xD0, 0, 3, 0xD1, 0, 0}, CP2PChannels::Wake::None},
      {"data for channel 8", channel8, CP2PChannels::Wake::None},
      {"another type", {0xF1, 0xE0, 0, 0}, CP2PChannels::Wake::None},
      {"acknowledgement claiming more than it holds", overclaimed, CP2PChannels::Wake::Send},
  };
  for (const auto& tc : cases) {
    CP2PChannels c;
    // Three packets wait on channel 2, the channel the overclaiming acknowledgement names, so the
    // bytes left in the queue show whether a datagram had an effect.
    c.WriteData(2, std::string(3 * 768, 'a').data(), 3 * 768);
    EXPECT_EQ(receive(c, tc.datagram), tc.wake) << tc.name;
    Recorder out;
    c.TimerTick();
    c.doRespData(out.sink());
    EXPECT_TRUE(out.sent.empty()) << tc.name << ": nothing to acknowledge";
    c.TimerTick();
    c.doSendData(out.sink());
    unsigned queued = 0;
    c.GetChnlBuffer(2, &queued, nullptr);
    // The overclaiming acknowledgement still counts for the numbers 0 and 1 it really holds, which
    // leaves one packet of 768 bytes. The dropped datagrams leave all three.
    EXPECT_EQ(queued, (tc.wake == CP2PChannels::Wake::Send ? 1u : 3u) * 768) << tc.name;
  }
}

TEST(P2PChannels, FullReceivedMessageQueueDropsUnacknowledged) {
  CP2PChannels c;
  // EncProcess is not called here, so messages pile up until the queue of received messages is
  // full.
  for (uint16_t sn = 0; sn < CP2PChannels::kReceivedCapacity; ++sn) {
    ASSERT_EQ(receive(c, dataMessage(4, sn, "m")), CP2PChannels::Wake::Resp);
  }
  // Wake::None means no acknowledgement is due, so the peer keeps number 500 and will send it
  // again.
  EXPECT_EQ(receive(c, dataMessage(4, 500, "m")), CP2PChannels::Wake::None);
  Recorder out;
  c.doRespData(out.sink());
  const auto acked = out.numbers();
  EXPECT_EQ(acked, range(0, 64)) << "the list keeps its first 64 numbers";
}

// A receive queue holds 128 packets, so only numbers less than 128 ahead of the reader are
// taken: the queue can then never fill up behind a gap, and nothing acknowledged is ever skipped.
TEST(P2PChannels, PacketsBeyondTheReceiveWindowWaitUnacknowledged) {
  CP2PChannels c;
  Recorder out;
  // Draining with EncProcess after every message keeps the queue of received messages empty, so a
  // refusal can only come from the receive window.
  auto deliver = [&](uint16_t sn) {
    const auto wake = receive(c, dataMessage(6, sn, std::to_string(sn) + ";"));
    while (c.EncProcess()) {
    }
    return wake;
  };
  for (uint16_t sn = 1; sn < 128; ++sn) ASSERT_EQ(deliver(sn), CP2PChannels::Wake::Resp);
  // The reader still waits for packet 0, so 127 is the last number inside the window and 128 - 0 =
  // 128 is already outside.
  EXPECT_EQ(deliver(128), CP2PChannels::Wake::None);
  c.TimerTick();
  c.doRespData(out.sink());
  for (uint16_t sn : out.numbers()) EXPECT_LT(sn, 128);
  out.sent.clear();

  std::string buf(16, '\0');
  unsigned short next = 0;
  // ReadData returns the number of bytes it could not deliver: 16 of 16 here, since nothing may be
  // read past the gap, and 0 once a request is met in full.
  EXPECT_EQ(c.ReadData(6, buf.data(), 16, &next), 16) << "packet 0 is missing";
  EXPECT_EQ(deliver(0), CP2PChannels::Wake::Resp);
  std::string expected;
  for (int sn = 0; sn < 128; ++sn) expected += std::to_string(sn) + ";";
  std::string got(expected.size(), '\0');
  EXPECT_EQ(c.ReadData(6, got.data(), static_cast<int>(got.size()), &next), 0);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(next, 128);
  EXPECT_EQ(deliver(128), CP2PChannels::Wake::Resp) << "the resent packet now fits";
}

TEST(P2PChannels, RepeatsSentWhileTheReceiveQueueIsFullAreNotKept) {
  CP2PChannels c;
  auto deliver = [&](uint16_t sn) {
    receive(c, dataMessage(6, sn, "r"));
    while (c.EncProcess()) {
    }
  };
  for (uint16_t sn = 0; sn < CDataQueue::kCapacity; ++sn) deliver(sn);
  // The numbers run from 5 to 104, all of them already in the full queue, so each of the 1000
  // messages is a duplicate.
  for (int i = 0; i < 1000; ++i) deliver(static_cast<uint16_t>(5 + i % 100));
  EXPECT_EQ(c.parked(6), 0u);
}

TEST(P2PChannels, AnAcknowledgementLongerThanADatagramCountsOnlyWhatOneHolds) {
  CP2PChannels c;
  c.WriteData(1, std::string(3 * 768, 'a').data(), 3 * 768);
  std::vector<uint8_t> ack = ackMessage(1, {0});
  const int count = P2P_MAX_ACK_COUNT + 300;
  // Cuts the message back to its two headers. The length and count fields are then rewritten high
  // byte first, and the oversized list of numbers is appended.
  ack.resize(P2P_HEAD_SIZE + P2P_DRW_HEAD_SIZE);
  ack[2] = static_cast<uint8_t>((ack.size() - P2P_HEAD_SIZE + 2 * count) >> 8);
  ack[3] = static_cast<uint8_t>(ack.size() - P2P_HEAD_SIZE + 2 * count);
  ack[6] = static_cast<uint8_t>(count >> 8);
  ack[7] = static_cast<uint8_t>(count);
  // The list alternates between 0 and 1, so however early reading stops, packet 2 is not
  // acknowledged.
  for (int i = 0; i < count; ++i) ack.insert(ack.end(), {0, static_cast<uint8_t>(i % 2)});
  EXPECT_EQ(receive(c, ack), CP2PChannels::Wake::Send);
  Recorder out;
  c.doSendData(out.sink());
  unsigned queued = 0;
  c.GetChnlBuffer(1, &queued, nullptr);
  EXPECT_EQ(queued, 768u) << "numbers 0 and 1 acknowledged";
}

// After a quiet spell the resend schedule has widened to a pass in 61; new data must not wait
// for it. Peers see only packets sent earlier.
TEST(P2PChannels, DataAfterAQuietSpellGoesOutOnTheNextSendPass) {
  CP2PChannels c;
  Recorder out;
  c.WriteData(0, "x", 1);
  // These 45 passes cover the resends at 0, 6, 16 and 31, and 45 more follow after the
  // acknowledgement. On the old schedule the next resend would come only at pass 122.
  for (int pass = 0; pass < 45; ++pass) {
    c.TimerTick();
    c.TimerTick();
    c.doSendData(out.sink());
  }
  receive(c, ackMessage(0, {0}));
  for (int pass = 0; pass < 45; ++pass) {
    c.TimerTick();
    c.TimerTick();
    c.doSendData(out.sink());
  }
  out.sent.clear();
  // Channel 0 has been through the quiet spell with earlier traffic, while channel 4 has not been
  // written to before.
  for (int ch : {0, 4}) {
    SCOPED_TRACE(ch);
    c.WriteData(ch, "y", 1);
    c.TimerTick();
    c.TimerTick();
    c.doSendData(out.sink());
    ASSERT_FALSE(out.sent.empty());
    EXPECT_EQ(out.sent.back().channel, ch);
    // Acknowledging the packet leaves nothing outstanding before the next channel is tried.
    receive(c, ackMessage(ch, {out.sent.back().numbers[0]}));
    c.doSendData(out.sink());
    out.sent.clear();
  }
}

TEST(P2PChannels, ChannelsAboveSevenHaveNoQueue) {
  CP2PChannels c;
  char buf[4] = {};
  unsigned short next = 0;
  EXPECT_EQ(c.WriteData(8, buf, 4), -14);
  EXPECT_EQ(c.ReadData(8, buf, 4, &next), -14);
  EXPECT_EQ(c.GetChnlBuffer(8, nullptr, nullptr), -14);
  // The highest valid channel returns 0 with both output pointers null, so a caller may leave out
  // the values it does not need.
  EXPECT_EQ(c.GetChnlBuffer(7, nullptr, nullptr), 0);
}

}  // namespace

// The receiving thread moves a whole batch into the receive queues itself and tells each channel's
// reader once, however many packets the channel got.
TEST(P2PChannels, ABatchIsMovedAtOnceAndEachChannelToldOnce) {
  CP2PChannels c;
  std::vector<int> told;
  // The callback runs during MoveReceived and records channel numbers, so a channel told twice
  // would appear twice in the list.
  c.setArrival([&](int channel) { told.push_back(channel); });
  for (uint16_t sn = 0; sn < 3; ++sn) receive(c, dataMessage(1, sn, std::to_string(sn)));
  receive(c, dataMessage(2, 0, "a"));
  c.MoveReceived();
  EXPECT_EQ(told, (std::vector<int>{1, 2}));
  EXPECT_FALSE(c.EncProcess()) << "nothing is left for the Enc thread";
  std::string got(3, '\0');
  unsigned short next = 0;
  EXPECT_EQ(c.ReadData(1, got.data(), 3, &next), 0);
  EXPECT_EQ(got, "012");
  EXPECT_EQ(c.ReadData(2, got.data(), 1, &next), 0);
  EXPECT_EQ(got[0], 'a');
  told.clear();
  c.MoveReceived();
  EXPECT_TRUE(told.empty()) << "an empty batch tells nobody";
}
