// Point-list parsing: semicolon-separated points, each two strict finite floats separated by a
// comma.
#include "app/point_list.h"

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

std::vector<ListPoint> parsePointList(const std::string& text, const std::string& option,
                                      const std::string& form, size_t minPoints) {
  std::vector<ListPoint> points;
  for (const std::string& item : split(text, ';')) {
    const std::vector<std::string> xy = split(item, ',');
    ListPoint p{};
    if (xy.size() != 2 || !parseFloat(xy[0], p.x) || !parseFloat(xy[1], p.y))
      throw InputError(option + ": '" + item + "' is not a point " + form + " (expected \"" + form +
                       ";" + form + ";...\")");
    points.push_back(p);
  }
  if (points.size() < minPoints)
    throw InputError(option + " needs at least " + (minPoints == 1 ? "one point" : "two points"));
  return points;
}

}  // namespace geolume
