#pragma once

#include "platform/ui/View.h"

enum class SlideAxis { X, Y };

// Moves a bar or dialog in or out of sight along axis over 0.4 s: by -offset when it is shown now
// (hiding it), by +offset when it is not. The caller keeps and toggles the shown flag.
void slideView(orvella::View& view, SlideAxis axis, double offset, bool shown);
