#pragma once

#include <functional>
#include <memory>

#include "core/CameraSessions.h"
#include "p2p/PPPP_API.h"

// What the application delegate calls outside the screens: the P2P library's start-up calls and
// the maker of the channel manager. The program uses the real ones; tests put in their own to see
// what start-up passes and to hold network detection for as long as they like.
struct AppServices {
  std::function<int()> getAPIVersion = PPPP_GetAPIVersion;
  std::function<int(const char*)> initialize = PPPP_Initialize;
  std::function<int()> deInitialize = PPPP_DeInitialize;
  std::function<int(PPPP_NetInfo*, unsigned short)> networkDetect = PPPP_NetworkDetect;
  std::function<std::unique_ptr<CameraSessions>()> makeChannelManager;
};
