// The solver's input and output records and the fixed-layout kernel records passed by value to
// every CUDA kernel and to the CPU passes. Layouts are little-endian with natural alignment;
// the static_asserts below pin every offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/hd.h"

struct SolveSettings {
  int resolution = 512;  // grid N, 16..2048
  float size = 1000.0f;  // scene units, at least 1
  float height = 250.0f;
  float featureSize = 600.0f;
  int seed = 1;
  int octaves = 10;
  float ridge = 0.5f;
  float warp = 0.35f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  int erosionIters = 160;
  float rain = 0.012f;
  float capacity = 0.8f;
  float erodeRate = 0.25f;
  float depositRate = 0.25f;
  float evaporation = 0.015f;
  int thermalIters = 30;
  float talus = 36.0f;  // degrees
  float riverWidth = 40.0f;
  float riverDepth = 12.0f;
  bool useGPU = true;
  int type = 0;
  float heightCurve = 1.0f;
  int terraces = 0;
  float terraceSharp = 0.5f;
  float plateau = 0.0f;
  float island = 0.0f;
  int strata = 0;
  float strataHardness = 0.6f;
  int smoothIters = 0;
  int droplets = 200;  // thousands per 512 x 512 cells
  int dropRadius = 2;
  float dropErode = 0.3f;
  float dropDeposit = 0.3f;
  float dropInertia = 0.05f;
  float dropCapacity = 4.0f;
  float terraceTilt = 0.0f;  // degrees
  float terraceDir = 0.0f;   // degrees
  float terraceNoise = 0.0f;
  int renderResolution = 0;  // 0: viewport solve; else the fine grid N
  float detailAmount = 1.0f;
  int detailErosion = 20;
  std::vector<float> riverSamples;    // (x, y) pairs in coarse grid coordinates
  const float* sculptGrid = nullptr;  // sculptRes x sculptRes offsets in scene units
  int sculptRes = 0;
  int sculptRevision = 1;  // a new terrain starts at revision 1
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
static_assert(sizeof(UpC) == 56 && offsetof(UpC, seed) == 16 && offsetof(UpC, coarseHeight) == 24 &&
              offsetof(UpC, coarseRiver) == 48);

}  // namespace trn

// Clamps applied whenever SolveSettings is filled from parameters: size at least 1, resolution
// limited to 2048 and then raised to 16. Every other field is used as given.
void clampSolveSettings(SolveSettings& s);

// Builders of the kernel records (solver/records.cpp). sculpt replaces the sculpt grid pointer
// when given (the GPU passes its device copy).
trn::GenC makeGenC(const SolveSettings& s, int n, const float* sculpt = nullptr);
trn::EroC makeEroC(const SolveSettings& s, const trn::GenC& g);
trn::DropC makeDropC(const SolveSettings& s, const trn::GenC& g);
trn::UpC makeUpC(const SolveSettings& s, int coarseN, int fineN, const float* coarseHeight,
                 const float* coarseWaterSum, const float* coarseChange, const float* coarseRiver);

// 64-bit cache key over the inputs of a solve (useGPU, the sculpt resolution and the sculpt
// grid's contents are not hashed).
uint64_t solveKey(const SolveSettings& s);

// Whole solve on the CPU; fills every field of result but solveMs.
void solveCpu(const SolveSettings& s, SolveResult& result);
// Same on the GPU; false when no usable device exists or any device call fails.
bool solveGpu(const SolveSettings& s, SolveResult& result);
