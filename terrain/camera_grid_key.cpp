// Each step k = (k XOR word) * 0x100000001b3 mod 2^64, a word zero-extended; floats enter by their
// bit patterns.
#include "terrain/camera_grid_key.h"

#include <bit>
#include <cmath>

#include "terrain/closeup_queries.h"
#include "terrain/terrain_object.h"

namespace {

constexpr uint64_t kPrime = 0x100000001b3ull;

void hashWord(uint64_t& k, uint32_t word) {
  k = (k ^ uint64_t(word)) * kPrime;
}

void hashFloat(uint64_t& k, float value) {
  hashWord(k, std::bit_cast<uint32_t>(value));
}

// The 16 probe points: cell centres of a 4 x 4 grid, shifted by (dx, dy) quarter cells.
float probeU(int i, float dx) {
  return (float(i % 4) + dx) * 0.25f;
}
float probeV(int i, float dy) {
  return (float(i / 4) + dy) * 0.25f;
}

}  // namespace

uint64_t cameraGridKey(const TerrainObject& terrain, const CameraGridChoice& choice) {
  const CloseupSettings& c = terrain.closeup;
  const float h = choice.scale;
  uint64_t k = terrain.renderKey * kPrime;
  hashFloat(k, float(choice.count));
  if (choice.camera)
    hashFloat(k, 1.0f);
  else
    hashWord(k, 0);
  // Adding 0 makes a step rounded to -0 the same word as +0: one step either side of 0.
  hashFloat(k, std::roundf(choice.focusX / (h / 50.0f)) + 0.0f);
  hashFloat(k, std::roundf(choice.focusY / (h / 50.0f)) + 0.0f);
  hashFloat(k, std::roundf(std::log(h) * 20.0f) + 0.0f);
  hashFloat(k, c.closeupHeight);
  hashFloat(k, c.closeupSize);
  hashFloat(k, float(c.detailStyle));
  hashFloat(k, float(c.detailSeed));
  hashFloat(k, c.dispAmount);
  hashFloat(k, c.dispTile);
  for (int i = 0; i < 16; ++i) {
    const mat::DetailWeights w = detailWeights(terrain, probeU(i, 0.5f), probeV(i, 0.5f));
    for (float x : w.w) hashFloat(k, x);
  }
  if (c.dispMap && c.dispAmount != 0.0f)
    for (int i = 0; i < 16; ++i)
      hashFloat(k, closeupHeightAt(terrain, probeU(i, 0.37f), probeV(i, 0.61f), 0.0f));
  return k;
}
