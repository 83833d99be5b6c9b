// --river parsing: semicolon-separated points, each two strict finite floats separated by a
// comma; at least two points make a polyline.
#include "app/river_points.h"

#include "app/cli_common.h"

namespace geolume {

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<RiverPoint> parseRiverPoints(const std::string& text) {
  std::vector<RiverPoint> points;
  for (const std::string& item : split(text, ';')) {
    const std::vector<std::string> xy = split(item, ',');
    RiverPoint p{};
    if (xy.size() != 2 || !parseFloat(xy[0], p.x) || !parseFloat(xy[1], p.y))
      throw InputError("--river: '" + item + "' is not a point X,Y (expected \"X,Y;X,Y;...\")");
    points.push_back(p);
  }
  if (points.size() < 2) throw InputError("--river needs at least two points");
  return points;
}

}  // namespace geolume
