/*
 * Turns a numeric session status into a fixed text key through a single switch that keeps no
 * state.
 */
#include "core/PPPPStatusKey.h"

#include "core/PPPPObjectProtocol.h"

const char* PPPPStatusKey(int status) {
  switch (status) {
    case PPPP_STATUS_CONNECTING:
      return "PPPPStatusConnecting";
    case PPPP_STATUS_INITIALING:
      return "PPPPStatusInitialing";
    case PPPP_STATUS_ON_LINE:
      return "PPPPStatusOnline";
    case PPPP_STATUS_CONNECT_FAILED:
      return "PPPPStatusConnectFailed";
    case PPPP_STATUS_DISCONNECT:
      return "PPPPStatusDisconnected";
    case PPPP_STATUS_INVALID_ID:
      return "PPPPStatusInvalidID";
    case PPPP_STATUS_DEVICE_NOT_ON_LINE:
      return "CameraIsNotOnline";
    case PPPP_STATUS_CONNECT_TIMEOUT:
      return "PPPPStatusConnectTimeout";
    case PPPP_STATUS_INVALID_USER_PWD:
      return "PPPPStatusInvalidUserPwd";
    // The parameter is a plain int, so negative or unlisted codes can arrive; they too get a
    // non-null literal, which callers must not free.
    default:
      return "PPPPStatusUnknown";
  }
}
