// One pass over the lines: "v" and "vt" lines have their numbers read as doubles (so 1e39, beyond
// float range, is seen as itself, not as the infinity a float read would give), "f" lines have
// their corners counted. Other lines are left to the loader.
#include "app/obj_limits.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/cli_common.h"

namespace geolume {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The whitespace-separated words of line after its first (the keyword).
template <typename Visit>
void forEachArgument(std::string_view line, Visit visit) {
  size_t i = 0;
  bool first = true;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i == start) break;
    if (!first) visit(line.substr(start, i - start));
    first = false;
  }
}

std::string_view keywordOf(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  size_t end = i;
  while (end < line.size() && !isBlank(line[end])) ++end;
  return line.substr(i, end - i);
}

}  // namespace

void checkObjLimits(const std::string& text, const std::string& where) {
  size_t lineNumber = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++lineNumber;
    const std::string_view keyword = keywordOf(line);
    const auto fail = [&](const std::string& why) {
      throw InputError(where + ": line " + std::to_string(lineNumber) + ": " + why);
    };
    if (keyword == "v" || keyword == "vt") {
      int index = 0;
      forEachArgument(line, [&](std::string_view word) {
        // A position has 3 numbers (then optional colours), a texture coordinate up to 3.
        if (index++ >= 3) return;
        const std::string number(word);
        char* stop = nullptr;
        const double value = std::strtod(number.c_str(), &stop);
        if (stop == number.c_str()) return;  // not a number: the loader's to judge
        if (!std::isfinite(value) || std::fabs(value) > kMaxObjCoordinate)
          fail(std::string(keyword == "v" ? "a vertex coordinate " : "a texture coordinate ") +
               printableText(number) + " is not a finite number within +-1e7");
      });
    } else if (keyword == "f") {
      int corners = 0;
      forEachArgument(line, [&](std::string_view) { ++corners; });
      if (corners > kMaxObjCorners)
        fail("a face of " + std::to_string(corners) + " corners (at most " +
             std::to_string(kMaxObjCorners) + ")");
    }
  }
}

}  // namespace geolume
