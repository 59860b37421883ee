#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Image.h"

// A device ID is held in 64-byte fields with its terminating NUL.
constexpr size_t kMaxDidLength = 63;

// Status and mode of a camera whose session has not reported yet.
constexpr int kCameraStateUnknown = 0xFFFFFF;

// One camera of the list. A P2P camera uses name, did, user, pwd, ppppstatus, ppppmode, authority
// and img; a camera reached by address uses name, ipaddr, port, user, pwd, authority and img.
struct CameraEntry {
  std::string name;
  std::string did;
  std::string ipaddr;
  std::string port;
  std::string user;
  std::string pwd;
  int ppppstatus = kCameraStateUnknown;  // a PPPP_STATUS value once the session reported one
  int ppppmode = kCameraStateUnknown;    // a PPPP_MODE value once known
  // YES when user and pwd are the camera's administrator pair; absent on address entries loaded
  // from the table.
  std::optional<bool> authority;
  orvella::ImagePtr img;  // row thumbnail, null when there is none
};

// Entries are never changed once listed: a change replaces the whole entry, so one held by
// another thread stays whole.
using CameraEntryPtr = std::shared_ptr<const CameraEntry>;
