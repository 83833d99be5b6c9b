// Hydraulic erosion with the shallow-water pipe model: every cell exchanges water with its four
// edge neighbours through outflow fluxes (virtual pipes), flowing water dissolves ground up to
// a carrying capacity and deposits above it, and sediment is advected semi-Lagrangian. After
// Mei, Decaudin and Hu, "Fast Hydraulic Erosion Simulation and Visualization on GPU" (Pacific
// Graphics 2007).
#pragma once

#include <cassert>
#include <cmath>

#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/landform.h"
#include "solver/sample.h"
#include "solver/scalar.h"
#include "solver/solve_progress.h"

namespace trn {

// Edge neighbours of a cell: the cell itself stands in for a missing neighbour, so every load
// stays inside the grid and the per-cell code has no data-dependent branches. Interior = true
// asserts that all four neighbours exist (the CPU passes use it for the inner cells of inner
// rows, where it gives constant offsets and lets the row loops vectorise; the values are the
// same as with Interior = false there).
struct EdgeNeighbours {
  int l, r, t, b;  // indices of x-1, x+1, y-1, y+1 (or the cell itself)
  bool hasL, hasR, hasT, hasB;
};

template <bool Interior>
TRN_HD inline EdgeNeighbours edgeNeighbours(int x, int y, int n) {
  assert(!Interior || (x >= 1 && y >= 1 && x <= n - 2 && y <= n - 2));
  const int i = x + y * n;
  EdgeNeighbours e;
  e.hasL = Interior || x >= 1;
  e.hasR = Interior || x <= n - 2;
  e.hasT = Interior || y >= 1;
  e.hasB = Interior || y <= n - 2;
  e.l = e.hasL ? i - 1 : i;
  e.r = e.hasR ? i + 1 : i;
  e.t = e.hasT ? i - n : i;
  e.b = e.hasB ? i + n : i;
  return e;
}

// The kernels' per-cell functions below are the Interior = false instances.

// kFlux: outflow fluxes of cell (x, y), updated in place from the surface differences; scaled
// down so that one step never sends out more water than the cell holds. No flux crosses the
// border. Reads height and water (own cell and edge neighbours) and the cell's own fluxes.
template <bool Interior>
TRN_HD inline void fluxCellAt(int x, int y, const Grid& g, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const EdgeNeighbours nb = edgeNeighbours<Interior>(x, y, n);
  const float w = g.water[i];
  const float d = g.height[i] + w;
  const float k = e.dt * e.gravity;
  const float fl0 = maxf(0.0f, g.fluxXNeg[i] + k * (d - g.height[nb.l] - g.water[nb.l]));
  const float fr0 = maxf(0.0f, g.fluxXPos[i] + k * (d - g.height[nb.r] - g.water[nb.r]));
  const float ft0 = maxf(0.0f, g.fluxYNeg[i] + k * (d - g.height[nb.t] - g.water[nb.t]));
  const float fb0 = maxf(0.0f, g.fluxYPos[i] + k * (d - g.height[nb.b] - g.water[nb.b]));
  const float fl = nb.hasL ? fl0 : 0.0f;
  const float fr = nb.hasR ? fr0 : 0.0f;
  const float ft = nb.hasT ? ft0 : 0.0f;
  const float fb = nb.hasB ? fb0 : 0.0f;
  const float t = e.dt * (fl + fr + ft + fb);
  const float s = (t > w && t > 0.0f) ? w / t : 1.0f;
  g.fluxXNeg[i] = fl * s;
  g.fluxXPos[i] = fr * s;
  g.fluxYNeg[i] = ft * s;
  g.fluxYPos[i] = fb * s;
}

TRN_HD inline void fluxCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  fluxCellAt<false>(x, y, g, e);
}

