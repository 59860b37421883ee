// Draws every picture the screens name, as PNG files, so no binary image lives in the repository.
// Usage: orvella-icons OUTPUT_FOLDER
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kBlue{0, 78 / 255.0, 147 / 255.0};
constexpr Rgb kRed{0.85, 0.15, 0.12};
constexpr Rgb kGreen{0.2, 0.7, 0.3};
constexpr Rgb kGrey{0.55, 0.55, 0.55};
constexpr Rgb kDark{0.15, 0.15, 0.17};
constexpr Rgb kYellow{1.0, 0.8, 0.1};

// Glyphs draw in a unit square (0..1), scaled to the picture and padded by the caller.
using Glyph = std::function<void(cairo_t*)>;

// Draws the current path as a line and clears it, so a shape that needs both an outline and a
// filling has to be built twice. The width is in the units of the moment and grows with the
// picture: in a 60-pixel picture the unit square is 50.4 pixels wide, so 0.08 gives a line of
// about 4 pixels.
void stroke(cairo_t* c, Rgb colour, double width = 0.08) {
  cairo_set_source_rgb(c, colour.r, colour.g, colour.b);
  cairo_set_line_width(c, width);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(c);
}

// Like stroke, this uses up the path. Cairo closes open pieces with a straight line before
// filling, which the half discs of contrast and person depend on.
void fill(cairo_t* c, Rgb colour, double alpha = 1.0) {
  cairo_set_source_rgba(c, colour.r, colour.g, colour.b, alpha);
  cairo_fill(c);
}

void roundedRect(cairo_t* c, double x, double y, double w, double h, double r) {
  // Without a new sub-path, cairo would draw a line from any current point to the start of the
  // first arc.
  cairo_new_sub_path(c);
  // Angles grow clockwise because y points down, so the corners run from top right round to top
  // left, and cairo_arc adds the straight sides between them. r must not exceed half the shorter
  // side; at exactly half, as in microphone (0.24 wide, r 0.12), the ends become half circles.
  cairo_arc(c, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(c, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(c, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(c, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(c);
}

// Passing close joins the last point to the first with a proper corner instead of two line ends. A
// polyline that is filled looks the same either way, but a stroked one would lack its last side.
void polyline(cairo_t* c, std::initializer_list<std::pair<double, double>> points, bool close) {
  bool first = true;
  for (auto [x, y] : points) {
    if (first)
      cairo_move_to(c, x, y);
    else
      cairo_line_to(c, x, y);
    first = false;
  }
  if (close) cairo_close_path(c);
}

void text(cairo_t* c, const char* s, double size, Rgb colour) {
  cairo_select_font_face(c, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(c, size);
  cairo_text_extents_t e;
  cairo_text_extents(c, s, &e);
  // Centres the inked box, not the advance width, by taking the bearings off the origin. With
  // height 0.25 and y_bearing -0.25 the baseline lands at 0.5 - 0.125 + 0.25 = 0.625, so the ink
  // runs from 0.375 to 0.625.
  cairo_move_to(c, 0.5 - e.width / 2 - e.x_bearing, 0.5 - e.height / 2 - e.y_bearing);
  cairo_set_source_rgb(c, colour.r, colour.g, colour.b);
  cairo_show_text(c, s);
}

// As with the other glyph makers, nothing is drawn here: the arguments are copied into the
// returned function, which can therefore outlive this call and runs when draw() reaches the
// picture.
Glyph camera(Rgb colour) {
  return [=](cairo_t* c) {
    roundedRect(c, 0.08, 0.3, 0.6, 0.42, 0.08);
    fill(c, colour);
    polyline(c, {{0.72, 0.42}, {0.94, 0.3}, {0.94, 0.72}, {0.72, 0.6}}, true);
    fill(c, colour);
  };
}

Glyph picture(Rgb colour) {
  return [=](cairo_t* c) {
    roundedRect(c, 0.08, 0.18, 0.84, 0.64, 0.06);
    stroke(c, colour);
    polyline(c, {{0.16, 0.74}, {0.4, 0.44}, {0.56, 0.62}, {0.68, 0.5}, {0.84, 0.74}}, true);
    fill(c, colour);
    cairo_arc(c, 0.7, 0.34, 0.07, 0, 2 * M_PI);
    fill(c, colour);
  };
}

Glyph dot(Rgb colour, double radius = 0.3) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.5, radius, 0, 2 * M_PI);
    fill(c, colour);
  };
}

// Only the outer circle takes the colour; the middle is red whatever is passed. The stroke between
// the two arcs clears the path, without which cairo would link the circles by a line.
Glyph ring(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.5, 0.38, 0, 2 * M_PI);
    stroke(c, colour);
    cairo_arc(c, 0.5, 0.5, 0.18, 0, 2 * M_PI);
    fill(c, kRed);
  };
}

