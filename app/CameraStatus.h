#pragma once

// What the screens that hear camera sessions make of a session's status value.
namespace CameraStatus {

// Sessions reporting these cannot succeed by themselves: they are stopped until the user restarts.
bool stopsSession(int status);

}  // namespace CameraStatus
