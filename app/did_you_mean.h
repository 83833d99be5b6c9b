// The "did you mean" hint of the program's error lines: the known name closest to a mistyped one
// (parameter, group, command, option or drop-down entry), when it is close enough to be a slip.
#pragma once

#include <string>
#include <vector>

namespace geolume {

// The candidate nearest given by edit distance (insertions, deletions, substitutions and swaps of
// two neighbours, letter case ignored), when that distance is at most a third of the longer name
// (and at least 1): "sead" -> "seed", "resolutoin" -> "resolution", "Seed" -> "seed". Ties go to
// the first candidate. Empty when none is that close.
std::string closestName(const std::string& given, const std::vector<std::string>& candidates);

// " (did you mean 'NAME'?)" with closestName's answer, or "" when there is none.
std::string didYouMean(const std::string& given, const std::vector<std::string>& candidates);

}  // namespace geolume