Glyph info(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.5, 0.4, 0, 2 * M_PI);
    stroke(c, colour);
    cairo_arc(c, 0.5, 0.3, 0.05, 0, 2 * M_PI);
    fill(c, colour);
    // The round ends add half the line width, so the stem covers 0.39 to 0.77 and stays clear of
    // the dot, which ends at 0.35.
    polyline(c, {{0.5, 0.44}, {0.5, 0.72}}, false);
    stroke(c, colour, 0.1);
  };
}

// Points left at angle 0 and right at M_PI, where the tip at (-0.16, 0) turns to (0.16, 0).
Glyph chevron(Rgb colour, double angle) {
  return [=](cairo_t* c) {
    // The origin moves to the middle first, so that the rotation turns the glyph on the spot. The
    // changed transform is left in place, so anything drawn afterwards in the same context needs a
    // save and restore around this glyph, as shrunk does.
    cairo_translate(c, 0.5, 0.5);
    cairo_rotate(c, angle);
    polyline(c, {{0.12, -0.28}, {-0.16, 0}, {0.12, 0.28}}, false);
    stroke(c, colour, 0.12);
  };
}

Glyph arrows(Rgb colour, bool vertical) {
  return [=](cairo_t* c) {
    cairo_translate(c, 0.5, 0.5);
    if (vertical) cairo_rotate(c, M_PI / 2);
    polyline(c, {{-0.38, 0}, {0.38, 0}}, false);
    stroke(c, colour);
    polyline(c, {{-0.22, -0.14}, {-0.38, 0}, {-0.22, 0.14}}, false);
    stroke(c, colour);
    polyline(c, {{0.22, -0.14}, {0.38, 0}, {0.22, 0.14}}, false);
    stroke(c, colour);
  };
}

// A filled triangle and its outlined reflection on either side of an axis. The quarter-turn for
// vertical lays the axis flat and brings the filled half to the top.
Glyph mirror(Rgb colour, bool vertical) {
  return [=](cairo_t* c) {
    cairo_translate(c, 0.5, 0.5);
    if (vertical) cairo_rotate(c, M_PI / 2);
    polyline(c, {{-0.06, -0.3}, {-0.36, 0.3}, {-0.06, 0.3}}, true);
    fill(c, colour);
    polyline(c, {{0.06, -0.3}, {0.36, 0.3}, {0.06, 0.3}}, true);
    stroke(c, colour, 0.06);
    polyline(c, {{0, -0.4}, {0, 0.4}}, false);
    stroke(c, colour, 0.03);
  };
}

Glyph refresh(Rgb colour) {
  return [=](cairo_t* c) {
    // Angle 0 points right, so starting at 0.3 and stopping 0.3 short of a full turn leaves a gap
    // of 0.6 radians there. The arc ends near (0.79, 0.41), beside the corner of the arrow head
    // drawn next.
    cairo_arc(c, 0.5, 0.5, 0.3, 0.3, 2 * M_PI - 0.3);
    stroke(c, colour, 0.1);
    polyline(c, {{0.8, 0.22}, {0.82, 0.44}, {0.6, 0.42}}, false);
    stroke(c, colour, 0.1);
  };
}

