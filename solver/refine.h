// Detail refinement of a finished coarse solve onto a finer grid: Catmull-Rom bicubic heights,
// plus the generated detail finer than the coarse cells and ridged micro-relief on steep coarse
// slopes; the other fields are interpolated, and fine thermal passes settle the new detail.
#pragma once

#include <cmath>
#include <cstdint>

#include "solver/generation.h"
#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/noise.h"
#include "solver/sample.h"
#include "solver/scalar.h"

namespace trn {

// Catmull-Rom interpolation of p0..p3 at t in 0..1 between p1 and p2.
TRN_HD inline float catmullRom(float p0, float p1, float p2, float p3, float t) {
  return p1 + 0.5f * t *
                  ((p2 - p0) + t * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
                                    t * (3.0f * (p1 - p2) + p3 - p0)));
}

// Bicubic (Catmull-Rom) sample of an n x n grid at (fx, fy); rows and columns outside the grid
// repeat the border. Reads stay inside the grid for any fx, fy (a NaN reads the first rows and
// columns and gives NaN).
TRN_HD inline float sampleCubic(const float* field, int n, float fx, float fy) {
  const float flx = floorf(fx), fly = floorf(fy);
  // Beyond -2 and n + 1 all four rows (or columns) are the border one already.
  const int ix = truncToCell(flx, -2, n + 1), iy = truncToCell(fly, -2, n + 1);
  const float tx = fx - flx, ty = fy - fly;
  int cols[4];
  for (int k = 0; k < 4; ++k) {
    const int c = ix - 1 + k;
    cols[k] = c < 0 ? 0 : (c > n - 1 ? n - 1 : c);
  }
  float rows[4];
  for (int k = 0; k < 4; ++k) {
    int r = iy - 1 + k;
    r = r < 0 ? 0 : (r > n - 1 ? n - 1 : r);
    const float* row = field + static_cast<int64_t>(r) * n;
    rows[k] = catmullRom(row[cols[0]], row[cols[1]], row[cols[2]], row[cols[3]], tx);
  }
  return catmullRom(rows[0], rows[1], rows[2], rows[3], ty);
}

// Generated coarse surface at a coarse cell, evaluated directly (the GPU's source).
struct CoarseGenerated {
  const GenC& g;
  TRN_HD float operator()(int x, int y) const { return cellHeight(x, y, g); }
};

// Generated coarse surface read from a table of n x n precomputed cellHeight values (the CPU's
// source: every coarse corner is shared by many fine cells).
struct CoarseGeneratedTable {
  const float* table;
  int n;
  TRN_HD float operator()(int x, int y) const { return table[x + static_cast<int64_t>(y) * n]; }
};

// Whole kUp work of fine cell (a, b), stored at index i of f's fields (a + b·f.n for a grid
// over the whole fine grid, the cell's place in a window otherwise), with the coarse generated
// surface taken from `coarse`.
template <typename Coarse>
TRN_HD inline void upCellAt(int a, int b, int64_t i, const Grid& f, const GenC& gf, const UpC& u,
                            const Coarse& coarse) {
  const int nc = u.coarseN;
  const float cx = static_cast<float>(a) * u.ratio;
  const float cy = static_cast<float>(b) * u.ratio;
  const float base = sampleCubic(u.coarseHeight, nc, cx, cy);
  float d = 0.0f, r = 0.0f;
  if (u.detailAmount > 0.0f) {
    const int ix = truncToCell(cx, 0, nc - 1), iy = truncToCell(cy, 0, nc - 1);
    const int ix1 = ix + 1 < nc ? ix + 1 : ix;
    const int iy1 = iy + 1 < nc ? iy + 1 : iy;
    const float tx = cx - static_cast<float>(ix), ty = cy - static_cast<float>(iy);
    const float c00 = coarse(ix, iy), c10 = coarse(ix1, iy);
    const float c01 = coarse(ix, iy1), c11 = coarse(ix1, iy1);
    const float top = c00 + (c10 - c00) * tx;
    const float bottom = c01 + (c11 - c01) * tx;
    const float gc = top + (bottom - top) * ty;
    d = cellHeight(a, b, gf) - gc / u.ratio;
    if (u.detailWave >= 3.0f) {
      const float sx = (sampleCubic(u.coarseHeight, nc, cx + 1.0f, cy) -
                        sampleCubic(u.coarseHeight, nc, cx - 1.0f, cy)) *
                       0.5f;
      const float sy = (sampleCubic(u.coarseHeight, nc, cx, cy + 1.0f) -
                        sampleCubic(u.coarseHeight, nc, cx, cy - 1.0f)) *
                       0.5f;
      const float slope = sqrtf(sx * sx + sy * sy);
      const float steep = smoothstep(clampf((slope - 0.35f) / 0.75f, 0.0f, 1.0f));
      if (steep > 0.0f) {
        // Ridged octaves from (Nf - 1)/40 fine cells down to 3, amplitude 0.09 x wavelength.
        float m = u.detailWave;
        const float fa = static_cast<float>(a), fb = static_cast<float>(b);
        for (int i = 0; m >= 3.0f && i <= 6; ++i) {
          const float fi = static_cast<float>(i);
          const float v =
              valueNoise(fa / m + 17.3f * fi, fb / m - 9.1f * fi, offsetSeed(u.seed, i + 900)).v;
          const float ridge = 1.0f - fabsf(v);
          r += (ridge * ridge - 0.4f) * m * 0.09f;
          m *= 0.5f;
        }
        r *= steep;
      }
    }
  }
  f.height[i] = (r + d) * u.detailAmount + base / u.ratio;
  f.waterSum[i] = sampleBilinear(u.coarseWaterSum, nc, cx, cy);
  f.sedimentAlt[i] = sampleBilinear(u.coarseChange, nc, cx, cy) / u.ratio;
  f.riverMask[i] = sampleBilinear(u.coarseRiver, nc, cx, cy);
}

