#pragma once

#include <string>

#include "platform/ui/Window.h"

namespace orvella {

// Saves what the window shows. This build has no renderer of the view tree yet, so the picture is
// not drawn: the visible views (kind, frame, text, picture name) are written to path + ".txt"
// instead, and false is returned.
bool saveWindowSnapshot(Window& window, const std::string& path);

// The visible views, one a line, indented by depth.
std::string describeViewTree(const View& root);

}  // namespace orvella
