// Shared pieces of the brush tests: terrains (bare, with a hand-made surface, or solved on a
// node with a quick, erosion-free solve), points over grid texels, and a check that the host's
// undo history starts empty.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "host/hold.h"
#include "host/message_loop.h"
#include "host/node.h"
#include "host/scene.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace brushtest {

using namespace terrain_param;

// The local point (scene units, z = 0) over texel (x, y) of a grid of r texels a side on a
// terrain of the given size: texel x lies at u = x / (r - 1).
inline Point3 overTexel(float size, int r, float x, float y) {
  const float o = float(r - 1);
  return Point3((x / o - 0.5f) * size, (y / o - 0.5f) * size, 0.0f);
}

// A radius (scene units) of texels grid texels on a grid of r a side.
inline float texelRadius(float size, int r, float texels) {
  return texels / float(r - 1) * size;
}

inline size_t sculptIndex(int x, int y) {
  return size_t(x) + size_t(kSculptResolution) * size_t(y);
}

// Whether every byte is 0 (compared block-wise: painted layers run to tens of megabytes).
inline bool allZero(const std::vector<uint8_t>& bytes) {
  static const uint8_t zero[65536] = {};
  for (size_t at = 0; at < bytes.size(); at += sizeof zero) {
    const size_t n = std::min(sizeof zero, bytes.size() - at);
    if (std::memcmp(bytes.data() + at, zero, n) != 0) return false;
  }
  return true;
}

inline const uint8_t* texelOf(const TerrainObject& t, int x, int y) {
  return &t.paintTexels[(size_t(y) * size_t(t.paintResolution) + size_t(x)) * 8];
}

// Gives the terrain a viewport result of n x n heights (cell units) from h(x, y), as if it had
// solved, so Smooth and Flatten read a surface the test chose.
inline void setSurface(TerrainObject& t, int n, const std::function<float(int, int)>& h) {
  t.viewResult.resolution = n;
  t.viewResult.height.resize(size_t(n) * size_t(n));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) t.viewResult.height[size_t(x) + size_t(n) * y] = h(x, y);
}

// A terrain on a node that solves quickly and exactly what it generates: no erosion of any
// kind, a small grid, the CPU.
struct SolvedTerrain {
  TerrainObject* t;
  INode* node;
  explicit SolvedTerrain(int resolution = 33, const char* name = "Brushed") {
    t = new TerrainObject();
    node = theScene().CreateObjectNode(t, name);
    IParamBlock2* b = t->pblock;
    b->SetValue(kResolution, 0, resolution);
    b->SetValue(kErosionIters, 0, 0);
    b->SetValue(kThermalIters, 0, 0);
    b->SetValue(kDroplets, 0, 0);
    b->SetValue(kSmoothIters, 0, 0);
    b->SetValue(kUseGpu, 0, 0);
    t->UpdateMesh(0);
  }
  ~SolvedTerrain() {
    if (node) theScene().DeleteNode(node);
  }
  SolvedTerrain(const SolvedTerrain&) = delete;
  SolvedTerrain& operator=(const SolvedTerrain&) = delete;
};

// Each test starts with an empty history and no refresh timer left by another.
class BrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theHold().clearHistory();
    theMessageLoop().runUntilIdle();
  }
  void TearDown() override {
    theHold().clearHistory();
    theMessageLoop().runUntilIdle();
  }
};

}  // namespace brushtest
