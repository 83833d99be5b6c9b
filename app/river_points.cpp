// --river parsing and sampling: a polyline spline through corner knots is linear between its
// knots, and its simple (non-normalised) parameterisation gives every segment the same share
// of the curve parameter.
#include "app/river_points.h"

#include "app/cli_common.h"

namespace geolume {

namespace {

constexpr int kRiverSamples = 257;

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

std::vector<float> sampleRiverPolyline(const std::vector<RiverPoint>& points, float size, int n) {
  std::vector<float> samples;
  if (points.size() < 2) return samples;
  const int segments = static_cast<int>(points.size()) - 1;
  const float scale = static_cast<float>(n - 1);
  samples.reserve(2 * kRiverSamples);
  for (int i = 0; i < kRiverSamples; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(kRiverSamples - 1) *
                    static_cast<float>(segments);
    int k = static_cast<int>(u);
    if (k > segments - 1) k = segments - 1;
    const float f = u - static_cast<float>(k);
    const RiverPoint& a = points[k];
    const RiverPoint& b = points[k + 1];
    const float px = a.x + (b.x - a.x) * f;
    const float py = a.y + (b.y - a.y) * f;
    samples.push_back((size * 0.5f + px) * scale / size);
    samples.push_back((size * 0.5f + py) * scale / size);
  }
  return samples;
}

}  // namespace geolume
