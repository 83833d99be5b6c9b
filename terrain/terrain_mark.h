// The terrain's viewport mark: a flat line drawing of the emblem (an arc of five circles above a
// face-like ellipse with two side triangles and two small eyes) and the label "ORVASHEL GEOLUME"
// in the stroke font, lying in front of the terrain's front edge (local y = -s/2) at the height
// of its lowest point. Scale c = 0.035 s for a terrain of side s.
#pragma once

#include <vector>

#include "host/geom.h"

constexpr const char* kMarkLabel = "ORVASHEL GEOLUME";

// Where the mark sits for a terrain of side s: its origin (inside the left edge by c, in front of
// the front edge by 1.3 c), the label's first left edge and baseline, and the glyph height.
struct MarkLayout {
  float c, originX, originY;
  float labelX, baseline;  // relative to the origin
  float glyphHeight;
};
MarkLayout markLayout(float s);

// The line list of the mark for side s and lowest height z: two points per segment, local space,
// emblem first, then the label.
void buildMarkLines(float s, float z, std::vector<Point3>& points);
