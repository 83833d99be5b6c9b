// The --river option: terrain-local points (scene units) of a polyline spline with corner
// knots ("X,Y;X,Y;..."), parsed strictly.
#pragma once

#include <string>
#include <vector>

#include "app/point_list.h"

namespace geolume {

using RiverPoint = ListPoint;

// Parses "X,Y;X,Y;..." (strict finite floats, at least two points). Throws InputError.
std::vector<RiverPoint> parseRiverPoints(const std::string& text);

}  // namespace geolume
