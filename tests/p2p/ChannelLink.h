#pragma once

// A simulated link between two channel sets, driven the way a session's threads drive them
// (Recv hands datagrams in, Enc moves them into the receive queues, Resp and Send passes run when
// woken, the Timer ticks every 50 ms) but on a virtual clock of 1 ms steps. Datagrams are lost,
// duplicated, reordered and held back from a seed.
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "p2p/P2PChannels.h"

struct LinkFaults {
  double loss = 0;
  double duplicate = 0;
  int reorder = 1;  // a datagram may overtake up to reorder - 1 others
  uint64_t seed = 1;
  int lateSteps = 0;  // each datagram is held back 0 to lateSteps ms more, from the seed
};

// One end: a channel set and the wake-ups its threads would get.
struct ChannelPeer {
  CP2PChannels channels;
  bool wakeSend = false;
  bool wakeResp = false;
};

class ChannelLink {
 public:
  static constexpr int kStepsPerTick = 50;

  explicit ChannelLink(const LinkFaults& faults);

  ChannelPeer& peer(int side) { return m_peers[side]; }
  // A write as the interface does it: queue what fits and, on channels 0 and 1, send two packets
  // at once. Returns the bytes queued.
  int write(int side, int channel, const char* buf, int n);
  // One millisecond: deliver what was sent in the last step, run the peers' threads, tick.
  void step();

  uint64_t wireBytes() const { return m_wireBytes; }
  uint64_t steps() const { return m_steps; }

 private:
  void send(int from, const unsigned char* data, int len);
  void releaseLate(int side);
  void runPeer(int side);

  LinkFaults m_faults;
  std::mt19937_64 m_rng;
  ChannelPeer m_peers[2];
  std::vector<std::vector<unsigned char>> m_inFlight[2];  // by destination
  // Held back by lateSteps, by destination: the step they are due and the datagram.
  std::multimap<uint64_t, std::vector<unsigned char>> m_late[2];
  CP2PChannels::Sink m_sinks[2];
  uint64_t m_wireBytes = 0;
  uint64_t m_steps = 0;
};

// Two-way streams of pattern bytes over a link, checked byte for byte on arrival.
class ChannelStreams {
 public:
  // One stream per channel and direction (from side 0 only when oneWay). With maxPiece, every
  // write and read is of a seeded size from 1 to maxPiece bytes, so packets are short (numbers
  // wrap sooner) and reads stop part-way through them.
  ChannelStreams(ChannelLink& link, std::vector<int> channels, uint64_t bytesPerStream,
                 bool oneWay = false, int maxPiece = 0);
  // Steps the link until every stream has arrived or maxSteps pass; true when all arrived intact.
  bool run(uint64_t maxSteps);
  uint64_t delivered() const;
  bool corrupt() const { return m_corrupt; }

 private:
  struct Stream {
    int from;
    int channel;
    uint64_t written = 0;
    uint64_t read = 0;
  };
  void pump(Stream& s);
  void writeSome(Stream& s, uint64_t id);
  void readSome(Stream& s, uint64_t id);
  int piece(uint64_t left);

  ChannelLink& m_link;
  uint64_t m_size;
  std::vector<Stream> m_streams;
  std::vector<char> m_buf;
  std::vector<char> m_expect;
  bool m_corrupt = false;
  int m_maxPiece;
  std::mt19937 m_pieces{11};
};
