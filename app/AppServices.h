#pragma once

#include <functional>

#include "core/P2PLibrary.h"

// The P2P library's start-up calls as the application delegate makes them. The program uses the
// library's own; tests put in their own to see what start-up passes and to hold network detection
// for as long as they like.
struct AppServices {
  std::function<int()> getAPIVersion = PPPP_GetAPIVersion;
  std::function<int(const char*)> initialize = PPPP_Initialize;
  std::function<int()> deInitialize = PPPP_DeInitialize;
  std::function<int(PPPP_NetInfo*, unsigned short)> networkDetect = PPPP_NetworkDetect;
};
