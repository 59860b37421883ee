#pragma once

#include <cairo.h>

#include <string>

#include "platform/foundation/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace orvella {

// How a run of text is laid out in its box.
struct TextStyle {
  Font font;
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::Left;
  int lines = 1;  // 0: as many as fit
  LineBreak lineBreak = LineBreak::TruncateTail;
  bool shrinkToFit = false;
};

// Drawing primitives over one Cairo context, in points. Text goes through Pango with every family
// mapped onto DejaVu (and a CJK face for what DejaVu lacks), so screens look alike everywhere.
class Painter {
 public:
  explicit Painter(cairo_t* cr) : m_cr(cr) {}
  cairo_t* cairo() const { return m_cr; }

  void fill(const Rect& rect, const Color& color, double radius = 0);
  void stroke(const Rect& rect, const Color& color, double width, double radius = 0);
  void verticalGradient(const Rect& rect, const Color& top, const Color& bottom, double radius = 0);
  void line(Point from, Point to, const Color& color, double width);
  void roundedRectPath(const Rect& rect, double radius);

  // The text in box, centred vertically, wrapped, truncated or shrunk as the style says.
  void text(const std::string& text, const Rect& box, const TextStyle& style);
  // The size the text takes on one line.
  Size measure(const std::string& text, const Font& font);
  // The size the text takes wrapped into width as a multi-line text is drawn.
  Size measureWrapped(const std::string& text, const Font& font, double width);

  // Draws image into box as mode places it; clipped to box.
  void image(const Image& image, const Rect& box, ContentMode mode = ContentMode::ScaleToFill,
             double alpha = 1);
  // A named picture; false when there is none.
  bool imageNamed(const std::string& name, const Rect& box,
                  ContentMode mode = ContentMode::ScaleToFill, double alpha = 1);

  static void setColor(cairo_t* cr, const Color& color);

 private:
  cairo_t* m_cr;
};

// Converts between our RGBA pictures and Cairo's premultiplied native-endian ARGB surfaces.
cairo_surface_t* surfaceFromImage(const Image& image);
ImagePtr imageFromSurface(cairo_surface_t* surface);

}  // namespace orvella
