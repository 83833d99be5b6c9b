// The solver's input and output records and the fixed-layout kernel records passed by value to
// every CUDA kernel and to the CPU passes. Layouts are little-endian with natural alignment;
// the static_asserts below pin every offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/hd.h"

struct SolveSettings {
  int resolution = 256;  // grid N, 16..2048
  float size = 1000.0f;
  float height = 250.0f;
  float featureSize = 300.0f;
  int seed = 1;
  int octaves = 8;
  float ridge = 0.5f;
  float warp = 0.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  int erosionIters = 0;
  float rain = 0.0f;
  float capacity = 0.0f;
  float erodeRate = 0.0f;
  float depositRate = 0.0f;
  float evaporation = 0.0f;
  int thermalIters = 0;
  float talus = 35.0f;
  float riverWidth = 0.0f;
  float riverDepth = 0.0f;
  bool useGPU = false;
  int type = 0;
  float heightCurve = 1.0f;
  int terraces = 0;
  float terraceSharp = 0.0f;
  float plateau = 0.0f;
  float island = 0.0f;
  int strata = 0;
  float strataHardness = 0.0f;
  int smoothIters = 0;
  int droplets = 0;
  int dropRadius = 1;
  float dropErode = 0.0f;
  float dropDeposit = 0.0f;
  float dropInertia = 0.0f;
  float dropCapacity = 0.0f;
  float terraceTilt = 0.0f;
  float terraceDir = 0.0f;
  float terraceNoise = 0.0f;
  int renderResolution = 0;  // 0: viewport solve; else the fine grid N
  float detailAmount = 0.0f;
  int detailErosion = 0;
  std::vector<float> riverSamples;  // (x, y) pairs in coarse grid coordinates
  const float* sculptGrid = nullptr;  // sculptRes x sculptRes offsets in scene units
  int sculptRes = 0;
  int sculptRevision = 0;
};

struct SolveResult {
  int resolution = 0;
  std::vector<float> height;
  std::vector<float> waterSum;
  std::vector<float> heightChange;
  std::vector<float> riverMask;
  std::vector<float> dropFlow;
  int onGpu = 0;
  double solveMs = 0.0;
  char device[128] = {};
};

namespace trn {

struct Grid {
  int32_t n;
  float* height;
  float* heightAlt;
  float* water;
  float* waterAlt;
  float* sediment;
  float* sedimentAlt;
  float* fluxXNeg;
  float* fluxXPos;
  float* fluxYNeg;
  float* fluxYPos;
  float* velX;
  float* velY;
  float* waterSum;
  float* talusOut;
  float* talusExcess;
  float* riverMask;
  float* riverPoints;
  int32_t riverCount;
  float* dropFlow;
};

struct GenC {
  int32_t n;
  int32_t seed;
  int32_t octaves;
  float freq;
  float heightCells;
  float ridge;
  float warp;
  float offsetX;
  float offsetY;
  float riverHalfWidth;
  float riverDepthCells;
  int32_t type;
  int32_t terraces;
  float heightCurve;
  float terraceSharp;
  float plateau;
  float island;
  float tiltX;
  float tiltY;
  float terraceNoise;
  const float* baseGrid;
  int32_t baseRes;
  float invCell;
};

struct EroC {
  float dt;
  float gravity;
  float rainRate;
  float capacity;
  float erodeRate;
  float depositRate;
  float evapRate;
  float fullDepth;
  float minSlope;
  float riverRain;
  float talusTan;
  float talusRate;
  float strataFreq;
  float strataHardness;
};

struct DropC {
  int32_t n;
  int32_t steps;
  int32_t radius;
  int32_t dropSeed;
  float dropInertia;
  float dropCapacity;
  float minCapacity;
  float dropErode;
  float dropDeposit;
  float dropEvaporation;
  float dropGravity;
  float heightScale;
};

struct UpC {
  int32_t coarseN;
  float ratio;
  float detailAmount;
  float detailWave;
  int32_t seed;
  const float* coarseHeight;
  const float* coarseWaterSum;
  const float* coarseChange;
  const float* coarseRiver;
};

static_assert(sizeof(Grid) == 160 && offsetof(Grid, height) == 8 &&
              offsetof(Grid, riverMask) == 128 && offsetof(Grid, riverPoints) == 136 &&
              offsetof(Grid, riverCount) == 144 && offsetof(Grid, dropFlow) == 152);
static_assert(sizeof(GenC) == 96 && offsetof(GenC, type) == 44 && offsetof(GenC, tiltX) == 68 &&
              offsetof(GenC, terraceNoise) == 76 && offsetof(GenC, baseGrid) == 80 &&
              offsetof(GenC, baseRes) == 88 && offsetof(GenC, invCell) == 92);
static_assert(sizeof(EroC) == 56 && offsetof(EroC, riverRain) == 36 &&
              offsetof(EroC, strataHardness) == 52);
static_assert(sizeof(DropC) == 48 && offsetof(DropC, dropSeed) == 12 &&
              offsetof(DropC, heightScale) == 44);
static_assert(sizeof(UpC) == 56 && offsetof(UpC, seed) == 16 &&
              offsetof(UpC, coarseHeight) == 24 && offsetof(UpC, coarseRiver) == 48);

}  // namespace trn

// Builders of the kernel records (solver/records.cpp). sculpt replaces the sculpt grid pointer
// when given (the GPU passes its device copy).
trn::GenC makeGenC(const SolveSettings& s, int n, const float* sculpt = nullptr);
trn::EroC makeEroC(const SolveSettings& s, const trn::GenC& g);
trn::DropC makeDropC(const SolveSettings& s, const trn::GenC& g);
trn::UpC makeUpC(const SolveSettings& s, int coarseN, int fineN, const float* coarseHeight,
                 const float* coarseWaterSum, const float* coarseChange,
                 const float* coarseRiver);

// 64-bit cache key over the inputs of a solve (useGPU, the sculpt resolution and the sculpt
// grid's contents are not hashed).
uint64_t solveKey(const SolveSettings& s);

// Whole solve on the CPU; fills every field of result but solveMs.
void solveCpu(const SolveSettings& s, SolveResult& result);
// Same on the GPU; false when no usable device exists or any device call fails.
bool solveGpu(const SolveSettings& s, SolveResult& result);
