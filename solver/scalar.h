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

// t²·(3 - 2t), for t already in 0..1.
TRN_HD inline float smoothstep(float t) {
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace trn
