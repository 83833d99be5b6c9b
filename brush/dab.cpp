// The dab: a disc of radius rc texels on the sculpt grid (1024 a side) or the paint grid (R a
// side), weighted by the falloff and the edge noise. Raise and Lower add ± radius·0.04·strength;
// Smooth moves towards the mean of four ground samples 3 texels away; Flatten towards the stroke's
// start height. Both read the terrain as last solved, so a dab never sees its own effect.
#include "brush/dab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/dab_texel.h"
#include "brush/ground_height.h"
#include "brush/paint_undo.h"
#include "terrain/terrain_object.h"

namespace brush {

namespace {

// Paint dabs taller than this many rows share their rows among a thread team; smaller ones (and
// every sculpt dab) stay on the calling thread.
constexpr int kParallelDabRows = 64;

// trunc of x as an index; values far outside any grid (and NaN) are held where they cannot
// overflow and lie off every grid.
int truncIndex(float x) {
  if (!(x >= -1.0e9f)) return -1000000000;
  return static_cast<int>(fminf(x, 1.0e9f));
}

// The texel rectangle and disc of one dab on a grid of r texels a side.
struct DabShape {
  int r = 0;
  float o = 0.0f;              // r - 1
  float cx = 0.0f, cy = 0.0f;  // centre in texels
  float rc = 1.0f;             // radius in texels, at least 1
  int x0 = 0, x1 = -1, y0 = 0, y1 = -1;

  bool empty() const { return x1 < x0 || y1 < y0; }
};

DabShape shapeOf(int r, float u, float v, float radius, float size) {
  DabShape s;
  s.r = r;
  s.o = static_cast<float>(r - 1);
  s.cx = s.o * u;
  s.cy = s.o * v;
  s.rc = std::max(radius / size * s.o, 1.0f);
  s.x0 = std::max(truncIndex(s.cx - s.rc), 0);
  s.x1 = std::min(truncIndex(s.cx + s.rc) + 1, r - 1);
  s.y0 = std::max(truncIndex(s.cy - s.rc), 0);
  s.y1 = std::min(truncIndex(s.cy + s.rc) + 1, r - 1);
  return s;
}

// The dab's weight at texel (x, y), 0 outside the disc. Held by value: the paint loop stores
// bytes, which may alias anything reached through a reference.
struct DabWeight {
  float cx, cy, rc;
  float hardness, noise, k;
  float operator()(int x, int y, float& d) const {
    const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
    d = sqrtf(dx * dx + dy * dy) / rc;
    if (d >= 1.0f) return 0.0f;
    float w = dabFalloff(d, hardness);
    if (w <= 0.0f) return 0.0f;
    if (noise > 0.0f) w = dabEdgeNoise(w, x, y, k, d, noise);
    return w;
  }
  // The columns lo..hi of row y that can lie inside the disc: the chord in double precision,
  // widened by two texels so the exact test above still decides every texel it could accept.
  void rowSpan(int y, int lo, int hi, int& first, int& last) const {
    const double dy = double(y) - double(cy), r = double(rc);
    const double half = std::sqrt(std::max(r * r - dy * dy, 0.0)) + 2.0;
    first = std::max(lo, truncIndex(float(double(cx) - half)));
    last = std::min(hi, truncIndex(float(double(cx) + half)) + 1);
  }
};

void sculptDab(TerrainObject& t, const DabShape& s, const DabWeight weight, int mode, float step,
               float strength, float flattenHeight) {
  std::vector<float>& grid = t.sculptGridForEdit();
  const SampleSource src = selectSource(t.query());
  const float size = t.size;
  auto g = [&](float u, float v) { return groundHeight(src, size, u, v); };
  const float e = 3.0f / s.o;
  for (int y = s.y0; y <= s.y1; ++y) {
    int first, last;
    weight.rowSpan(y, s.x0, s.x1, first, last);
    for (int x = first; x <= last; ++x) {
      float d;
      const float w = weight(x, y, d);
      if (w <= 0.0f) continue;
      float& cell = grid[static_cast<size_t>(x) + static_cast<size_t>(s.r) * y];
      const float uc = static_cast<float>(x) / s.o, vc = static_cast<float>(y) / s.o;
      switch (mode) {
        case kRaise:
          cell += w * step;
          break;
        case kLower:
          cell -= w * step;
          break;
        case kSmooth:
          cell += ((g(uc - e, vc) + g(uc + e, vc) + g(uc, vc - e) + g(uc, vc + e)) * 0.25f -
                   g(uc, vc)) *
                  0.5f * strength * w;
          break;
        default:  // kFlatten
          cell += (flattenHeight - g(uc, vc)) * 0.3f * strength * w;
          break;
      }
    }
  }
  t.sculptChanged();
}

void paintDab(TerrainObject& t, const DabShape& s, const DabWeight weight, int mode, int layer,
              float strength) {
  if (t.tileRecording) {
    for (int ty = s.y0 / kPaintTile; ty <= s.y1 / kPaintTile; ++ty)
      for (int tx = s.x0 / kPaintTile; tx <= s.x1 / kPaintTile; ++tx) recordTile(t, tx, ty);
  }
  uint8_t* texels = t.paintTexelsForEdit().data();
  const size_t r = static_cast<size_t>(s.r);
  const int x0 = s.x0, x1 = s.x1, y0 = s.y0, y1 = s.y1;
#pragma omp parallel for schedule(static) if (y1 - y0 > kParallelDabRows)
  for (int y = y0; y <= y1; ++y) {
    const DabWeight wt = weight;  // a local the byte stores below cannot reach
    int first, last;
    wt.rowSpan(y, x0, x1, first, last);
    uint8_t* row = texels + r * static_cast<size_t>(y) * kPaintBytesPerTexel;
    for (int x = first; x <= last; ++x) {
      float d;
      const float w = wt(x, y, d);
      if (w <= 0.0f) continue;
      uint8_t* texel = row + static_cast<size_t>(x) * kPaintBytesPerTexel;
      const float a = paintShare(w, strength);
      if (mode == kPaintLayer)
        paintTexel(texel, layer, a);
      else
        eraseTexel(texel, 1.0f - a);
    }
  }
  t.paintChanged(static_cast<float>(s.x0) / s.o, static_cast<float>(s.y0) / s.o,
                 static_cast<float>(s.x1) / s.o, static_cast<float>(s.y1) / s.o);
}

}  // namespace

void applyDab(TerrainObject& t, const Point3& p, float flattenHeight, int mode, int layer,
              float radius, float strength, float hardness, float noise) {
  if (!isSculptMode(mode) && !isPaintMode(mode)) return;
  if (isSculptMode(mode)) t.sculptGridForEdit();
  t.paintTexelsForEdit();

  const float size = std::max(t.size, 0.001f);
  const float u = p.x / size + 0.5f, v = p.y / size + 0.5f;
  if (!std::isfinite(u) || !std::isfinite(v)) return;
  const int r = isSculptMode(mode) ? kSculptResolution : t.paintResolution;
  const DabShape shape = shapeOf(r, u, v, radius, size);
  if (shape.empty()) return;

  const int paintLayer = std::clamp(layer, 0, 7);
  const float step = radius * 0.04f * strength;
  const DabWeight weight{shape.cx, shape.cy, shape.rc,
                         hardness, noise,    1.0f / std::max(shape.rc * 0.18f, 2.0f)};
  if (isSculptMode(mode))
    sculptDab(t, shape, weight, mode, step, strength, flattenHeight);
  else
    paintDab(t, shape, weight, mode, paintLayer, strength);
}

}  // namespace brush