Glyph check(Rgb colour) {
  return [=](cairo_t* c) {
    polyline(c, {{0.2, 0.52}, {0.42, 0.74}, {0.8, 0.28}}, false);
    stroke(c, colour, 0.12);
  };
}

Glyph cross(Rgb colour) {
  return [=](cairo_t* c) {
    polyline(c, {{0.25, 0.25}, {0.75, 0.75}}, false);
    stroke(c, colour, 0.12);
    polyline(c, {{0.75, 0.25}, {0.25, 0.75}}, false);
    stroke(c, colour, 0.12);
  };
}

Glyph lines(Rgb colour, int count) {
  return [=](cairo_t* c) {
    for (int i = 0; i < count; ++i) {
      // Spreads the lines evenly about the middle: three of them fall at 0.28, 0.5 and 0.72.
      // Dividing by 2.0 keeps even counts centred too, two lines falling at 0.39 and 0.61.
      double y = 0.5 + (i - (count - 1) / 2.0) * 0.22;
      polyline(c, {{0.2, y}, {0.8, y}}, false);
      stroke(c, colour, 0.1);
    }
  };
}

Glyph play(Rgb colour) {
  return [=](cairo_t* c) {
    polyline(c, {{0.3, 0.2}, {0.8, 0.5}, {0.3, 0.8}}, true);
    fill(c, colour);
  };
}

Glyph pause(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_rectangle(c, 0.26, 0.2, 0.16, 0.6);
    cairo_rectangle(c, 0.58, 0.2, 0.16, 0.6);
    fill(c, colour);
  };
}

// inner at scale, about the middle of the unit square.
Glyph shrunk(Glyph inner, double scale) {
  return [=](cairo_t* c) {
    // The save and restore keep both this scaling and any transform inner makes from reaching what
    // is drawn later.
    cairo_save(c);
    // Half the freed space goes on each side, and it must be applied before the scale to count in
    // outer units: at 0.7 the margin is 0.15 and inner covers 0.15 to 0.85. Line widths shrink
    // along with the shape.
    cairo_translate(c, (1 - scale) / 2, (1 - scale) / 2);
    cairo_scale(c, scale, scale);
    inner(c);
    cairo_restore(c);
  };
}

// The disc goes down first, slightly see-through, and the shrunk glyph is painted over it so that
// it stays fully opaque.
Glyph circled(Glyph inner, Rgb circle) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.5, 0.44, 0, 2 * M_PI);
    fill(c, circle, 0.85);
    shrunk(inner, 0.7)(c);
  };
}

Glyph microphone(Rgb colour) {
  return [=](cairo_t* c) {
    roundedRect(c, 0.38, 0.12, 0.24, 0.44, 0.12);
    fill(c, colour);
    // With y pointing down, 0 to M_PI is the lower half of the circle, which forms the cradle
    // under the capsule.
    cairo_arc(c, 0.5, 0.46, 0.22, 0, M_PI);
    stroke(c, colour);
    // The stem starts at the cradle's lowest point, 0.46 + 0.22 = 0.68. The line then goes to the
    // left end of the foot and back over itself to the right end, so one path is enough.
    polyline(c, {{0.5, 0.68}, {0.5, 0.84}, {0.36, 0.84}, {0.64, 0.84}}, false);
    stroke(c, colour);
  };
}

Glyph speaker(Rgb colour) {
  return [=](cairo_t* c) {
    polyline(c, {{0.14, 0.4}, {0.3, 0.4}, {0.5, 0.22}, {0.5, 0.78}, {0.3, 0.6}, {0.14, 0.6}}, true);
    fill(c, colour);
    // Both arcs open about 46 degrees above and below the rightward direction and share a centre,
    // which makes them parallel.
    cairo_arc(c, 0.5, 0.5, 0.18, -0.8, 0.8);
    stroke(c, colour, 0.06);
    cairo_arc(c, 0.5, 0.5, 0.32, -0.8, 0.8);
    stroke(c, colour, 0.06);
  };
}

