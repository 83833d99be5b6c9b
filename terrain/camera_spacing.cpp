// x_i = sinh(i (a + b) / (count - 1) - a) s + c - half: uniform steps in asinh space map to steps
// proportional to the distance from the focus, once that exceeds s.
#include "terrain/camera_spacing.h"

#include <algorithm>
#include <cmath>

void cameraSpacing(int count, float size, float focus, float scale, float* out) {
  if (count < 1) return;
  const double half = double(size) / 2.0;
  if (count == 1) {
    out[0] = float(-half);
    return;
  }
  const double s = double(scale);
  const double c = std::min(std::max(double(focus) + half, 0.0), double(size));
  const double a = std::asinh(c / s);
  const double b = std::asinh((double(size) - c) / s);
  const double step = (a + b) / double(count - 1);
  for (int i = 0; i < count; ++i) out[i] = float(std::sinh(double(i) * step - a) * s + c - half);
  out[0] = float(-half);
  out[count - 1] = float(half);
}
