// The checks an OBJ source passes before tinyobjloader reads it: every position and texture
// coordinate a finite number within kMaxObjCoordinate, every face at most kMaxObjCorners corners
// (the loader's triangulation takes time quadratic in a face's corners).
#pragma once

#include <string>

namespace geolume {

// Scene units: the largest terrain is 1e7 units across, so a source vertex further out is no
// object anyone scatters (and squaring it stays far inside float range).
constexpr double kMaxObjCoordinate = 1e7;
constexpr int kMaxObjCorners = 1024;

// Throws InputError "<where>: line N: ..." for the first line that breaks a limit.
void checkObjLimits(const std::string& text, const std::string& where);

}  // namespace geolume
