// The fixed-layout kernel records passed by value to every CUDA kernel and to the CPU passes,
// and their builders from SolveSettings. Layouts are little-endian with natural alignment; the
// static_asserts below pin every offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "solver/settings.h"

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

// Builders of the kernel records from the settings and a grid side. sculpt replaces the sculpt grid
// pointer when given (the GPU passes its device copy).
trn::GenC makeGenC(const SolveSettings& s, int n, const float* sculpt = nullptr);
trn::EroC makeEroC(const SolveSettings& s, const trn::GenC& g);
trn::DropC makeDropC(const SolveSettings& s, const trn::GenC& g);
trn::UpC makeUpC(const SolveSettings& s, int coarseN, int fineN, const float* coarseHeight,
                 const float* coarseWaterSum, const float* coarseChange, const float* coarseRiver);
