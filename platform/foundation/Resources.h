#pragma once

#include <string>

namespace orvella {

// The folder of layouts, images, shaders and string tables: $ORVELLA_RESOURCES, else the source
// tree's resources/ folder this build came from.
std::string resourcesPath();

}  // namespace orvella