// A lit bulb has yellow glass whatever the colour; the base takes the colour in both states.
Glyph bulb(Rgb colour, bool lit) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.4, 0.22, 0, 2 * M_PI);
    if (lit)
      fill(c, kYellow);
    else
      stroke(c, colour, 0.06);
    cairo_rectangle(c, 0.42, 0.64, 0.16, 0.14);
    fill(c, colour);
  };
}

Glyph contrast(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.5, 0.34, 0, 2 * M_PI);
    stroke(c, colour, 0.06);
    // This arc covers the right half only, and the fill closes it along the vertical diameter.
    cairo_arc(c, 0.5, 0.5, 0.34, -M_PI / 2, M_PI / 2);
    fill(c, colour);
  };
}

Glyph sun(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.5, 0.16, 0, 2 * M_PI);
    fill(c, colour);
    for (int i = 0; i < 8; ++i) {
      // Eight rays, 45 degrees apart. They start at radius 0.26, or 0.23 with the round ends, so a
      // gap stays around the disc of radius 0.16.
      double a = i * M_PI / 4;
      polyline(
          c,
          {{0.5 + 0.26 * cos(a), 0.5 + 0.26 * sin(a)}, {0.5 + 0.38 * cos(a), 0.5 + 0.38 * sin(a)}},
          false);
      stroke(c, colour, 0.06);
    }
  };
}

Glyph crosshair(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.5, 0.3, 0, 2 * M_PI);
    stroke(c, colour, 0.06);
    polyline(c, {{0.5, 0.1}, {0.5, 0.9}}, false);
    stroke(c, colour, 0.06);
    polyline(c, {{0.1, 0.5}, {0.9, 0.5}}, false);
    stroke(c, colour, 0.06);
  };
}

Glyph toggle(Rgb colour, bool on) {
  return [=](cairo_t* c) {
    roundedRect(c, 0.12, 0.32, 0.76, 0.36, 0.18);
    fill(c, on ? kGreen : kGrey);
    // The knob sits on the centre of the track's rounded end: the track spans 0.12 to 0.88 with
    // radius 0.18, giving 0.3 for off and 0.7 for on. Its radius of 0.14 leaves a rim of 0.04. A
    // change to the track's size has to be carried over here.
    cairo_arc(c, on ? 0.7 : 0.3, 0.5, 0.14, 0, 2 * M_PI);
    fill(c, colour);
  };
}

Glyph waves(Rgb colour) {
  return [=](cairo_t* c) {
    for (int i = 0; i < 3; ++i) {
      double y = 0.3 + i * 0.2;
      cairo_move_to(c, 0.12, y);
      // The first control point lies above the line and the second below it, so the curve rises
      // and then dips.
      cairo_curve_to(c, 0.3, y - 0.12, 0.5, y + 0.12, 0.88, y);
      stroke(c, colour, 0.06);
    }
  };
}

Glyph bell(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_move_to(c, 0.2, 0.7);
    cairo_curve_to(c, 0.3, 0.6, 0.24, 0.2, 0.5, 0.2);
    cairo_curve_to(c, 0.76, 0.2, 0.7, 0.6, 0.8, 0.7);
    cairo_close_path(c);
    fill(c, colour);
    cairo_arc(c, 0.5, 0.76, 0.07, 0, 2 * M_PI);
    fill(c, colour);
  };
}

Glyph dots(Rgb colour) {
  return [=](cairo_t* c) {
    for (double x : {0.25, 0.5, 0.75}) {
      cairo_arc(c, x, 0.5, 0.07, 0, 2 * M_PI);
      fill(c, colour);
    }
  };
}

