#include "sim/SimDevice.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "p2p/P2PUtils.h"

namespace orvella {

namespace {

constexpr int kTickMs = 10;
constexpr uint8_t kDeviceMode = 1;
// A device counts heartbeat ticks like a client does (a client sends alive every 15 ticks; the
// fourth count without a datagram in between ends the session): a client that went away without
// a close, as a force-close does, is forgotten after this many of its ticks.
constexpr int kSilentTicks = 4 * 15;

bool samePeer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Every party of the simulation lives on one host, where a client's one socket shows up under each
// local address (loopback, the LAN address) with the same port.
bool sameClient(const sockaddr_in& a, const sockaddr_in& b) { return a.sin_port == b.sin_port; }

}  // namespace

SimDevice::SimDevice(SimLoop& loop, const DeviceConfig& config) : m_loop(loop), m_config(config) {
  char normalised[P2P_DID_TEXT_SIZE] = {};
  _Utils_formatID(config.did.c_str(), normalised);
  _Utils_str2did(normalised, &m_devId);
  m_sock = m_loop.open(INADDR_ANY, 0, [this](const uint8_t* d, int n, const sockaddr_in& from) {
    onDatagram(d, n, from);
  });
  m_loop.every(kTickMs, [this] { tick(); });
}

sockaddr_in SimDevice::address() const { return simAddr(INADDR_LOOPBACK, m_loop.portOf(m_sock)); }

void SimDevice::sendMsg(const sockaddr_in& to, const std::function<int(p2p_message*)>& pack) {
  p2p_message msg{};
  if (pack(&msg) > 0) m_loop.send(m_sock, msg.data, msg.len, to);
}

CP2PChannels::Sink SimDevice::sink() {
  return [this](const unsigned char* d, int n) { m_loop.send(m_sock, d, n, m_peer); };
}

void SimDevice::onLanSearch(const sockaddr_in& searcher) {
  if (!m_config.lan || m_config.mute) return;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_silent) return;
  }
  sendMsg(searcher, [&](p2p_message* m) { return pack_punchPkt(m, m_devId); });
}

void SimDevice::connectTo(const sockaddr_in& peer, bool relayed) {
  std::function<void()> onSession;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_connected && samePeer(peer, m_peer)) return;
    m_pendingRelay.reset();
    m_peer = peer;
    m_relayed = relayed;
    m_lastHeard = std::chrono::steady_clock::now();
    // A session replaced without an end leaves bytes that were its client's. Once a session has
    // ended, what is written is the next client's: it may be connected, and written to, before
    // the device hears it is.
    if (m_connected) clearOutbox();
    m_channels = std::make_unique<CP2PChannels>();
    m_channels->setSesstionDataQueue(_Utils_ifPrivateIP(peer) ? 1024 : 512);
    m_connected = true;
    onSession = m_sessionHandler;
  }
  if (onSession) onSession();
}

void SimDevice::onDatagram(const uint8_t* data, int len, const sockaddr_in& from) {
  bool connected = false;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_silent || m_config.mute) return;
    connected = m_connected;
  }
  p2p_view v{};
  if (p2p_decode(data, len, &v) != P2P_DECODE_OK) return;
  const bool fromPeer = m_channels && samePeer(from, m_peer);
  if (fromPeer) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_lastHeard = std::chrono::steady_clock::now();
  }
  // When the client reaches us on two paths at once (LAN search and punching), the handshake of
  // the path that lost arrives after the session is up. A connected session ignores it: answering
  // could lead the client onto the other path, and reconnecting would drop the queued bytes and
  // start the sequence numbers again while the client goes on with the old ones.
  const bool otherPathOfPeer = connected && !fromPeer && sameClient(from, m_peer);
  switch (v.type) {
    case MSG_PUNCH_TO:
      sendMsg(v.addr[0], [&](p2p_message* m) { return pack_punchPkt(m, m_devId); });
      break;
    case MSG_PUNCH_PKT:
      if (v.devId == m_devId && !otherPathOfPeer) {
        sendMsg(from, [&](p2p_message* m) { return pack_p2pRdy(m, m_devId); });
        connectTo(from, false);
      }
      break;
    case MSG_P2P_RDY:
      if (v.devId == m_devId && !otherPathOfPeer) {
        connectTo(from, false);
        sendMsg(from, pack_alive);
      }
      break;
    case MSG_HELLO_TO:
      m_pendingRelay = v.addr[0];
      sendMsg(v.addr[0],
              [&](p2p_message* m) { return pack_helloToAck(m, v.magic, m_devId, kDeviceMode); });
      break;
    case MSG_RLY_RDY:
      if (v.devId == m_devId && !otherPathOfPeer) connectTo(from, true);
      break;
    case MSG_ALIVE:
      // The relay only forwards what its pair sends: an alive through the relay we answered means
      // its introduction reached the client, even when ours was lost.
      if (m_pendingRelay && samePeer(from, *m_pendingRelay)) connectTo(from, true);
      sendMsg(from, pack_aliveAck);
      break;
    case MSG_CLOSE:
      if (fromPeer) {
        sendMsg(from, pack_close);
        std::lock_guard<std::mutex> g(m_mutex);
        endSession();
      }
      break;
    case MSG_DRW:
      if (fromPeer) {
        {
          std::lock_guard<std::mutex> g(m_mutex);
          if (m_stalled) return;
        }
        if (m_channels->Receive(data, len) == CP2PChannels::Wake::Resp)
          m_channels->doRespData(sink());
        pumpIn();
      }
      break;
    case MSG_DRW_ACK:
      if (fromPeer && m_channels->Receive(data, len) == CP2PChannels::Wake::Send)
        m_channels->doSendData(sink());
      break;
    default:
      break;
  }
}

