#include "platform/render/PangoTextMeasurer.h"

#include <cairo.h>

#include <cmath>

#include "platform/render/Painter.h"
#include "platform/ui/Font.h"

namespace orvella {

void installPangoTextMeasurer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Measuring needs a context, not pixels: one small surface for the life of the program.
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(surface);
  setTextMeasurer([](const std::string& text, const Font& font, double width) {
    Painter painter(cr);
    const Size size =
        width > 0 ? painter.measureWrapped(text, font, width) : painter.measure(text, font);
    return Size{std::ceil(size.width), text.empty() ? 0 : std::ceil(size.height)};
  });
}

}  // namespace orvella
