// Network detection: hellos to the P2P servers from a socket of its own, and the NAT type worked
// out from their answers.
#pragma once

#include <netinet/in.h>

#include "p2p/PPPP_API.h"

// Returns 0, or -18 when no socket or no local address can be had.
int NetworkDetect(PPPP_NetInfo* info, unsigned short udpPort, int serverCount,
                  const sockaddr_in* servers);
// Applies one answer (a whole datagram of `len` bytes from `source`) to the record; returns 0.
// `firstPublic` carries the first public address seen between calls (port 0 until then).
int deal_nat_detect(const uint8_t* answer, int len, const sockaddr_in& source,
                    const sockaddr_in* firstSource, PPPP_NetInfo* info);
