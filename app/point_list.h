// Point lists on the command line: "A,B;A,B;..." with each coordinate a strict finite float.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace geolume {

struct ListPoint {
  float x, y;
};

// Parses text; option names the option in messages and form the point ("X,Y"). At least
// minPoints points. Throws InputError.
std::vector<ListPoint> parsePointList(const std::string& text, const std::string& option,
                                      const std::string& form, size_t minPoints);

}  // namespace geolume
