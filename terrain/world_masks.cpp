// World masks: the formulas of the terrain's mask grids on a window of a larger grid. Blur
// windows are prefix sums of fixed-point integers, so a mean is the same exact integer sum
// wherever the row started; everything else is per sample.
#include "terrain/world_masks.h"

#include <algorithm>
#include <cmath>

#include "solver/row_pass.h"
#include "terrain/mask_grids.h"

namespace world {

namespace {

constexpr double kFixedScale = double(int64_t(1) << kFixedBits);
// Values beyond ±2^38 cell units are held there, so no window sum can overflow 64 bits.
constexpr double kFixedLimit = double(int64_t(1) << 38) * kFixedScale;

int64_t toFixed(float v) {
  const double q = std::nearbyint(double(v) * kFixedScale);
  return int64_t(std::clamp(q, -kFixedLimit, kFixedLimit));
}

// One line of count values, stride apart: the mean of each cell's cut window of radius r.
void blurLine(const float* in, float* out, int count, size_t stride, int r,
              std::vector<int64_t>& prefix) {
  prefix.resize(size_t(count) + 1);
  prefix[0] = 0;
  for (int k = 0; k < count; ++k) prefix[k + 1] = prefix[k] + toFixed(in[k * stride]);
  for (int j = 0; j < count; ++j) {
    const int lo = std::max(0, j - r), hi = std::min(count - 1, j + r);
    const int64_t sum = prefix[hi + 1] - prefix[lo];
    out[j * stride] = float(double(sum) / double(hi - lo + 1) / kFixedScale);
  }
}

size_t cells(const WindowFields& f) {
  return size_t(f.window.side) * size_t(f.window.side);
}

// World coordinates of the neighbours of window cell x along one axis, clamped to the world, as
// window-local indices (clamped to the window, which matters only in its halo).
void neighbours(int x, int origin, int side, int worldN, int& left, int& right) {
  const int w = origin + x;
  const int l = std::max(w - 1, 0), r = std::min(w + 1, worldN - 1);
  left = std::clamp(l - origin, 0, side - 1);
  right = std::clamp(r - origin, 0, side - 1);
}

void gradientAt(const WindowFields& f, int x, int y, float& gx, float& gy) {
  const FineWindow& w = f.window;
  const int s = w.side;
  int xl, xr, yl, yr;
  neighbours(x, w.x0, s, w.fineN, xl, xr);
  neighbours(y, w.y0, s, w.fineN, yl, yr);
  const float* h = f.height;
  gx = (h[size_t(y) * s + xr] - h[size_t(y) * s + xl]) * 0.5f;
  gy = (h[size_t(yr) * s + x] - h[size_t(yl) * s + x]) * 0.5f;
}

}  // namespace

void fixedBoxBlur(const float* src, float* dst, int side, int r) {
  std::vector<float> across(size_t(side) * side);
  trn::rowPass(side, [&](int y) {
    std::vector<int64_t> prefix;
    blurLine(src + size_t(y) * side, across.data() + size_t(y) * side, side, 1, r, prefix);
  });
  trn::rowPass(side, [&](int x) {
    std::vector<int64_t> prefix;
    blurLine(across.data() + x, dst + x, side, size_t(side), r, prefix);
  });
}

Partial partialOf(const WindowFields& f, int ownX0, int ownY0, int ownX1, int ownY1) {
  const int s = f.window.side;
  const int r = maskBlurRadius(f.window.fineN);
  std::vector<float> once(cells(f)), twice(cells(f));
  fixedBoxBlur(f.height, once.data(), s, r);
  fixedBoxBlur(once.data(), twice.data(), s, r);
  // Neighbouring tiles share their edge samples: the sum counts a tile's last column and row
  // only where they are the world's last, so every world sample is counted once.
  const int n = f.window.fineN;
  const int sumX1 = f.window.x0 + ownX1 == n ? ownX1 : ownX1 - 1;
  const int sumY1 = f.window.y0 + ownY1 == n ? ownY1 : ownY1 - 1;
  Partial p;
  p.lowest = p.highest = f.height[size_t(ownY0) * s + ownX0];
  for (int y = ownY0; y < ownY1; ++y)
    for (int x = ownX0; x < ownX1; ++x) {
      const size_t i = size_t(y) * s + x;
      if (x < sumX1 && y < sumY1)
        p.cavityFixed += uint64_t(toFixed(std::fabs(twice[i] - f.height[i])));
      p.lowest = std::min(p.lowest, f.height[i]);
      p.highest = std::max(p.highest, f.height[i]);
      p.waterMax = std::max(p.waterMax, f.waterSum[i]);
      p.changeMax = std::max(p.changeMax, std::fabs(f.heightChange[i]));
      p.flowMax = std::max(p.flowMax, f.dropFlow[i]);
    }
  return p;
}

void deriveMasks(const WindowFields& f, const Normalisers& n, MaskWindow& m) {
  const int s = f.window.side;
  const size_t count = cells(f);
  const int r = maskBlurRadius(f.window.fineN);
  for (std::vector<float>* g : {&m.wetness, &m.deposition, &m.flow, &m.cavity, &m.ridges, &m.talus})
    g->resize(count);
  const float wetLog = logf(1.0f + std::max(std::max(n.waterMax, 0.0f), 0.000001f));
  const float flowLog = logf(1.0f + std::max(std::max(n.flowMax, 0.0f), 0.000001f));
  const float d = std::max(0.000001f, n.changeMax);
  const double worldCells = double(f.window.fineN) * double(f.window.fineN);
  const float v = float(0.5 * worldCells / std::max(n.cavitySum, 0.000001));

  std::vector<float> once(count), slope(count), slopeBlur(count);
  fixedBoxBlur(f.height, once.data(), s, r);
  fixedBoxBlur(once.data(), m.cavity.data(), s, r);
  trn::rowPass(s, [&](int y) {
    for (int x = 0; x < s; ++x) {
      float gx, gy;
      gradientAt(f, x, y, gx, gy);
      slope[size_t(y) * s + x] = sqrtf(gx * gx + gy * gy);
    }
  });
  fixedBoxBlur(slope.data(), slopeBlur.data(), s, 3 * r);
  trn::rowPass(s, [&](int y) {
    for (size_t i = size_t(y) * s, e = i + s; i < e; ++i) {
      m.wetness[i] = logMask(f.waterSum[i], wetLog);
      m.deposition[i] = std::max(f.heightChange[i], 0.0f) / d;
      const float l = logMask(f.dropFlow[i], flowLog);
      m.flow[i] = l * l * l;
      const float diff = m.cavity[i] - f.height[i];
      m.cavity[i] = std::min(std::max(diff * v, 0.0f), 1.0f);
      m.ridges[i] = std::min(std::max(-diff * v, 0.0f), 1.0f);
      m.talus[i] = talusMask(slope[i], slopeBlur[i]);
    }
  });
}

MaskSample sampleAt(const WindowFields& f, const MaskWindow& m, const Normalisers& n, float size,
                    int x, int y) {
  float gx, gy;
  gradientAt(f, x, y, gx, gy);
  const float g2 = gx * gx + gy * gy;
  const size_t i = size_t(y) * f.window.side + x;
  MaskSample r;
  r.slopeSine = sqrtf(g2 / (g2 + 1.0f));
  r.slopeDegrees = atanf(sqrtf(g2)) * 57.29578f;
  const float z = f.height[i] * size / float(f.window.fineN - 1);
  r.height = (z - n.lowestZ) / trn::maxf(n.highestZ - n.lowestZ, 0.000001f);
  r.wetness = m.wetness[i];
  r.deposition = m.deposition[i];
  r.river = f.riverMask[i];
  r.flow = m.flow[i];
  r.cavity = m.cavity[i];
  r.ridges = m.ridges[i];
  r.talus = m.talus[i];
  return r;
}

Point3 normalAt(const WindowFields& f, int x, int y) {
  float gx, gy;
  gradientAt(f, x, y, gx, gy);
  const float len = sqrtf(gx * gx + gy * gy + 1.0f);
  return Point3(-gx / len, -gy / len, 1.0f / len);
}

}  // namespace world