// The outer frame is fixed, and inner is the width of the filled part. Its height is 0.74 of that,
// close to the frame's own 0.56 / 0.76, so 0.76 fills the frame while 0.36 leaves a small centred
// block.
Glyph frames(Rgb colour, double inner) {
  return [=](cairo_t* c) {
    cairo_rectangle(c, 0.12, 0.22, 0.76, 0.56);
    stroke(c, colour, 0.06);
    cairo_rectangle(c, 0.5 - inner / 2, 0.5 - inner * 0.37, inner, inner * 0.74);
    fill(c, colour);
  };
}

// Only the pointer s is captured, so the text must live as long as the glyph; string literals do.
Glyph label(const char* s, double size, Rgb colour) {
  return [=](cairo_t* c) { text(c, s, size, colour); };
}

Glyph person(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.5, 0.32, 0.15, 0, 2 * M_PI);
    fill(c, colour);
    // From M_PI to 2 * M_PI is the upper half, so the shoulders are a dome whose flat side the
    // fill closes at y 0.86. Its top, at 0.54, stays below the head, which ends at 0.47.
    cairo_arc(c, 0.5, 0.86, 0.32, M_PI, 2 * M_PI);
    fill(c, colour);
  };
}

Glyph key(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.32, 0.5, 0.16, 0, 2 * M_PI);
    stroke(c, colour);
    // The shaft begins at 0.48, the right edge of the ring (0.32 + 0.16).
    polyline(c, {{0.48, 0.5}, {0.86, 0.5}, {0.86, 0.64}, {0.74, 0.5}, {0.74, 0.62}}, false);
    stroke(c, colour);
  };
}

Glyph tag(Rgb colour) {
  return [=](cairo_t* c) {
    polyline(c, {{0.14, 0.3}, {0.64, 0.3}, {0.86, 0.5}, {0.64, 0.7}, {0.14, 0.7}}, true);
    stroke(c, colour);
    polyline(c, {{0.24, 0.5}, {0.54, 0.5}}, false);
    stroke(c, colour);
  };
}

Glyph magnifier(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_arc(c, 0.42, 0.42, 0.22, 0, 2 * M_PI);
    stroke(c, colour, 0.1);
    polyline(c, {{0.58, 0.58}, {0.82, 0.82}}, false);
    stroke(c, colour, 0.12);
  };
}

Glyph share(Rgb colour) {
  return [=](cairo_t* c) {
    // The outline is left open at the top between 0.3 and 0.7, where the arrow passes through.
    polyline(c, {{0.3, 0.4}, {0.2, 0.4}, {0.2, 0.84}, {0.8, 0.84}, {0.8, 0.4}, {0.7, 0.4}}, false);
    stroke(c, colour);
    polyline(c, {{0.5, 0.62}, {0.5, 0.14}}, false);
    stroke(c, colour);
    polyline(c, {{0.36, 0.28}, {0.5, 0.14}, {0.64, 0.28}}, false);
    stroke(c, colour);
  };
}

Glyph trash(Rgb colour) {
  return [=](cairo_t* c) {
    polyline(c, {{0.18, 0.26}, {0.82, 0.26}}, false);
    stroke(c, colour);
    polyline(c, {{0.4, 0.26}, {0.42, 0.16}, {0.58, 0.16}, {0.6, 0.26}}, false);
    stroke(c, colour, 0.06);
    polyline(c, {{0.26, 0.3}, {0.3, 0.86}, {0.7, 0.86}, {0.74, 0.3}}, false);
    stroke(c, colour);
  };
}

Glyph pencil(Rgb colour) {
  return [=](cairo_t* c) {
    polyline(c, {{0.2, 0.8}, {0.24, 0.64}, {0.66, 0.22}, {0.78, 0.34}, {0.36, 0.76}}, true);
    stroke(c, colour, 0.07);
  };
}

