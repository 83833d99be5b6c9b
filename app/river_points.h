// The --river option: terrain-local points (scene units) of a polyline spline with corner
// knots, and its sampling into river samples the way the terrain samples a picked spline
// (257 points at t = i/256, each segment an equal share of t, then grid coordinates).
#pragma once

#include <string>
#include <vector>

namespace geolume {

struct RiverPoint {
  float x, y;
};

// Parses "X,Y;X,Y;..." (strict finite floats, at least two points). Throws InputError.
std::vector<RiverPoint> parseRiverPoints(const std::string& text);

// 257 (x, y) samples in grid coordinates of an n x n grid over a terrain of side `size`:
// gx = (size/2 + px)·(n - 1)/size. Empty when fewer than two points are given.
std::vector<float> sampleRiverPolyline(const std::vector<RiverPoint>& points, float size, int n);

}  // namespace geolume
