// Small float helpers shared by the per-cell functions of every stage (host and device).
// Plain single-precision arithmetic; no library calls beyond <cmath>.
#pragma once

#include <cmath>

#include "solver/hd.h"

namespace trn {

// min and max as plain comparisons: on the host fminf/fmaxf are library calls that hot
// per-cell loops cannot afford. For non-NaN arguments they return the same values.
TRN_HD inline float minf(float a, float b) {
  return b < a ? b : a;
}
TRN_HD inline float maxf(float a, float b) {
  return b > a ? b : a;
}

TRN_HD inline float clampf(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// v truncated to an int cell index, limited to lo..hi: a NaN gives lo, a huge value the nearer
// end, so no value can convert out of range. Inside (lo, hi) it is the plain conversion.
TRN_HD inline int truncToCell(float v, int lo, int hi) {
  return v > static_cast<float>(lo) ? (v < static_cast<float>(hi) ? static_cast<int>(v) : hi) : lo;
}

// t²·(3 - 2t), for t already in 0..1.
TRN_HD inline float smoothstep(float t) {
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace trn
