#pragma once

namespace orvella {

// Makes the toolkit's measureText measure as the renderer draws (Pango, the renderer's fonts).
// Idempotent; main thread.
void installPangoTextMeasurer();

}  // namespace orvella
