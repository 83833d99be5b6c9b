// Hydraulic erosion with the shallow-water pipe model: every cell exchanges water with its four
// edge neighbours through outflow fluxes (virtual pipes), flowing water dissolves ground up to
// a carrying capacity and deposits above it, and sediment is advected semi-Lagrangian.
#pragma once

#include <cmath>

#include "solver/hd.h"
#include "solver/landform.h"
#include "solver/records.h"
#include "solver/sample.h"
#include "solver/scalar.h"

namespace trn {

// kFlux: outflow fluxes of cell (x, y), updated in place from the surface differences; scaled
// down so that one step never sends out more water than the cell holds. No flux crosses the
// border. Reads height and water (own cell and edge neighbours) and the cell's own fluxes.
TRN_HD inline void fluxCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float w = g.water[i];
  const float d = g.height[i] + w;
  const float k = e.dt * e.gravity;
  float fl = 0.0f, fr = 0.0f, ft = 0.0f, fb = 0.0f;
  if (x >= 1) fl = maxf(0.0f, g.fluxXNeg[i] + k * (d - g.height[i - 1] - g.water[i - 1]));
  if (x <= n - 2) fr = maxf(0.0f, g.fluxXPos[i] + k * (d - g.height[i + 1] - g.water[i + 1]));
  if (y >= 1) ft = maxf(0.0f, g.fluxYNeg[i] + k * (d - g.height[i - n] - g.water[i - n]));
  if (y <= n - 2) fb = maxf(0.0f, g.fluxYPos[i] + k * (d - g.height[i + n] - g.water[i + n]));
  const float t = e.dt * (fl + fr + ft + fb);
  const float s = (t > w && t > 0.0f) ? w / t : 1.0f;
  g.fluxXNeg[i] = fl * s;
  g.fluxXPos[i] = fr * s;
  g.fluxYNeg[i] = ft * s;
  g.fluxYPos[i] = fb * s;
}

// kWater: new depth waterAlt from in- and outflows, and the velocity from the mean flux
// through the cell, limited to half a cell per step.
TRN_HD inline void waterCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float inL = x >= 1 ? g.fluxXPos[i - 1] : 0.0f;
  const float inR = x <= n - 2 ? g.fluxXNeg[i + 1] : 0.0f;
  const float inT = y >= 1 ? g.fluxYPos[i - n] : 0.0f;
  const float inB = y <= n - 2 ? g.fluxYNeg[i + n] : 0.0f;
  const float outL = g.fluxXNeg[i], outR = g.fluxXPos[i];
  const float outT = g.fluxYNeg[i], outB = g.fluxYPos[i];
  const float w = g.water[i];
  const float w2 = maxf(0.0f, w + e.dt * ((inL + inR + inT + inB) - (outL + outR + outT + outB)));
  g.waterAlt[i] = w2;
  const float m = (w + w2) * 0.5f;
  float vx = 0.0f, vy = 0.0f;
  if (m > 1e-4f) {
    vx = (inL - outL + outR - inR) * 0.5f / m;
    vy = (inT - outT + outB - inB) * 0.5f / m;
  }
  const float s = sqrtf(vx * vx + vy * vy);
  const float limit = 0.5f / e.dt;
  if (s > limit) {
    vx *= limit / s;
    vy *= limit / s;
  }
  g.velX[i] = vx;
  g.velY[i] = vy;
}

// kErode: dissolves ground into sediment below the carrying capacity, deposits above it. One
// step never cuts a cell more than halfway down to its lowest edge neighbour, nor raises it more
// than halfway up to its highest. Writes heightAlt and sedimentAlt.
TRN_HD inline void erodeCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float h = g.height[i];
  const float hl = x >= 1 ? g.height[i - 1] : h;
  const float hr = x <= n - 2 ? g.height[i + 1] : h;
  const float ht = y >= 1 ? g.height[i - n] : h;
  const float hb = y <= n - 2 ? g.height[i + n] : h;
  const float gx = (hr - hl) * 0.5f;
  const float gy = (hb - ht) * 0.5f;
  const float q = gx * gx + gy * gy;
  const float sa = sqrtf(q / (q + 1.0f));
  const float w = g.waterAlt[i];
  float depth = 1.0f;
  if (!(w >= e.fullDepth)) depth = w <= 0.0f ? 0.0f : 1.0f - (e.fullDepth - w) / e.fullDepth;
  const float vx = g.velX[i], vy = g.velY[i];
  const float speed = sqrtf(vx * vx + vy * vy);
  const float cap = depth * e.capacity * maxf(e.minSlope, sa) * speed;
  const float s = g.sediment[i];
  if (cap > s) {
    float ks = e.erodeRate;
    if (e.strataFreq > 0.0f) ks *= strataFactor(h, e);
    const float lo = minf(minf(hl, hr), minf(ht, hb));
    const float a = minf((cap - s) * ks, maxf(0.0f, h - lo) * 0.5f);
    g.heightAlt[i] = h - a;
    g.sedimentAlt[i] = s + a;
  } else {
    const float hi = maxf(maxf(hl, hr), maxf(ht, hb));
    const float a = minf((s - cap) * e.depositRate, maxf(0.0f, hi - h) * 0.5f);
    g.heightAlt[i] = h + a;
    g.sedimentAlt[i] = s - a;
  }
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

}  // namespace trn

// One hydraulic iteration on the CPU: the flux, water, erode and advect passes over all rows
// (OpenMP, static schedule), with the height pointers of grid swapped before the advection.
void runHydraulicIteration(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
