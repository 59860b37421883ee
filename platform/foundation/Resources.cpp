#include "platform/foundation/Resources.h"

#include <cstdlib>

namespace orvella {

std::string resourcesPath() {
  if (const char* env = std::getenv("ORVELLA_RESOURCES"); env && *env) return env;
  return ORVELLA_RESOURCE_DIR;
}

}  // namespace orvella
