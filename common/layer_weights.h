// The material's layer weights, shared by the material and the terrain's close-up queries: the
// thirteen weights of one point (five material layers, then painted layers 1 to 8, summing to 1)
// and the five weights that choose the natural close-up pattern.
#pragma once

#include "common/lanes.h"

namespace mat {

// Layer indices into LayerWeights::w.
enum Layer : int {
  kGrass = 0,
  kRock = 1,
  kSand = 2,
  kSnow = 3,
  kRiverbed = 4,
  kPainted1 = 5,  // painted layer i (1..8) is kPainted1 + i - 1
};
constexpr int kMaterialLayerCount = 5;
constexpr int kPaintedLayerCount = 8;
constexpr int kLayerCount = kMaterialLayerCount + kPaintedLayerCount;

struct LayerWeights {
  float w[kLayerCount] = {};
};

// The weights of kLanes points side by side.
struct LayerWeightLanes {
  FLanes w[kLayerCount] = {};
};

// The weights record of a float or of lanes.
template <class F>
struct LayerWeightsFor;
template <>
struct LayerWeightsFor<float> {
  using type = LayerWeights;
};
template <>
struct LayerWeightsFor<FLanes> {
  using type = LayerWeightLanes;
};

// Grass, rock, sand, snow, riverbed.
struct DetailWeights {
  float w[kMaterialLayerCount] = {};
};

// The natural-pattern weights of a point: painted layers count as grass, so the five sum as the
// thirteen do.
inline DetailWeights naturalWeights(const LayerWeights& lw) {
  DetailWeights d;
  d.w[kGrass] = lw.w[kGrass];
  for (int i = 0; i < kPaintedLayerCount; ++i) d.w[kGrass] += lw.w[kPainted1 + i];
  for (int i = kRock; i < kMaterialLayerCount; ++i) d.w[i] = lw.w[i];
  return d;
}

}  // namespace mat
