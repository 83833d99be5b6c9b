// --river parsing: at least two points make a polyline.
#include "app/river_points.h"

namespace geolume {

std::vector<RiverPoint> parseRiverPoints(const std::string& text) {
  return parsePointList(text, "--river", "X,Y", 2);
}

}  // namespace geolume
