#pragma once

#include <string>

namespace orvella {

// A camera's DID or address names its folder Documents/<id>/, and snapshot and recording names
// name files in it. Such a text is refused when it could reach elsewhere: empty, "/", "\\", "..",
// a leading ".", NUL or any control character.
bool isSafePathComponent(const std::string& text);

// Documents/<id>, or empty when id is not a safe component.
std::string cameraFolderPath(const std::string& id);
// Documents/<id>/<name>, or empty when either is not a safe component.
std::string cameraFilePath(const std::string& id, const std::string& name);

// Letter case folded the way the stores compare DIDs, addresses and file names.
std::string foldCase(const std::string& text);
bool equalsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace orvella
