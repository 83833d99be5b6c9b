// What pipelines read of a placed scatter instance (common/scatter_data_api.h): the names of the
// rock classes, and the rotation and scale of its transform.
#pragma once

namespace geolume {

// ScatterInstanceRecord::rockClass 0, 1, 2.
constexpr const char* kRockClassNames[3] = {"boulder", "stone", "gravel"};

// Rotation (unit quaternion x, y, z, w) and per-axis scale of a transform's rows (the images of
// the axes, row 3 the position).
void rotationAndScale(const float tm[4][3], double q[4], double scale[3]);

}  // namespace geolume
