// Network detection: hellos to the P2P servers from a socket of its own, and the NAT type worked
// out from their answers.
#pragma once

#include <netinet/in.h>

#include "p2p/P2PMessage.h"
#include "p2p/PPPP_API.h"

// Returns 0, or -18 when no socket or no local address can be had.
int NetworkDetect(PPPP_NetInfo* info, unsigned short udpPort, int serverCount,
                  const sockaddr_in* servers);
// Applies one answer to the record; `firstSource` is where the first answer came from. Returns 0.
int deal_nat_detect(const p2p_message* answer, const sockaddr_in* firstSource, PPPP_NetInfo* info);
