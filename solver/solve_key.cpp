// The solve cache key: FNV-1a style over the little-endian bytes of the inputs, with a
// non-standard start value.
#include "solver/solve_key.h"

#include <cstring>

namespace {

constexpr uint64_t kKeyStart = 0x14650fb0739d0383ull;
constexpr uint64_t kKeyPrime = 0x100000001b3ull;

// Folds the four little-endian bytes of a 32-bit value into the key.
template <typename T>
void hashWord(uint64_t& h, T value) {
  static_assert(sizeof(T) == 4);
  unsigned char b[4];
  std::memcpy(b, &value, 4);
  for (unsigned char c : b) h = (h ^ c) * kKeyPrime;
}

// Key places run 0 to kSolveKeyPlaces - 1, each taken by one field.
constexpr int kSolveKeyPlaces = [] {
  int places = 0;
  trn::forEachSolveField([&](const auto& row) { places += row.keyPlace >= 0; });
  return places;
}();
constexpr bool everyKeyPlaceOnce() {
  for (int place = 0; place < kSolveKeyPlaces; ++place) {
    int taken = 0;
    bool wordSized = true;
    trn::forEachSolveField([&](const auto& row) {
      taken += row.keyPlace == place;
      wordSized =
          wordSized && (row.keyPlace < 0 || sizeof(trn::SolveFieldType<decltype(row)>) == 4);
    });
    if (!wordSized) return false;
    if (taken != 1) return false;
  }
  return true;
}
static_assert(everyKeyPlaceOnce(),
              "every key place of GEOLUME_SOLVE_FIELDS is taken once, by a 32-bit field");

}  // namespace

uint64_t solveKey(const SolveSettings& s) {
  uint64_t h = kKeyStart;
  // The table's fields in key order (places 0 to kSolveKeyPlaces - 1).
  for (int place = 0; place < kSolveKeyPlaces; ++place)
    trn::forEachSolveField([&](const auto& row) {
      if constexpr (sizeof(trn::SolveFieldType<decltype(row)>) == 4)
        if (row.keyPlace == place) hashWord(h, s.*row.field);
    });
  hashWord(h, static_cast<int32_t>(s.sculptGrid != nullptr ? 1 : 0));
  for (float f : s.riverSamples) hashWord(h, f);
  // After the river samples (always pairs of floats).
  if (s.deterministic) hashWord(h, kDeterministicKeyTag);
  return h;
}
