// Small float helpers shared by the per-cell functions of every stage (host and device).
// Plain single-precision arithmetic; no library calls beyond <cmath>.
#pragma once

#include <cmath>

#include "solver/hd.h"

namespace trn {

TRN_HD inline float clampf(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// t²·(3 - 2t), for t already in 0..1.
TRN_HD inline float smoothstep(float t) {
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace trn
