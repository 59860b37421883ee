#pragma once
// Senders of the P2P wire messages: each builds its message in a fresh record and sends it with
// _Utils_SendUdpPkt. They return the bytes sent by the last send (negative when it failed), or -1
// when the message could not be built.

#include <netinet/in.h>

#include <cstdint>

struct data_Packet;
struct t_dev_id;

// To each of the n servers, once.
int Send_Pkt_Hello(int sock, int n, const sockaddr_in* servers);
int Send_Pkt_P2PReq(int sock, int n, const sockaddr_in* servers, const t_dev_id& id,
                    const sockaddr_in& lan);
int Send_Pkt_ListReq(int sock, int n, const sockaddr_in* servers, const t_dev_id& id);
int Send_Pkt_RlyReq(int sock, int n, const sockaddr_in* servers, const t_dev_id& id,
                    uint16_t relayPort, const sockaddr_in& relay, const uint8_t* ticket);
int Send_Pkt_DevLgn(int sock, int n, const sockaddr_in* servers, const t_dev_id& id,
                    uint16_t natType, uint16_t version, const sockaddr_in& lan);
int Send_Pkt_SDevLgn(int sock, int n, const sockaddr_in* servers, const t_dev_id& id);

// To one address `times` times, `pauseMicroseconds` apart.
int Send_Pkt_LanSearch(int sock, const sockaddr_in& to, int times, unsigned pauseMicroseconds);
// To one address, P2P_RELAY_PACKET_COPIES times.
int Send_Pkt_RlyPkt(int sock, const sockaddr_in& to);

// To one address, once.
int Send_Pkt_PunchPkt(int sock, const sockaddr_in& to, const t_dev_id& id);
int Send_Pkt_P2PRdy(int sock, const sockaddr_in& to, const t_dev_id& id);
int Send_Pkt_RlyRdy(int sock, const sockaddr_in& to, const t_dev_id& id);
int Send_Pkt_HelloToAck(int sock, const sockaddr_in& to, const uint8_t* order, const t_dev_id& id,
                        uint8_t mode);
int Send_Pkt_RlyHello(int sock, const sockaddr_in& to);
int Send_Pkt_RlyPort(int sock, const sockaddr_in& to);
int Send_Pkt_RlyHelloAck(int sock, const sockaddr_in& to);
int Send_Pkt_RlyPortAck(int sock, const sockaddr_in& to, const uint8_t* ticket, uint16_t port);
int Send_Pkt_Alive(int sock, const sockaddr_in& to);
int Send_Pkt_AliveAck(int sock, const sockaddr_in& to);
int Send_Pkt_Close(int sock, const sockaddr_in& to);
int Send_Pkt_Drw(int sock, const sockaddr_in& to, uint8_t channel, const data_Packet* pkt);
int Send_Pkt_DrwAck(int sock, const sockaddr_in& to, uint8_t channel, const uint16_t* sns,
                    int count);
