#pragma once

#include <cstddef>
#include <string>

#include "p2p/PPPP_API.h"  // the start-up calls and PPPP_NetInfo, passed on as they are

// The P2P library as the application and its screens meet it: its version and the server setting
// (an init string) that starts it, so that they need nothing of p2p/'s inner parts.
namespace P2PLibrary {

// The longest init string the library takes.
inline constexpr size_t kMaxInitString = 1023;

// The init string naming the built-in servers.
const char* builtInInitString();
// Whether text is an init string the library can start with: one to three servers, each host of
// printable characters without spaces.
bool isUsableInitString(const std::string& text);
// The library's version as people read it: each of its four bytes in hex, "a.b.c.d".
std::string versionText();

}  // namespace P2PLibrary
