// Mark geometry. Polygons start at angle 0 and step by k * 6.2831855 / n in single precision; the
// label's glyph height is 0.3 c and its first glyph starts 1.15 c right of the origin, on a
// baseline 0.42 c below it. TerrainObject::markLines caches the list per size and lowest height.
#include "terrain/terrain_mark.h"

#include <algorithm>
#include <cmath>

#include "terrain/stroke_font.h"
#include "terrain/terrain_object.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

void polygon(float cx, float cy, float r, int n, std::vector<MarkSegment>& out) {
  float px = cx + r, py = cy;  // k = 0: angle 0
  for (int k = 1; k <= n; ++k) {
    const float a = float(k) * kTwoPi / float(n);
    const float x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    out.push_back({px, py, x, y});
    px = x;
    py = y;
  }
}

void emblem(float c, std::vector<MarkSegment>& out) {
  const float arc = 0.62f * c;
  for (int k = 0; k <= 4; ++k) {
    const float a = (0.14f + 0.18f * float(k)) * kPi;
    polygon(-std::cos(a) * arc, std::sin(a) * arc + 0.2f * c, 0.34f * c, 14, out);
  }
  // The ellipse: 24 segments from (0.52 c, -0.3 c).
  const float rx = 0.52f * c, ry = 0.74f * c, cy = -0.3f * c;
  float px = rx, py = cy;
  for (int k = 1; k <= 24; ++k) {
    const float a = float(k) * kTwoPi / 24.0f;
    const float x = std::cos(a) * rx, y = std::sin(a) * ry + cy;
    out.push_back({px, py, x, y});
    px = x;
    py = y;
  }
  for (float side : {-1.0f, 1.0f}) {
    const float ax = 0.5f * side * c, ay = -0.18f * c;
    const float bx = 0.95f * side * c, by = -0.52f * c;
    const float qx = 0.48f * side * c, qy = -0.46f * c;
    out.push_back({ax, ay, bx, by});
    out.push_back({bx, by, qx, qy});
    out.push_back({qx, qy, ax, ay});
  }
  polygon(-0.22f * c, -0.3f * c, 0.06f * c, 8, out);
  polygon(0.22f * c, -0.3f * c, 0.06f * c, 8, out);
}

}  // namespace

MarkLayout markLayout(float s) {
  MarkLayout m;
  m.c = 0.035f * s;
  m.originX = m.c - s / 2.0f;
  m.originY = -s / 2.0f - 1.3f * m.c;
  m.labelX = 1.15f * m.c;
  m.baseline = -0.42f * m.c;
  m.glyphHeight = 0.3f * m.c;
  return m;
}

void buildMarkLines(float s, float z, std::vector<Point3>& points) {
  const MarkLayout m = markLayout(s);
  std::vector<MarkSegment> segments;
  emblem(m.c, segments);
  appendStrokeText(kMarkLabel, m.labelX, m.baseline, m.glyphHeight, segments);
  points.clear();
  points.reserve(segments.size() * 2);
  for (const MarkSegment& g : segments) {
    points.emplace_back(m.originX + g.x0, m.originY + g.y0, z);
    points.emplace_back(m.originX + g.x1, m.originY + g.y1, z);
  }
}

const std::vector<Point3>& TerrainObject::markLines() {
  const float s = std::max(size, 0.001f);
  if (!markPoints.empty() && markBuiltSize == s && markBuiltZ == lowestZ) return markPoints;
  buildMarkLines(s, lowestZ, markPoints);
  ++markRevision;
  markBuiltSize = s;
  markBuiltZ = lowestZ;
  return markPoints;
}