template <typename Coarse>
TRN_HD inline void upCellFrom(int a, int b, const Grid& f, const GenC& gf, const UpC& u,
                              const Coarse& coarse) {
  upCellAt(a, b, a + b * f.n, f, gf, u, coarse);
}

// kUp: fine height, waterSum, upsampled height change (in sedimentAlt) and riverMask of fine
// cell (a, b) from the coarse solve.
TRN_HD inline void upCell(int a, int b, const Grid& f, const GenC& gf, const GenC& gc,
                          const UpC& u) {
  upCellFrom(a, b, f, gf, u, CoarseGenerated{gc});
}

// kFineOut: the fine height change becomes the upsampled coarse change plus what the fine
// thermal passes moved since the snapshot. The movement is taken as a difference first: heights
// are far larger than changes, and without fine passes the change then stays exactly the
// upsampled one instead of picking up the rounding of a large height.
TRN_HD inline void fineOutCell(int x, int y, const Grid& f, const float* snapshot) {
  const int i = x + y * f.n;
  f.sedimentAlt[i] = f.sedimentAlt[i] + (f.height[i] - snapshot[i]);
}

// Fine droplet flow at fine cell (x, y): a bicubic sample of the coarse dropFlow.
TRN_HD inline float upFlowAt(int x, int y, const float* coarseDropFlow, int coarseN, float ratio) {
  return sampleCubic(coarseDropFlow, coarseN, static_cast<float>(x) * ratio,
                     static_cast<float>(y) * ratio);
}

// kUpFlow: fine droplet flow, a bicubic sample of the coarse dropFlow.
TRN_HD inline void upFlowCell(int x, int y, const Grid& f, const float* coarseDropFlow, int coarseN,
                              float ratio) {
  f.dropFlow[x + y * f.n] = upFlowAt(x, y, coarseDropFlow, coarseN, ratio);
}

}  // namespace trn

// The finished coarse fields a refinement starts from (all coarseN x coarseN, coarse cell
// units; change is final height minus the height before erosion).
struct CoarseFields {
  int n;
  const float* height;
  const float* waterSum;
  const float* change;
  const float* river;
  const float* dropFlow;
};

// Refines the coarse solve to fineN cells a side on the CPU: result's five arrays are the fine
// grid's fields and its resolution becomes fineN. coarseGen is the coarse GenC; the coarse
// fields must not live in result. False (result untouched) when the fine grid's scratch cannot
// be allocated; std::bad_alloc when the result arrays cannot (their contents then undefined).
bool refineCpu(const SolveSettings& s, const trn::GenC& coarseGen, const CoarseFields& coarse,
               int fineN, SolveResult& result);

// A square window of a fine grid: cells x0 .. x0 + side - 1 by y0 .. y0 + side - 1 of a grid of
// fineN cells a side.
struct FineWindow {
  int fineN;
  int x0, y0, side;
};

// Refines the window of the fine grid alone: result's five arrays are side x side (index
// (x - x0) + (y - y0)·side) and its resolution becomes side. The fine thermal passes treat the
// window's sides as the grid's edges, so a cell equals the whole-grid refinement's cell byte for
// byte when it lies at least 2·detailErosion cells inside every side of the window that is not
// an edge of the fine grid (each pass reads the neighbours' neighbours). Fails as refineCpu does.
bool refineWindowCpu(const SolveSettings& s, const trn::GenC& coarseGen, const CoarseFields& coarse,
                     const FineWindow& window, SolveResult& result);
