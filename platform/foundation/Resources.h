#pragma once

#include <string>

namespace orvella {

// The folder of layouts, images, shaders and string tables: $ORVELLA_RESOURCES, else the source
// tree's resources/ folder this build came from.
std::string resourcesPath();

// The file of the picture name ("back.png" or "back"): looked up in $ORVELLA_IMAGES, else the
// build tree's folder of drawn pictures, else the resources folder's images/. Empty when none has
// it.
std::string imagePath(const std::string& name);

}  // namespace orvella
