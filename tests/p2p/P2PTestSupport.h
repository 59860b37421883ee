/*
 * Shared helpers build IPv4 socket addresses, print them back as text and copy raw bytes into
 * vectors.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

inline sockaddr_in ipv4(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

inline std::string dotted(const sockaddr_in& a) {
  char text[16] = {};
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

inline std::vector<uint8_t> bytesOf(const uint8_t* p, int n) { return {p, p + n}; }
