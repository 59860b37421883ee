/*
 * Carries datagrams between two CP2PChannels sets on a virtual clock and checks the streams sent
 * over them. What a channel set sends goes through its sink to send(), which drops it, doubles it,
 * or queues it for the other side in m_inFlight or m_late. step() hands queued datagrams to
 * Receive, collects the wake-ups and then runs both peers. ChannelStreams writes pattern bytes,
 * reads them on the far side and compares, stepping the link in between. The faults come from one
 * seeded generator, so adding or moving a draw changes the whole run.
 */
#include "tests/p2p/ChannelLink.h"

#include <algorithm>
#include <cstring>

namespace {

// Both the size of the stream buffers and the amount after which a stream stops writing or reading
// for the step.
constexpr int kChunk = 64 * 1024;
constexpr int kSlowReads = 2;

// The byte at position pos of stream id: cheap to make again on the receiving side.
void fillPattern(char* out, uint64_t id, uint64_t pos, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Only the absolute position and the id count, so the reader may cut the stream into other
    // pieces than the writer did. Shifted, repeated or swapped bytes will very likely differ.
    uint64_t x = (pos + i) * 0x9E3779B97F4A7C15ull ^ id * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    out[i] = static_cast<char>(x * 0x94D049BB133111EBull >> 56);
  }
}

}  // namespace

ChannelLink::ChannelLink(const LinkFaults& faults) : m_faults(faults), m_rng(faults.seed) {
  for (int side = 0; side < 2; ++side) {
    m_peers[side].channels.setSesstionDataQueue(1024);  // a direct path to a private address
    m_peers[side].channels.setFarGapPause([] {});       // virtual time: no real waiting
    // The sink keeps this, so the link must not be copied or moved once built.
    m_sinks[side] = [this, side](const unsigned char* data, int len) { send(side, data, len); };
  }
}

int ChannelLink::write(int side, int channel, const char* buf, int n) {
  CP2PChannels& channels = m_peers[side].channels;
  const int queued = channels.WriteData(channel, buf, n);
  if (queued > 0 && channel <= 1) channels.SendData(2, m_sinks[side]);
  return queued;
}

void ChannelLink::send(int from, const unsigned char* data, int len) {
  // Counted before the faults: a lost datagram adds its length, a duplicate adds nothing more.
  m_wireBytes += static_cast<uint64_t>(len);
  std::uniform_real_distribution<double> chance(0, 1);
  if (chance(m_rng) < m_faults.loss) return;
  const int copies = chance(m_rng) < m_faults.duplicate ? 2 : 1;
  auto& queue = m_inFlight[1 - from];
  for (int c = 0; c < copies; ++c) {
    // Each copy draws its own delay, so a duplicate may arrive well after its twin. A datagram
    // sent at step count 100 with a draw of 3 is due at 103.
    if (m_faults.lateSteps > 0) {
      const auto late = std::uniform_int_distribution<int>(0, m_faults.lateSteps)(m_rng);
      if (late > 0) {
        m_late[1 - from].emplace(m_steps + static_cast<uint64_t>(late),
                                 std::vector<unsigned char>(data, data + len));
        continue;
      }
    }
    // Steps back from the queue's end by a random count. With reorder 8 and three datagrams
    // waiting, back is 0 to 3, where 0 appends and 3 goes to the front. reorder must be at least
    // 1, as 0 would turn into a huge size_t and lift the limit.
    const auto most = std::min<size_t>(static_cast<size_t>(m_faults.reorder - 1), queue.size());
    const auto back = std::uniform_int_distribution<size_t>(0, most)(m_rng);
    queue.emplace(queue.end() - static_cast<std::ptrdiff_t>(back), data, data + len);
  }
}

void ChannelLink::releaseLate(int side) {
  auto& late = m_late[side];
  // The map is sorted by due step, so the loop can stop at the first entry that is not yet due.
  for (auto it = late.begin(); it != late.end() && it->first <= m_steps; it = late.erase(it)) {
    m_inFlight[side].push_back(std::move(it->second));
  }
}

void ChannelLink::step() {
  for (int side = 0; side < 2; ++side) {
    releaseLate(side);
    std::vector<std::vector<unsigned char>> arrived;
    // The queue is emptied before the peers run, so whatever they send in this step waits for the
    // next one.
    arrived.swap(m_inFlight[side]);
    ChannelPeer& peer = m_peers[side];
    for (const auto& datagram : arrived) {
      // Wake-ups are only noted here; several datagrams in one step lead to a single Resp or Send
      // pass.
      switch (peer.channels.Receive(datagram.data(), static_cast<int>(datagram.size()))) {
        case CP2PChannels::Wake::Resp:
          peer.wakeResp = true;
          break;
        case CP2PChannels::Wake::Send:
          peer.wakeSend = true;
          break;
        case CP2PChannels::Wake::None:
          break;
      }
    }
  }
  // The first tick falls in the 50th step. It always wakes Resp, but Send only when TimerTick asks
  // for it.
  if (++m_steps % kStepsPerTick == 0) {
    for (ChannelPeer& peer : m_peers) {
      peer.wakeResp = true;
      if (peer.channels.TimerTick()) peer.wakeSend = true;
    }
  }
  // Runs after both sides have had their datagrams, so side 0's output can't reach side 1 in the
  // same step.
  for (int side = 0; side < 2; ++side) runPeer(side);
}

