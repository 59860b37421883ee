#pragma once

#include <string>

namespace orvella {

// The folder of layouts, images, shaders and string tables: $ORVELLA_RESOURCES when set, else the
// installed folder beside the executable (bin/../share/orvella), else the source tree's resources/
// folder this build came from. With neither there, the installed folder's path, for the message.
std::string resourcesPath();

// The file of the picture name ("back.png" or "back"): looked up in $ORVELLA_IMAGES, else the
// resources folder's images/, else (for the build tree's resources) the build tree's folder of
// drawn pictures. Empty when none has it.
std::string imagePath(const std::string& name);

// Empty when the resources folder holds what the application cannot start without; else one
// sentence that names the folder and what is missing.
std::string resourcesProblem();

}  // namespace orvella
