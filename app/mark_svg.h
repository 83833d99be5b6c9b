// The picture `geolume mark` writes: the polylines a terrain's render items drew, seen from above
// (world +X to the right, +Y up) over the terrain's square, on a dark viewport-like background,
// as an SVG document.
#pragma once

#include <string>
#include <vector>

#include "host/draw_context.h"

namespace geolume {

// corners: the terrain's four corners in world space, in order around its edge (may be empty).
// Each polyline becomes one path segment run in its own colour (0xAARRGGBB).
std::string markSvg(const std::vector<DrawContext::Polyline>& lines,
                    const std::vector<Point3>& corners);

}  // namespace geolume