// kWater: new depth waterAlt from in- and outflows, and the velocity from the mean flux
// through the cell, limited to half a cell per step.
template <bool Interior>
TRN_HD inline void waterCellAt(int x, int y, const Grid& g, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const EdgeNeighbours nb = edgeNeighbours<Interior>(x, y, n);
  const float inL = nb.hasL ? g.fluxXPos[nb.l] : 0.0f;
  const float inR = nb.hasR ? g.fluxXNeg[nb.r] : 0.0f;
  const float inT = nb.hasT ? g.fluxYPos[nb.t] : 0.0f;
  const float inB = nb.hasB ? g.fluxYNeg[nb.b] : 0.0f;
  const float outL = g.fluxXNeg[i], outR = g.fluxXPos[i];
  const float outT = g.fluxYNeg[i], outB = g.fluxYPos[i];
  const float w = g.water[i];
  const float w2 = maxf(0.0f, w + e.dt * ((inL + inR + inT + inB) - (outL + outR + outT + outB)));
  g.waterAlt[i] = w2;
  const float m = (w + w2) * 0.5f;
  const bool moving = m > 1e-4f;
  const float vx0 = moving ? (inL - outL + outR - inR) * 0.5f / m : 0.0f;
  const float vy0 = moving ? (inT - outT + outB - inB) * 0.5f / m : 0.0f;
  const float s = sqrtf(vx0 * vx0 + vy0 * vy0);
  const float limit = 0.5f / e.dt;
  const bool fast = s > limit;
  g.velX[i] = fast ? vx0 * (limit / s) : vx0;
  g.velY[i] = fast ? vy0 * (limit / s) : vy0;
}

TRN_HD inline void waterCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  waterCellAt<false>(x, y, g, e);
}

// kErode body; Strata = false asserts that the strata bands are off (the CPU pass picks the
// variant once per pass, so that the common loop without bands carries no sine call).
template <bool Interior, bool Strata>
TRN_HD inline void erodeCellAt(int x, int y, const Grid& g, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const EdgeNeighbours nb = edgeNeighbours<Interior>(x, y, n);
  const float h = g.height[i];
  const float hl = g.height[nb.l], hr = g.height[nb.r];
  const float ht = g.height[nb.t], hb = g.height[nb.b];
  const float gx = (hr - hl) * 0.5f;
  const float gy = (hb - ht) * 0.5f;
  const float q = gx * gx + gy * gy;
  const float sa = sqrtf(q / (q + 1.0f));
  const float w = g.waterAlt[i];
  const float partial = w <= 0.0f ? 0.0f : 1.0f - (e.fullDepth - w) / e.fullDepth;
  const float depth = w >= e.fullDepth ? 1.0f : partial;
  const float vx = g.velX[i], vy = g.velY[i];
  const float speed = sqrtf(vx * vx + vy * vy);
  const float cap = depth * e.capacity * maxf(e.minSlope, sa) * speed;
  const float s = g.sediment[i];
  float ks = e.erodeRate;
  if (Strata && e.strataFreq > 0.0f) ks *= strataFactor(h, e);
  const float lo = minf(minf(hl, hr), minf(ht, hb));
  const float hi = maxf(maxf(hl, hr), maxf(ht, hb));
  // Under capacity: dissolve, at most halfway down to the lowest neighbour. At or over
  // capacity: deposit, at most halfway up to the highest neighbour.
  const float cut = minf((cap - s) * ks, maxf(0.0f, h - lo) * 0.5f);
  const float fill = minf((s - cap) * e.depositRate, maxf(0.0f, hi - h) * 0.5f);
  const bool under = cap > s;
  g.heightAlt[i] = under ? h - cut : h + fill;
  g.sedimentAlt[i] = under ? s + cut : s - fill;
}

// kErode: dissolves ground into sediment below the carrying capacity, deposits above it. One
// step never cuts a cell more than halfway down to its lowest edge neighbour, nor raises it more
// than halfway up to its highest. Writes heightAlt and sedimentAlt.
TRN_HD inline void erodeCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  erodeCellAt<false, true>(x, y, g, e);
}

