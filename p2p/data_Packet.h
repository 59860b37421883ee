#pragma once

// One packet of a reliable channel, linked into a CDataQueue. The sequence number is held in host
// order; it is written big-endian only where it meets the wire.
struct data_Packet {
  unsigned short seq;
  unsigned char payload[1440];
  unsigned int len;
  data_Packet* prev;
  data_Packet* next;
};
