/*
 * Draws shapes, text and pictures on a Cairo context and converts pictures to and from Cairo
 * surfaces. Text takes one path: makeLayout repairs the bytes and sets the font, then the layout
 * is either measured or shrunk, wrapped or shortened and shown, so measuring and drawing use the
 * same fonts. Shapes share roundedRectPath, which leaves a path on the context for the next fill,
 * stroke or clip to use up. Colour and line width stay set on the context after a call, while text
 * and image restore the clip and transform they change.
 */
#include "platform/render/Painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/foundation/Text.h"

namespace orvella {

namespace {

// Shrinking stops at this size; a font that is already smaller keeps its own size and is never
// enlarged to it.
constexpr double kMinimumShrunkSize = 8;

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Can be called again on the same layout, as shrinking does. The size is absolute, in the
// context's units rather than typographic points, so no screen resolution enters into it. The
// layout copies the description, which is why it can be freed here.
void setFont(PangoLayout* layout, const Font& font, double size) {
  PangoFontDescription* description = pango_font_description_new();
  // Every family the screens name ("Arial", "Helvetica", "System") becomes DejaVu; Chinese falls
  // through to the CJK face.
  pango_font_description_set_family(description, "DejaVu Sans,WenQuanYi Micro Hei");
  pango_font_description_set_weight(description,
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
}

LayoutPtr makeLayout(cairo_t* cr, const std::string& text, const Font& font, double size) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  setFont(layout.get(), font, size);
  // Texts keep the bytes they came with (a camera's names may be in any encoding); Pango takes
  // UTF-8 only, so what is drawn or measured shows each bad byte as U+FFFD.
  const std::string valid = makeValidUtf8(text);
  pango_layout_set_text(layout.get(), valid.c_str(), static_cast<int>(valid.size()));
  return layout;
}

// Pango reports extents in units of 1/PANGO_SCALE. The logical rectangle is used rather than the
// ink, so the height covers the font's full line and does not vary with the letters in the text.
Size logicalSize(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

PangoEllipsizeMode ellipsizeFor(LineBreak mode) {
  switch (mode) {
    case LineBreak::TruncateTail:
      return PANGO_ELLIPSIZE_END;
    case LineBreak::TruncateMiddle:
      return PANGO_ELLIPSIZE_MIDDLE;
    default:
      // Modes without an ellipsis leave an overlong single line whole; the clip in text() then
      // cuts it at the box.
      return PANGO_ELLIPSIZE_NONE;
  }
}

PangoAlignment pangoAlignment(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Center:
      return PANGO_ALIGN_CENTER;
    case TextAlignment::Right:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

}  // namespace

void Painter::setColor(cairo_t* cr, const Color& color) {
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

void Painter::roundedRectPath(const Rect& r, double radius) {
  // At most half the shorter side, or the corner arcs would overlap: a 40 by 20 rectangle with
  // radius 15 gets 10 and becomes a pill.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  // Without a new sub-path the first arc would be joined by a line to whatever point the context
  // was last at. Between the arcs Cairo adds the straight edges itself.
  cairo_new_sub_path(m_cr);
  cairo_arc(m_cr, r.maxX() - radius, r.y() + radius, radius, -M_PI / 2, 0);
  cairo_arc(m_cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_arc(m_cr, r.x() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
  cairo_arc(m_cr, r.x() + radius, r.y() + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(m_cr);
}

void Painter::fill(const Rect& rect, const Color& color, double radius) {
  if (color.alpha <= 0 || rect.isEmpty()) return;
  roundedRectPath(rect, radius);
  setColor(m_cr, color);
  cairo_fill(m_cr);
}

void Painter::stroke(const Rect& rect, const Color& color, double width, double radius) {
  if (width <= 0 || color.alpha <= 0) return;
  // Inside the edge, as view borders are.
  roundedRectPath(rect.insetBy(-width / 2), std::max(0.0, radius - width / 2));
  setColor(m_cr, color);
  cairo_set_line_width(m_cr, width);
  cairo_stroke(m_cr);
}

void Painter::verticalGradient(const Rect& rect, const Color& top, const Color& bottom,
                               double radius) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, rect.y(), 0, rect.maxY());
  cairo_pattern_add_color_stop_rgba(pattern, 0, top.red, top.green, top.blue, top.alpha);
  cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.red, bottom.green, bottom.blue,
                                    bottom.alpha);
  roundedRectPath(rect, radius);
  cairo_set_source(m_cr, pattern);
  cairo_fill(m_cr);
  // The context holds its own reference to the pattern, so this drops only ours.
  cairo_pattern_destroy(pattern);
}

void Painter::line(Point from, Point to, const Color& color, double width) {
  setColor(m_cr, color);
  cairo_set_line_width(m_cr, width);
  cairo_move_to(m_cr, from.x, from.y);
  cairo_line_to(m_cr, to.x, to.y);
  cairo_stroke(m_cr);
}

Size Painter::measure(const std::string& text, const Font& font) {
  return logicalSize(makeLayout(m_cr, text, font, font.size).get());
}

Size Painter::measureWrapped(const std::string& text, const Font& font, double width) {
  LayoutPtr layout = makeLayout(m_cr, text, font, font.size);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  return logicalSize(layout.get());
}

// A single line is placed by hand from its measured width; several lines are given the box's
// width, and Pango wraps and aligns them. Either way the block is centred vertically and clipped
// to the box.
void Painter::text(const std::string& text, const Rect& box, const TextStyle& style) {
  if (text.empty() || box.isEmpty() || style.color.alpha <= 0) return;
  double size = style.font.size;
  LayoutPtr layout = makeLayout(m_cr, text, style.font, size);
  const int width = static_cast<int>(box.width() * PANGO_SCALE);
  if (style.lines == 1) {
    if (style.shrinkToFit) {
      double natural = logicalSize(layout.get()).width;
      if (natural > box.width()) {
        const double smallest = std::min(kMinimumShrunkSize, size);
        // The first guess assumes width grows with size: at size 20, a text 160 wide in a box of
        // 120 starts at 15. If it is still too wide there, the loop tries 14, 13 and so on down to
        // the smallest size.
        size = std::max(smallest, std::floor(size * box.width() / natural));
        setFont(layout.get(), style.font, size);
        // Glyph widths do not scale exactly with the size: a point less until the text fits.
        while (size > smallest && logicalSize(layout.get()).width > box.width()) {
          size = std::max(smallest, size - 1);
          setFont(layout.get(), style.font, size);
        }
      }
    }
    PangoEllipsizeMode ellipsis = ellipsizeFor(style.lineBreak);
    // The width is set only when the text is too wide, so a text that fits keeps its natural width
    // for the alignment below. Text that shrinking could not fit is shortened here too.
    if (ellipsis != PANGO_ELLIPSIZE_NONE && logicalSize(layout.get()).width > box.width()) {
      pango_layout_set_width(layout.get(), width);
      pango_layout_set_ellipsize(layout.get(), ellipsis);
    }
  } else {
    pango_layout_set_width(layout.get(), width);
    pango_layout_set_wrap(layout.get(), style.lineBreak == LineBreak::CharWrap
                                            ? PANGO_WRAP_CHAR
                                            : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), pangoAlignment(style.alignment));
    // A negative height counts lines; a positive one keeps what fits the box.
    pango_layout_set_height(layout.get(), style.lines > 0
                                              ? -style.lines
                                              : static_cast<int>(box.height() * PANGO_SCALE));
    // Pango heeds the height only when a width and an ellipsis mode are set, so without this the
    // text would run on past the last permitted line.
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }
  Size used = logicalSize(layout.get());
  double x = box.x();
  if (style.lines == 1) {
    if (style.alignment == TextAlignment::Center)
      x += (box.width() - used.width) / 2;
    else if (style.alignment == TextAlignment::Right)
      x += box.width() - used.width;
  }
  // Text taller than the box starts above it and is cut equally at top and bottom.
  const double y = box.y() + (box.height() - used.height) / 2;
  cairo_save(m_cr);
  cairo_rectangle(m_cr, box.x(), box.y(), box.width(), box.height());
  cairo_clip(m_cr);
  setColor(m_cr, style.color);
  cairo_move_to(m_cr, x, y);
  pango_cairo_show_layout(m_cr, layout.get());
  cairo_restore(m_cr);
}

void Painter::image(const Image& picture, const Rect& box, ContentMode mode, double alpha) {
  if (box.isEmpty() || picture.width() <= 0 || picture.height() <= 0) return;
  cairo_surface_t* surface = surfaceFromImage(picture);
  // A 200 by 100 picture in a 100 by 100 box: AspectFit scales by 0.5 and leaves 25 points free
  // above and below, AspectFill scales by 1 and loses 50 at each side, and plain scaling uses 0.5
  // across and 1 down.
  double sx = box.width() / picture.width(), sy = box.height() / picture.height();
  if (mode == ContentMode::AspectFit) sx = sy = std::min(sx, sy);
  if (mode == ContentMode::AspectFill) sx = sy = std::max(sx, sy);
  if (mode == ContentMode::Center) sx = sy = 1;
  const double w = picture.width() * sx, h = picture.height() * sy;
  cairo_save(m_cr);
  cairo_rectangle(m_cr, box.x(), box.y(), box.width(), box.height());
  cairo_clip(m_cr);
  cairo_translate(m_cr, box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2);
  cairo_scale(m_cr, sx, sy);
  cairo_set_source_surface(m_cr, surface, 0, 0);
  // Stretched edges keep their colour instead of fading into transparency.
  cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
  // The padded source has no end, so painting must be held to the picture's own area; otherwise
  // its edge colours would smear over the free part of the box.
  cairo_rectangle(m_cr, 0, 0, picture.width(), picture.height());
  cairo_clip(m_cr);
  cairo_paint_with_alpha(m_cr, alpha);
  cairo_restore(m_cr);
  cairo_surface_destroy(surface);
}

bool Painter::imageNamed(const std::string& name, const Rect& box, ContentMode mode, double alpha) {
  ImagePtr picture = name.empty() ? nullptr : Image::named(name);
  if (!picture) return false;
  image(*picture, box, mode, alpha);
  return true;
}

// The caller owns the surface and must destroy it.
cairo_surface_t* surfaceFromImage(const Image& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
  cairo_surface_flush(surface);
  unsigned char* base = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* in = image.rgba().data();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width(); ++x, in += 4) {
      const uint32_t a = in[3];
      // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 becomes 25727
      // / 255 = 100.
      auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | premultiply(in[0]) << 16 | premultiply(in[1]) << 8 | premultiply(in[2]);
    }
  }
  // Cairo has to be told that the pixels were written behind its back, just as it was flushed
  // before they were touched.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Expects a 32-bit ARGB image surface and copies it; the surface stays the caller's. The flush
// completes pending drawing before the pixels are read.
ImagePtr imageFromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* base = cairo_image_surface_get_data(surface);
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x, out += 4) {
      const uint32_t p = row[x], a = p >> 24;
      // Undoes the premultiplication with rounding, though not always exactly: 200 at alpha 128
      // was stored as 100 and comes back as 25564 / 128 = 199. A fully transparent pixel has no
      // colour to recover and gives 0, which also avoids dividing by zero.
      auto unpremultiply = [a](uint32_t c) { return a ? (c * 255 + a / 2) / a : 0; };
      out[0] = static_cast<uint8_t>(unpremultiply(p >> 16 & 0xff));
      out[1] = static_cast<uint8_t>(unpremultiply(p >> 8 & 0xff));
      out[2] = static_cast<uint8_t>(unpremultiply(p & 0xff));
      out[3] = static_cast<uint8_t>(a);
    }
  }
  return std::make_shared<Image>(width, height, std::move(rgba));
}

}  // namespace orvella
