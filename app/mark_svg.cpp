// SVG of drawn polylines: the picture spans the box of everything drawn with a 4 % margin and is
// 1600 pixels wide; lines of one colour share one path element; coordinates have 0.01 px steps.
#include "app/mark_svg.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace geolume {

namespace {

// Builds the SVG text in one pass over the data: a box is grown over every line point and corner,
// a uniform scale is derived from it, and the background, terrain polygon and lines are appended
// in that order, so later shapes cover earlier ones.
constexpr double kWidthPx = 1600.0;
constexpr double kMargin = 0.04;

std::string hexColour(uint32_t argb) {
  // Exactly full: '#', six digits and the terminator make 8. The mask drops alpha, so 0xFF2B2F33
  // gives "#2b2f33".
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", unsigned(argb & 0xFFFFFFu));
  return text;
}

}  // namespace

std::string markSvg(const std::vector<DrawContext::Polyline>& lines,
                    const std::vector<Point3>& corners) {
  Box3 box;
  for (const auto& l : lines)
    for (const Point3& p : l.points) box += p;
  for (const Point3& p : corners) box += p;
  if (box.IsEmpty()) box = Box3(Point3(-1, -1, 0), Point3(1, 1, 0));
  // The floor keeps the scale finite when everything lies on one point or on a vertical line.
  const double w = std::max(double(box.pmax.x - box.pmin.x), 1e-6);
  const double h = std::max(double(box.pmax.y - box.pmin.y), 1e-6);
  const double pad = kMargin * std::max(w, h);
  const double scale = kWidthPx / (w + 2 * pad);
  const double widthPx = kWidthPx, heightPx = (h + 2 * pad) * scale;
  auto sx = [&](float x) { return (double(x) - box.pmin.x + pad) * scale; };
  // SVG's y grows downwards, so distances are taken from the box's top edge.
  auto sy = [&](float y) { return (double(box.pmax.y) - y + pad) * scale; };

  std::string svg;
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                "viewBox=\"0 0 %.2f %.2f\">\n",
                widthPx, heightPx, widthPx, heightPx);
  svg += buf;
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#2b2f33\"/>\n";
  if (corners.size() >= 3) {
    svg += "<polygon fill=\"#4d5a3c\" stroke=\"#8a9a70\" stroke-width=\"1.5\" points=\"";
    for (const Point3& p : corners) {
      std::snprintf(buf, sizeof buf, "%.2f,%.2f ", sx(p.x), sy(p.y));
      svg += buf;
    }
    svg += "\"/>\n";
  }
  // Keyed by the whole ARGB value and walked in ascending order, so where colours cross, the
  // higher value is on top, whatever the drawing order.
  std::map<uint32_t, std::string> paths;
  for (const auto& l : lines) {
    if (l.points.size() < 2) continue;
    std::string& d = paths[l.colour];
    for (size_t i = 0; i < l.points.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%s%.2f %.2f ", i == 0 ? "M" : "L", sx(l.points[i].x),
                    sy(l.points[i].y));
      d += buf;
    }
  }
  for (const auto& [colour, d] : paths)
    svg += "<path fill=\"none\" stroke=\"" + hexColour(colour) +
           "\" stroke-width=\"1.5\" stroke-linecap=\"round\" d=\"" + d + "\"/>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace geolume