// Two rows of a box and a line. Both boxes are ticked normally; with inverse only the lower one
// is.
Glyph boxes(Rgb colour, bool inverse) {
  return [=](cairo_t* c) {
    for (int i = 0; i < 2; ++i) {
      double y = 0.16 + i * 0.4;
      cairo_rectangle(c, 0.16, y, 0.28, 0.28);
      stroke(c, colour, 0.06);
      if (!inverse || i == 1) {
        polyline(c, {{0.2, y + 0.14}, {0.28, y + 0.22}, {0.42, y + 0.04}}, false);
        stroke(c, colour, 0.06);
      }
      polyline(c, {{0.54, y + 0.14}, {0.86, y + 0.14}}, false);
      stroke(c, colour, 0.06);
    }
  };
}

Glyph album(Rgb colour) {
  return [=](cairo_t* c) {
    roundedRect(c, 0.22, 0.14, 0.64, 0.56, 0.05);
    stroke(c, colour, 0.06);
    // The front sheet has to come second, since its filling covers the part of the rear outline
    // that lies behind it.
    roundedRect(c, 0.12, 0.28, 0.64, 0.56, 0.05);
    fill(c, colour);
  };
}

Glyph film(Rgb colour) {
  return [=](cairo_t* c) {
    cairo_rectangle(c, 0.1, 0.2, 0.8, 0.6);
    fill(c, colour);
    // The holes of both edges gather in one path, which the single fill after the loop paints.
    // They are dark marks on top of the strip and not openings, so the strip must be filled before
    // them.
    for (int i = 0; i < 5; ++i) {
      cairo_rectangle(c, 0.16 + i * 0.15, 0.24, 0.08, 0.06);
      cairo_rectangle(c, 0.16 + i * 0.15, 0.7, 0.08, 0.06);
    }
    fill(c, kDark);
    polyline(c, {{0.42, 0.38}, {0.62, 0.5}, {0.42, 0.62}}, true);
    fill(c, kDark);
  };
}

// A picture: its size, an optional background, and a glyph drawn centred with padding.
struct Picture {
  // The file name without its extension, which draw() adds.
  const char* name;
  int width, height;
  // Draws in pixels, given the width and height, before the glyph's scaling applies. When null,
  // the picture stays transparent behind the glyph.
  std::function<void(cairo_t*, int, int)> background;
  // Null for a plain background, such as a bar or a button.
  Glyph glyph;
};

std::function<void(cairo_t*, int, int)> gradient(Rgb top, Rgb bottom) {
  return [=](cairo_t* c, int w, int h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(c, 0, 0, w, h);
    cairo_set_source(c, p);
    cairo_fill(c);
    // The context holds its own reference from cairo_set_source, so this releases only the one
    // made here.
    cairo_pattern_destroy(p);
  };
}

// A rounded tile of one colour, as desktops show application icons.
std::function<void(cairo_t*, int, int)> tile(Rgb colour) {
  return [colour](cairo_t* c, int w, int h) {
    // The corner follows the size: a 256-pixel tile gets a radius of about 46.
    roundedRect(c, 0, 0, w, h, std::min(w, h) * 0.18);
    fill(c, colour);
  };
}

std::function<void(cairo_t*, int, int)> pill(Rgb colour, double alpha) {
  return [=](cairo_t* c, int w, int h) {
    // One pixel stays clear on each side, so a 60 by 30 picture holds a 58 by 28 pill. The radius
    // is a fixed 5 pixels, unlike that of tile.
    roundedRect(c, 1, 1, w - 2, h - 2, 5);
    fill(c, colour, alpha);
  };
}

