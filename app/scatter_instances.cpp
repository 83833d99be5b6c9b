// Instance transforms taken apart: the rotation as a unit quaternion from the rows' directions
// (the largest-diagonal branch keeps it accurate near half turns), the scale from their lengths.
#include "app/scatter_instances.h"

#include <cmath>

namespace geolume {

void rotationAndScale(const float tm[4][3], double q[4], double scale[3]) {
  double r[3][3];
  for (int i = 0; i < 3; ++i) {
    scale[i] = std::sqrt(double(tm[i][0]) * tm[i][0] + double(tm[i][1]) * tm[i][1] +
                         double(tm[i][2]) * tm[i][2]);
    for (int j = 0; j < 3; ++j) r[i][j] = scale[i] > 0.0 ? tm[i][j] / scale[i] : 0.0;
  }
  // Rows are the images of the axes (row-vector convention): the column-vector rotation is the
  // transpose, m[j][i] = r[i][j].
  auto m = [&](int a, int b) { return r[b][a]; };
  const double trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    q[3] = 0.25 * s;
    q[0] = (m(2, 1) - m(1, 2)) / s;
    q[1] = (m(0, 2) - m(2, 0)) / s;
    q[2] = (m(1, 0) - m(0, 1)) / s;
  } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const double s = std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2)) * 2.0;
    q[3] = (m(2, 1) - m(1, 2)) / s;
    q[0] = 0.25 * s;
    q[1] = (m(0, 1) + m(1, 0)) / s;
    q[2] = (m(0, 2) + m(2, 0)) / s;
  } else if (m(1, 1) > m(2, 2)) {
    const double s = std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2)) * 2.0;
    q[3] = (m(0, 2) - m(2, 0)) / s;
    q[0] = (m(0, 1) + m(1, 0)) / s;
    q[1] = 0.25 * s;
    q[2] = (m(1, 2) + m(2, 1)) / s;
  } else {
    const double s = std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1)) * 2.0;
    q[3] = (m(1, 0) - m(0, 1)) / s;
    q[0] = (m(0, 2) + m(2, 0)) / s;
    q[1] = (m(1, 2) + m(2, 1)) / s;
    q[2] = 0.25 * s;
  }
}

}  // namespace geolume