void ChannelLink::runPeer(int side) {
  ChannelPeer& peer = m_peers[side];
  // Moves received datagrams on before the passes below, until EncProcess reports no more or the
  // capacity is reached.
  for (int i = 0; i < CP2PChannels::kReceivedCapacity && peer.channels.EncProcess(); ++i) {
  }
  if (peer.wakeResp) {
    peer.wakeResp = false;
    peer.channels.doRespData(m_sinks[side]);
  }
  if (peer.wakeSend) {
    peer.wakeSend = false;
    peer.channels.doSendData(m_sinks[side]);
  }
}

ChannelStreams::ChannelStreams(ChannelLink& link, std::vector<int> channels,
                               uint64_t bytesPerStream, bool oneWay, int maxPiece)
    : m_link(link), m_size(bytesPerStream), m_buf(kChunk), m_expect(kChunk), m_maxPiece(maxPiece) {
  for (int from = 0; from < (oneWay ? 1 : 2); ++from) {
    for (int channel : channels) m_streams.push_back(Stream{from, channel});
  }
}

bool ChannelStreams::run(uint64_t maxSteps) {
  for (uint64_t i = 0; i < maxSteps && !m_corrupt; ++i) {
    bool done = true;
    // Every stream is pumped even when an earlier one is unfinished, so none is starved.
    for (Stream& s : m_streams) {
      pump(s);
      done = done && s.read == m_size;
    }
    if (done) return true;
    m_link.step();
  }
  return false;
}

uint64_t ChannelStreams::delivered() const {
  uint64_t total = 0;
  for (const Stream& s : m_streams) total += s.read;
  return total;
}

int ChannelStreams::piece(uint64_t left) {
  // Nothing left gives 0, which writeSome takes as a full queue.
  const int most =
      m_maxPiece > 0 ? std::uniform_int_distribution<int>(1, m_maxPiece)(m_pieces) : kChunk;
  return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(most), left));
}

void ChannelStreams::pump(Stream& s) {
  // Differs for each direction and channel as long as channels stay below 8: side 1, channel 2
  // gives 10.
  const uint64_t id = static_cast<uint64_t>(s.from * 8 + s.channel);
  writeSome(s, id);
  readSome(s, id);
}

void ChannelStreams::writeSome(Stream& s, uint64_t id) {
  for (uint64_t pumped = 0; pumped < kChunk && s.written < m_size;) {
    unsigned queued = 0;
    m_link.peer(s.from).channels.GetChnlBuffer(s.channel, &queued, nullptr);
    // queued must not exceed the capacity, or the unsigned difference would wrap to a huge room.
    const uint64_t room = CDataQueue::kCapacity * 1024u - queued;
    const int toWrite = piece(std::min(m_size - s.written, room));
    if (toWrite == 0) return;
    fillPattern(m_buf.data(), id, s.written, static_cast<size_t>(toWrite));
    const int taken = m_link.write(s.from, s.channel, m_buf.data(), toWrite);
    if (taken <= 0) return;
    // Only what was taken counts, so after a partial write the pattern goes on from the right
    // byte.
    s.written += static_cast<uint64_t>(taken);
    pumped += static_cast<uint64_t>(taken);
  }
}

void ChannelStreams::readSome(Stream& s, uint64_t id) {
  // Short pieces: a reader slower than the link, so its queue is seldom drained and most steps
  // end part-way through a packet.
  const uint64_t reads = m_maxPiece > 0 ? kSlowReads : kChunk;
  for (uint64_t pumped = 0, i = 0; i < reads && pumped < kChunk && s.read < m_size; ++i) {
    const int toRead = piece(m_size - s.read);
    unsigned short next = 0;
    const int missing =
        m_link.peer(1 - s.from).channels.ReadData(s.channel, m_buf.data(), toRead, &next);
    // ReadData returns the bytes it could not supply: 500 asked and 120 missing means 380 to
    // compare.
    const auto got = static_cast<size_t>(toRead - missing);
    fillPattern(m_expect.data(), id, s.read, got);
    if (std::memcmp(m_buf.data(), m_expect.data(), got) != 0) m_corrupt = true;
    s.read += got;
    pumped += got;
    // A short read means nothing more can be had in order now; the rest waits for a later step.
    if (missing != 0) return;
  }
}