// One entry per file. Names must be unique, as a later entry would overwrite the file of an
// earlier one, and must match what the screens ask for: "about_back" here is "about_back.png" in
// the about screen.
std::vector<Picture> pictures() {
  const Rgb lightBlue{0.3, 0.55, 0.85};
  const Rgb pressed{0.1, 0.3, 0.55};
  return {
      {"ipc30", 30, 30, nullptr, camera(kWhite)},
      {"picture30", 30, 30, nullptr, picture(kWhite)},
      {"record30", 30, 30, nullptr, ring(kWhite)},
      {"about", 30, 30, nullptr, info(kWhite)},
      {"bottom", 320, 49, gradient({0.22, 0.22, 0.24}, {0.05, 0.05, 0.06}), nullptr},
      {"resolution_vga_pressed", 60, 30, pill(kBlue, 1), label("VGA", 0.34, kWhite)},
      {"resolution_qvga", 60, 30, pill(kDark, 0.8), label("QVGA", 0.3, kWhite)},
      {"resolution_720p_pressed", 60, 30, pill(kBlue, 1), label("720P", 0.3, kWhite)},
      {"ptz_playmode_standard", 60, 60, nullptr, frames(kWhite, 0.36)},
      {"ptz_playmode_enlarge", 60, 60, nullptr, frames(kWhite, 0.6)},
      {"ptz_playmode_fullscreen", 60, 60, nullptr, frames(kWhite, 0.76)},
      {"micro_on", 60, 60, nullptr, microphone(kGreen)},
      {"audio", 60, 60, nullptr, speaker(kWhite)},
      {"dialogbtnselect", 60, 40, pill(lightBlue, 0.9), nullptr},
      {"Led", 60, 60, nullptr, bulb(kWhite, false)},
      {"led_open", 60, 60, nullptr, bulb(kWhite, true)},
      {"led_close", 60, 60, nullptr, bulb(kGrey, false)},
      {"contrast", 60, 60, nullptr, contrast(kWhite)},
      {"brightness", 60, 60, nullptr, sun(kWhite)},
      {"ptzdefault", 60, 60, nullptr, crosshair(kWhite)},
      {"gpio_open", 60, 60, nullptr, toggle(kWhite, true)},
      {"gpio_close", 60, 60, nullptr, toggle(kWhite, false)},
      {"waves", 60, 60, nullptr, waves(kWhite)},
      {"playalarm", 60, 60, nullptr, bell(kWhite)},
      {"more", 60, 60, nullptr, dots(kWhite)},
      {"vert_tour", 60, 60, nullptr, arrows(kWhite, true)},
      {"hori_tour", 60, 60, nullptr, arrows(kWhite, false)},
      {"hori_mirror", 60, 60, nullptr, mirror(kWhite, false)},
      {"vert_mirror", 60, 60, nullptr, mirror(kWhite, true)},
      {"exitbutton", 60, 60, nullptr, cross(kWhite)},
      {"takepic", 60, 60, nullptr, camera(kWhite)},
      {"record", 60, 60, nullptr, dot(kRed, 0.26)},
      {"microphoneselected", 60, 60, nullptr, microphone(kGreen)},
      {"microphone", 60, 60, nullptr, microphone(kWhite)},
      // On the white add row of the camera list.
      {"refresh", 30, 30, nullptr, refresh(kBlue)},
      // The picture of a camera or snapshot that has none yet.
      {"back", 80, 60, gradient({0.8, 0.82, 0.86}, {0.66, 0.68, 0.72}), camera(kWhite)},
      {"top_bg_blue", 320, 44, gradient({0.1, 0.42, 0.72}, kBlue), nullptr},
      {"background", 320, 480, gradient({0.94, 0.95, 0.97}, {0.84, 0.86, 0.9}), nullptr},
      {"done_normal", 50, 30, pill(lightBlue, 1), nullptr},
      {"done_pressed", 50, 30, pill(pressed, 1), nullptr},
      {"homemenu", 30, 30, nullptr, lines(kWhite, 3)},
      {"btn_back_normal", 60, 30, pill(lightBlue, 1), nullptr},
      {"btn_back_pressed", 60, 30, pill(pressed, 1), nullptr},
      {"addname", 40, 40, nullptr, tag(kBlue)},
      {"adddevice", 40, 40, nullptr, camera(kBlue)},
      {"adduser", 40, 40, nullptr, person(kBlue)},
      {"addpassword", 40, 40, nullptr, key(kBlue)},
      {"add_twobar", 300, 44, pill({0.96, 0.96, 0.96}, 1), nullptr},
      {"addsearch", 40, 40, nullptr, magnifier(kBlue)},
      {"refresh_normal", 30, 30, nullptr, refresh(kWhite)},
      {"refresh_pressed", 30, 30, nullptr, refresh({0.7, 0.8, 0.95})},
      {"moreviewback", 320, 480, gradient({0.12, 0.12, 0.14}, {0.02, 0.02, 0.03}), nullptr},
      // The four-pane view's list handle: "push" sends the list out to the right, "pull" brings
      // it back; dark behind, so that they read over any picture.
      {"pull", 40, 30, pill(kDark, 0.6), chevron(kWhite, 0)},
      {"push", 40, 30, pill(kDark, 0.6), chevron(kWhite, M_PI)},
      {"picbk", 80, 60, gradient({0.8, 0.82, 0.86}, {0.66, 0.68, 0.72}), picture(kWhite)},
      {"play_video", 60, 60, nullptr, circled(play(kWhite), kDark)},
      {"del_hook", 30, 30, nullptr, circled(check(kWhite), kRed)},
      {"btnshared", 40, 40, nullptr, share(kWhite)},
      {"btnalbum", 40, 40, nullptr, album(kWhite)},
      {"btnalbumdown", 40, 40, nullptr, album({0.7, 0.8, 0.95})},
      {"btnselectall", 40, 40, nullptr, boxes(kWhite, false)},
      {"btnselectreserve", 40, 40, nullptr, boxes(kWhite, true)},
      {"btndelete", 40, 40, nullptr, trash(kWhite)},
      {"btnedit", 40, 40, nullptr, pencil(kWhite)},
      {"videobk", 80, 60, gradient({0.3, 0.32, 0.36}, {0.16, 0.17, 0.2}), film(kWhite)},
      {"videodefault", 80, 60, gradient({0.3, 0.32, 0.36}, {0.16, 0.17, 0.2}), film(kGrey)},
      {"video_play_pause_normal", 44, 44, nullptr, pause(kWhite)},
      {"video_play_pause_pressed", 44, 44, nullptr, pause({0.7, 0.8, 0.95})},
      {"video_play_play_normal", 44, 44, nullptr, play(kWhite)},
      {"video_play_play_pressed", 44, 44, nullptr, play({0.7, 0.8, 0.95})},
      {"navbk", 320, 44, gradient({0.1, 0.1, 0.1}, {0, 0, 0}), nullptr},
      // The background of each about row.
      {"about_back", 320, 44, gradient({0.1, 0.42, 0.72}, {0.02, 0.16, 0.34}), nullptr},
      // The application's icon on the desktop (installed apart, not one of the screens' pictures).
      {"orvella", 256, 256, tile(kBlue), shrunk(camera(kWhite), 0.8)},
  };
}

// Paints the background in pixels, then the glyph in its unit square, and writes the result into
// folder, which must already exist. Cairo hands back error objects rather than null, so a surface
// that could not be made also shows up as a failed write.
bool draw(const Picture& p, const std::string& folder) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
  cairo_t* c = cairo_create(s);
  if (p.background) p.background(c, p.width, p.height);
  if (p.glyph) {
    // The square is sized by the shorter side and centred. For 80 by 60 it is 50.4 wide, with
    // offsets of 14.8 and 4.8; these are pixels, so the translation has to precede the scale.
    double side = std::min(p.width, p.height) * 0.84;
    cairo_translate(c, (p.width - side) / 2, (p.height - side) / 2);
    cairo_scale(c, side, side);
    p.glyph(c);
  }
  cairo_destroy(c);
  std::string path = folder + "/" + p.name + ".png";
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: orvella-icons OUTPUT_FOLDER\n");
    return 2;
  }
  bool ok = true;
  // draw() stands before ok so that it still runs after a failure: one picture that cannot be
  // written does not keep the rest from being made, but the exit code becomes 1.
  for (const Picture& p : pictures()) ok = draw(p, argv[1]) && ok;
  return ok ? 0 : 1;
}