// kAdvect (after the height swap): sediment carried along the flow by a back-traced bilinear
// sample of sedimentAlt, evaporation, rain (extra on the river), and the running water sum.
TRN_HD inline void advectCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float last = static_cast<float>(n - 1);
  const float bx = clampf(static_cast<float>(x) - e.dt * g.velX[i], 0.0f, last);
  const float by = clampf(static_cast<float>(y) - e.dt * g.velY[i], 0.0f, last);
  g.sediment[i] = sampleBilinear(g.sedimentAlt, n, bx, by);
  const float w = (1.0f - e.evapRate * e.dt) * g.waterAlt[i] +
                  e.dt * (e.rainRate + e.riverRain * g.riverMask[i]);
  g.water[i] = w;
  g.waterSum[i] += w;
}

// CPU interior variant of kAdvect for a cell with all eight neighbours. The speed limit keeps
// the back-trace within half a cell, so the bilinear corners lie in the 3 x 3 block around the
// cell: they are picked from constant-offset loads (vectorisable) with exactly the arithmetic of
// sampleBilinear. Returns false for a back-trace outside [x - 1, x + 1) x [y - 1, y + 1)
// (possible only for velocities the water pass cannot produce); the sediment written is then
// meaningless and the caller must resample the cell with sampleBilinear.
TRN_HD inline bool advectInnerCell(int x, int y, const Grid& g, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float last = static_cast<float>(n - 1);
  float fx = clampf(static_cast<float>(x) - e.dt * g.velX[i], 0.0f, last);
  float fy = clampf(static_cast<float>(y) - e.dt * g.velY[i], 0.0f, last);
  // The clamp of sampleBilinear (a no-op here except for the sign of a zero).
  fx = fx > 0.0f ? minf(fx, last) : 0.0f;
  fy = fy > 0.0f ? minf(fy, last) : 0.0f;
  const float cx = static_cast<float>(x), cy = static_cast<float>(y);
  const bool near = fx >= cx - 1.0f && fx < cx + 1.0f && fy >= cy - 1.0f && fy < cy + 1.0f;
  const int x0 = near ? static_cast<int>(fx) : x;
  const int y0 = near ? static_cast<int>(fy) : y;
  const bool left = x0 < x, up = y0 < y;
  const float* s = g.sedimentAlt + i;
  const float nw = s[-n - 1], nc = s[-n], ne = s[-n + 1];
  const float wc = s[-1], cc = s[0], ec = s[1];
  const float sw = s[n - 1], sc = s[n], se = s[n + 1];
  // Corners of rows y0 and y0 + 1 at columns x0 and x0 + 1.
  const float r0a = up ? (left ? nw : nc) : (left ? wc : cc);
  const float r0b = up ? (left ? nc : ne) : (left ? cc : ec);
  const float r1a = up ? (left ? wc : cc) : (left ? sw : sc);
  const float r1b = up ? (left ? cc : ec) : (left ? sc : se);
  const float tx = fx - static_cast<float>(x0);
  const float ty = fy - static_cast<float>(y0);
  const float a = r0a + (r0b - r0a) * tx;
  const float b = r1a + (r1b - r1a) * tx;
  g.sediment[i] = a + (b - a) * ty;
  const float w = (1.0f - e.evapRate * e.dt) * g.waterAlt[i] +
                  e.dt * (e.rainRate + e.riverRain * g.riverMask[i]);
  g.water[i] = w;
  g.waterSum[i] += w;
  return near;
}

}  // namespace trn

// count hydraulic iterations on the CPU, each the flux, water, erode and advect passes over all
// rows with the height pointers swapped before the advection; grid's height pointers end
// swapped count times. progress, when given, hears "hydraulic" k of count before iteration k
// (on the calling thread, while the other threads may be working).
void runHydraulicIterations(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e, int count,
                            const SolveProgress* progress);
// One hydraulic iteration: runHydraulicIterations with a count of 1.
void runHydraulicIteration(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
// The advect pass alone (kAdvect over all rows), on the grid as it stands: one hydraulic
// iteration calls it after the height swap.
void runAdvectPass(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
