// A simulated P2P device (the camera's P2P side): found by LAN search, by a punch order or
// through the relay, then one reliable-channel session with whoever connected last. The bytes of
// each channel go to a handler, the hook a simulated camera plugs into.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "p2p/P2PChannels.h"
#include "p2p/P2PMessage.h"
#include "sim/SimLoop.h"

namespace orvella {

struct DeviceConfig {
  std::string did;
  bool lan = false;    // answers LAN searches
  bool punch = false;  // the servers send punch orders for it
  bool relay = false;  // reachable through the relay
  bool mute = false;   // known to the servers but never answers
};

class SimDevice {
 public:
  // Called on the simulator's thread with the bytes that arrived, in order, on a channel.
  using ChannelHandler = std::function<void(int channel, const uint8_t* data, size_t len)>;

  SimDevice(SimLoop& loop, const DeviceConfig& config);
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  const DeviceConfig& config() const { return m_config; }
  const t_dev_id& devId() const { return m_devId; }
  sockaddr_in address() const;  // where the servers tell clients to punch to
  void onLanSearch(const sockaddr_in& searcher);

  // Any thread. Queues bytes to send to the connected client on a channel.
  void write(int channel, const uint8_t* data, size_t len);
  // Any thread. The bytes received on a channel so far when no handler is set.
  std::vector<uint8_t> received(int channel);
  size_t receivedSize(int channel);
  // Any thread. Replaces the default collecting of received bytes.
  void setHandler(ChannelHandler handler);
  // Any thread: sends close to the connected client.
  void closeSession();
  // Any thread: from now on drop every datagram (a peer that has gone silent).
  void goSilent();
  // Any thread: answer again after goSilent (a camera back from a restart).
  void resume();
  // Any thread. Called on the simulator's thread whenever a client opens a new session; what was
  // still queued for the previous client has been dropped.
  void setSessionHandler(std::function<void()> handler);
  // Any thread: from now on take no channel data and acknowledge nothing (a stalled peer).
  void stall();
  bool connected();

 private:
  void onDatagram(const uint8_t* data, int len, const sockaddr_in& from);
  void connectTo(const sockaddr_in& peer, bool relayed);
  void tick();
  bool peerTimedOut();
  void endSession();   // caller holds m_mutex
  void clearOutbox();  // caller holds m_mutex
  void pumpOut();
  void pumpIn();
  void sendMsg(const sockaddr_in& to, const std::function<int(p2p_message*)>& pack);
  CP2PChannels::Sink sink();

  SimLoop& m_loop;
  DeviceConfig m_config;
  t_dev_id m_devId{};
  int m_sock = -1;

  std::mutex m_mutex;  // what other threads reach: the buffers and flags below
  std::deque<uint8_t> m_outbox[P2P_CHANNEL_COUNT];
  std::vector<uint8_t> m_inbox[P2P_CHANNEL_COUNT];
  ChannelHandler m_handler;
  std::function<void()> m_sessionHandler;
  bool m_silent = false;
  bool m_stalled = false;
  bool m_connected = false;
  std::chrono::steady_clock::time_point m_lastHeard;  // last datagram of the connected client

  // Loop thread only.
  sockaddr_in m_peer{};
  bool m_relayed = false;
  std::optional<sockaddr_in> m_pendingRelay;  // answered a hello-to order, not yet introduced
  std::unique_ptr<CP2PChannels> m_channels;
};

}  // namespace orvella