void SimDevice::pumpIn() {
  while (m_channels->EncProcess()) {
  }
  for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch) {
    unsigned waiting = 0;
    m_channels->GetChnlBuffer(ch, nullptr, &waiting);
    if (waiting == 0) continue;
    std::vector<char> buf(waiting);
    unsigned short next = 0;
    int missing = m_channels->ReadData(ch, buf.data(), static_cast<int>(waiting), &next);
    size_t got = waiting - static_cast<unsigned>(missing < 0 ? waiting : missing);
    if (got == 0) continue;
    ChannelHandler handler;
    {
      std::lock_guard<std::mutex> g(m_mutex);
      handler = m_handler;
      if (!handler) m_inbox[ch].insert(m_inbox[ch].end(), buf.begin(), buf.begin() + got);
    }
    // Outside the lock: a camera answering from its handler writes back through write().
    if (handler) handler(ch, reinterpret_cast<const uint8_t*>(buf.data()), got);
  }
}

void SimDevice::pumpOut() {
  bool wrote = false;
  for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch) {
    std::lock_guard<std::mutex> g(m_mutex);
    auto& box = m_outbox[ch];
    while (!box.empty()) {
      char chunk[16384];
      size_t n = std::min(box.size(), sizeof chunk);
      std::copy(box.begin(), box.begin() + n, chunk);
      int taken = m_channels->WriteData(ch, chunk, static_cast<int>(n));
      if (taken <= 0) break;
      box.erase(box.begin(), box.begin() + taken);
      wrote = true;
    }
  }
  if (wrote) m_channels->SendData(2, sink());
}

// Caller holds m_mutex. The client's tick on this path: relayed 200 ms, direct to a private
// address 50 ms, else 100 ms.
bool SimDevice::peerTimedOut() {
  const int tickMs = m_relayed ? 200 : _Utils_ifPrivateIP(m_peer) ? 50 : 100;
  return std::chrono::steady_clock::now() - m_lastHeard >
         std::chrono::milliseconds(kSilentTicks * tickMs);
}

// Caller holds m_mutex. Bytes not yet sent were the ending session's client's.
void SimDevice::endSession() {
  m_connected = false;
  clearOutbox();
}

void SimDevice::clearOutbox() {
  for (auto& box : m_outbox) box.clear();
}

void SimDevice::tick() {
  bool timedOut = false;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_connected || m_silent || !m_channels) return;
    timedOut = peerTimedOut();
    if (timedOut) endSession();
  }
  if (timedOut) {
    sendMsg(m_peer, pack_close);
    return;
  }
  pumpOut();
  if (m_channels->TimerTick()) m_channels->doSendData(sink());
  m_channels->doRespData(sink());
  pumpIn();
}

void SimDevice::write(int channel, const uint8_t* data, size_t len) {
  std::lock_guard<std::mutex> g(m_mutex);
  m_outbox[channel].insert(m_outbox[channel].end(), data, data + len);
}

std::vector<uint8_t> SimDevice::received(int channel) {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_inbox[channel];
}

size_t SimDevice::receivedSize(int channel) {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_inbox[channel].size();
}

void SimDevice::setHandler(ChannelHandler handler) {
  std::lock_guard<std::mutex> g(m_mutex);
  m_handler = std::move(handler);
}

void SimDevice::closeSession() {
  m_loop.post([this] {
    if (!m_channels) return;
    sendMsg(m_peer, pack_close);
    std::lock_guard<std::mutex> g(m_mutex);
    endSession();
  });
}

void SimDevice::goSilent() {
  std::lock_guard<std::mutex> g(m_mutex);
  m_silent = true;
}

void SimDevice::resume() {
  std::lock_guard<std::mutex> g(m_mutex);
  m_silent = false;
  // What the client sent meanwhile was dropped, not missed: its silence counts from now.
  m_lastHeard = std::chrono::steady_clock::now();
}

void SimDevice::setSessionHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> g(m_mutex);
  m_sessionHandler = std::move(handler);
}

void SimDevice::stall() {
  std::lock_guard<std::mutex> g(m_mutex);
  m_stalled = true;
}

bool SimDevice::connected() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_connected;
}

}  // namespace orvella
