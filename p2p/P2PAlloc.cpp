/*
 * Routes each kind of record through one pair of templates, so that every new has its matching
 * delete, and fills in the two ends of a relay.
 */
#include "p2p/P2PAlloc.h"

#include <cstring>
#include <new>

#include "p2p/DataPacket.h"
#include "p2p/SessionQueue.h"

namespace {

template <typename T>
T* zeroed() {
  // The empty braces do the zeroing; without them, plain fields would hold indeterminate values.
  return new (std::nothrow) T{};
}

template <typename T>
T* release(T* p) {
  delete p;
  // Lets a caller write msg = _msgPacket_free(msg) and keep no dangling pointer.
  return nullptr;
}

}  // namespace

p2p_message* _msgPacket_get() { return zeroed<p2p_message>(); }
p2p_message* _msgPacket_free(p2p_message* msg) { return release(msg); }
data_Packet* _dataPacket_get() { return zeroed<data_Packet>(); }
data_Packet* _dataPacket_free(data_Packet* pkt) { return release(pkt); }
PPPP_Session_Node* _sessionNode_get() { return zeroed<PPPP_Session_Node>(); }
PPPP_Session_Node* _sessionNode_free(PPPP_Session_Node* node) { return release(node); }
PPPP_Session* _sessionInf_get() { return zeroed<PPPP_Session>(); }
PPPP_Session* _sessionInf_free(PPPP_Session* info) { return release(info); }
PPPP_Relay* _rly_get() { return zeroed<PPPP_Relay>(); }
PPPP_Relay* _rly_free(PPPP_Relay* relay) { return release(relay); }

int rly_update(PPPP_Relay* relay, const t_dev_id& deviceId, const sockaddr_in* addressA,
               const sockaddr_in* addressB, const char* magic) {
  // Compares exactly four bytes, so magic needs no terminating NUL but must have four readable
  // bytes.
  if (!relay || !magic || std::memcmp(relay->magic, magic, sizeof relay->magic) != 0) return 0;
  if (addressA) {
    relay->devIdA = deviceId;
    relay->addrA = *addressA;
  } else if (addressB) {
    relay->devIdB = deviceId;
    relay->addrB = *addressB;
  } else {
    return 0;
  }
  return 1;
}
