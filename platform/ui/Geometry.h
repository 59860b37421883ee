#pragma once

#include <cmath>

namespace orvella {

// Points, as the screens count them (320 x 480 on a phone).
struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // Edges included on the top and left only, so neighbouring rects never share a point.
  bool contains(Point p) const { return p.x >= x() && p.x < maxX() && p.y >= y() && p.y < maxY(); }
  bool intersects(const Rect& o) const {
    return x() < o.maxX() && o.x() < maxX() && y() < o.maxY() && o.y() < maxY();
  }
  // Grown by d on every side (negative d shrinks).
  Rect insetBy(double d) const { return {x() - d, y() - d, width() + 2 * d, height() + 2 * d}; }
  Rect offsetBy(double dx, double dy) const { return {x() + dx, y() + dy, width(), height()}; }
  // Every field truncated towards zero, as the screens' integer conversions do.
  Rect truncated() const {
    return {std::trunc(x()), std::trunc(y()), std::trunc(width()), std::trunc(height())};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace orvella
