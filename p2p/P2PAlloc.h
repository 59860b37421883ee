#pragma once
// Allocation of the library's records: each getter returns a fresh zero-filled block or null; each
// freeing function accepts null and returns null.

#include <netinet/in.h>

#include <memory>

#include "p2p/P2PMessage.h"
#include "p2p/PPPP_API.h"

struct data_Packet;
struct PPPP_Session_Node;

// What a relay node knows of the two ends it joins.
struct PPPP_Relay {
  char magic[4];
  int sock;
  t_dev_id devIdA;
  t_dev_id devIdB;
  sockaddr_in addrA;
  sockaddr_in addrB;
  int countA;
  int countB;
};

p2p_message* _msgPacket_get();
p2p_message* _msgPacket_free(p2p_message* msg);
data_Packet* _dataPacket_get();
data_Packet* _dataPacket_free(data_Packet* pkt);
PPPP_Session_Node* _sessionNode_get();
PPPP_Session_Node* _sessionNode_free(PPPP_Session_Node* node);
PPPP_Session* _sessionInf_get();
PPPP_Session* _sessionInf_free(PPPP_Session* info);
PPPP_Relay* _rly_get();
PPPP_Relay* _rly_free(PPPP_Relay* relay);

// Owners of a record from one of the getters above, freed by its freeing function.
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using MsgPacketPtr = std::unique_ptr<p2p_message, FreeWith<_msgPacket_free>>;
using DataPacketPtr = std::unique_ptr<data_Packet, FreeWith<_dataPacket_free>>;
using SessionNodePtr = std::unique_ptr<PPPP_Session_Node, FreeWith<_sessionNode_free>>;
using RelayPtr = std::unique_ptr<PPPP_Relay, FreeWith<_rly_free>>;
// With the relay's own magic, records `deviceId` with whichever address is given (A before B).
// Returns 1 when recorded, 0 otherwise.
int rly_update(PPPP_Relay* relay, const t_dev_id& deviceId, const sockaddr_in* addressA,
               const sockaddr_in* addressB, const char* magic);
