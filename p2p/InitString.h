#pragma once
// The init string: the P2P servers' list ("count;host;host...") scrambled into capital letters, two
// per plain character, as the first "-"-separated piece. Later pieces are not read.

#include <netinet/in.h>

#include <memory>
#include <string>

inline constexpr int P2P_MAX_SERVERS = 3;
inline constexpr int P2P_CODE_TABLE_ENTRIES = 676;
inline constexpr size_t P2P_MAX_INIT_STRING = 1023;

// Names the simulated servers on 127.0.0.1, 127.0.0.2 and 127.0.0.3.
inline constexpr char P2P_DEFAULT_INIT_STRING[] =
    "IHEZOGOXCNDISEWYKVDIWAGWOGPCFPWYSEDIKVWYTHEZOGOXIFDISEWYKVDIIHGWRQTWFSBIYOSROPMHGHJHOBXLUXPS-"
    "RTKLUSPNNNWZFFRWLUWXXFBEKNDYYQVWUFNMPNSB";

// Fills `servers` (room for three) from the init string; returns the server count 1 to 3,
// PPPP_ERR_BAD_INIT_STRING for no string, an empty first piece or a string of 1024 characters or
// more, PPPP_ERR_BAD_SERVER_LIST for an unusable list.
int deal_initString(const char* initString, sockaddr_in* servers);
// Unscrambles, parses and resolves: the declared count, -1 when unscrambling or a lookup failed,
// PPPP_ERR_BAD_INIT_STRING for a count of 0. Up to three host tokens are stored, whatever the count
// says.
int _Utils_GetServer(const char* scrambled, sockaddr_in* servers);
// The plain text of a scrambled text (an odd last letter is ignored), or null when a letter pair is
// not in the code table.
std::unique_ptr<char[]> decStr(const char* scrambled);
// The process-wide code table: 676 two-letter entries, built once. The plain character of an entry
// is the printable ASCII character 32 + position % 95; where an entry repeats, its first position
// counts, so some letter pairs decode to nothing.
const char* initCodeTable();

// The reverse of decStr, for making init strings: empty when `plain` holds a character outside
// printable ASCII.
std::string encStr(const std::string& plain);
