#include "tests/p2p/ChannelLink.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kChunk = 64 * 1024;

// The byte at position pos of stream id: cheap to make again on the receiving side.
void fillPattern(char* out, uint64_t id, uint64_t pos, size_t n) {
  for (size_t i = 0; i < n; ++i) {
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
  m_wireBytes += static_cast<uint64_t>(len);
  std::uniform_real_distribution<double> chance(0, 1);
  if (chance(m_rng) < m_faults.loss) return;
  const int copies = chance(m_rng) < m_faults.duplicate ? 2 : 1;
  auto& queue = m_inFlight[1 - from];
  for (int c = 0; c < copies; ++c) {
    const auto most = std::min<size_t>(static_cast<size_t>(m_faults.reorder - 1), queue.size());
    const auto back = std::uniform_int_distribution<size_t>(0, most)(m_rng);
    queue.emplace(queue.end() - static_cast<std::ptrdiff_t>(back), data, data + len);
  }
}

void ChannelLink::step() {
  for (int side = 0; side < 2; ++side) {
    std::vector<std::vector<unsigned char>> arrived;
    arrived.swap(m_inFlight[side]);
    ChannelPeer& peer = m_peers[side];
    for (const auto& datagram : arrived) {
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
  if (++m_steps % kStepsPerTick == 0) {
    for (ChannelPeer& peer : m_peers) {
      peer.wakeResp = true;
      if (peer.channels.TimerTick()) peer.wakeSend = true;
    }
  }
  for (int side = 0; side < 2; ++side) runPeer(side);
}

void ChannelLink::runPeer(int side) {
  ChannelPeer& peer = m_peers[side];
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
                               uint64_t bytesPerStream, bool oneWay)
    : m_link(link), m_size(bytesPerStream), m_buf(kChunk), m_expect(kChunk) {
  for (int from = 0; from < (oneWay ? 1 : 2); ++from) {
    for (int channel : channels) m_streams.push_back(Stream{from, channel});
  }
}

bool ChannelStreams::run(uint64_t maxSteps) {
  for (uint64_t i = 0; i < maxSteps && !m_corrupt; ++i) {
    bool done = true;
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

void ChannelStreams::pump(Stream& s) {
  const uint64_t id = static_cast<uint64_t>(s.from * 8 + s.channel);
  unsigned queued = 0;
  m_link.peer(s.from).channels.GetChnlBuffer(s.channel, &queued, nullptr);
  const uint64_t room = CDataQueue::kCapacity * 1024u - queued;
  const auto toWrite = static_cast<int>(std::min<uint64_t>({kChunk, m_size - s.written, room}));
  if (toWrite > 0) {
    fillPattern(m_buf.data(), id, s.written, static_cast<size_t>(toWrite));
    s.written += static_cast<uint64_t>(m_link.write(s.from, s.channel, m_buf.data(), toWrite));
  }
  const auto toRead = static_cast<int>(std::min<uint64_t>(kChunk, m_size - s.read));
  if (toRead == 0) return;
  unsigned short next = 0;
  const int missing =
      m_link.peer(1 - s.from).channels.ReadData(s.channel, m_buf.data(), toRead, &next);
  const auto got = static_cast<size_t>(toRead - missing);
  fillPattern(m_expect.data(), id, s.read, got);
  if (std::memcmp(m_buf.data(), m_expect.data(), got) != 0) m_corrupt = true;
  s.read += got;
}
