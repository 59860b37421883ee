/*
 * Sorts session status values into those after which a session is stopped and all others.
 */
#include "app/CameraStatus.h"

#include "core/PPPPObjectProtocol.h"

namespace CameraStatus {

bool stopsSession(int status) {
  return status == PPPP_STATUS_CONNECT_FAILED || status == PPPP_STATUS_INVALID_ID ||
         status == PPPP_STATUS_DEVICE_NOT_ON_LINE || status == PPPP_STATUS_CONNECT_TIMEOUT;
}

}  // namespace CameraStatus
