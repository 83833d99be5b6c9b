// Optimal string alignment distance (Levenshtein with adjacent swaps, each edit cost 1) over the
// lower-cased names, in two rolling rows plus the one before them.
#include "app/did_you_mean.h"

#include <algorithm>
#include <cctype>

namespace geolume {

namespace {

std::string lowerCase(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> before(b.size() + 1), prev(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    before.swap(prev);
    prev.swap(row);
  }
  return prev[b.size()];
}

}  // namespace

std::string closestName(const std::string& given, const std::vector<std::string>& candidates) {
  const std::string g = lowerCase(given);
  std::string best;
  size_t bestDistance = 0;
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    const size_t d = editDistance(g, lowerCase(c));
    const size_t limit = std::max<size_t>(1, std::max(g.size(), c.size()) / 3);
    if (d <= limit && (best.empty() || d < bestDistance)) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

std::string didYouMean(const std::string& given, const std::vector<std::string>& candidates) {
  const std::string name = closestName(given, candidates);
  return name.empty() ? std::string() : " (did you mean '" + name + "'?)";
}

}  // namespace geolume
