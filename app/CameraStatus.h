#pragma once

// What the screens that hear camera sessions make of a session's status value.
namespace CameraStatus {

// The string-table key of a status text; 0xFFFFFF (not reported yet) and any other value is
// unknown.
const char* statusKey(int status);
// Sessions reporting these cannot succeed by themselves: they are stopped until the user restarts.
bool stopsSession(int status);

}  // namespace CameraStatus
