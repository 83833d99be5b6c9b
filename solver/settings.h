// The solver's input and output: SolveSettings, filled by the terrain object for every solve,
// and SolveResult, filled by the solve. Also the limits of the grid sizes and the clamp that
// brings any settings record into ranges a solve runs with in bounded time.
#pragma once

#include <span>
#include <type_traits>
#include <vector>

#include "solver/solve_progress.h"

namespace trn {

// Sides of a solve grid: the coarse grid N, and the fine grid a render or export solve refines to.
constexpr int kMinResolution = 16;
constexpr int kMaxResolution = 2048;
constexpr int kMaxRenderResolution = 4096;

// How clampSolveSettings treats a field: limited to its range, a choice from a list (a value
// outside it becomes the default), or left as the caller gave it.
enum class SolveClamp { kLimit, kChoice, kNone };
// Who fills a field: the terrain's parameter of the same name, or the caller itself.
enum class SolveSource { kParameter, kCaller };

}  // namespace trn

// The scalar settings of a solve, one row each, in declaration order:
//   X(type, name, default, lo, hi, clamp, key place, source)
// The members, their ranges and clamp, the order the solve key hashes them in (key place, -1 for
// a field the key leaves out), the fuzz input's bytes and the terrain's settings builder all come
// from these rows. The ranges of parameter fields are the parameters' own (the terrain's build
// fails when a row and its parameter differ), so clamping never changes a value the artist could
// have set. Key places are what saved solve keys depend on: never renumber.
// clang-format off
#define GEOLUME_SOLVE_FIELDS(X)                                                                        \
  X(int,   resolution,       512,     trn::kMinResolution, trn::kMaxResolution, kLimit, 0, kParameter)  \
  /* scene units */                                                                                    \
  X(float, size,             1000.0f, 1.0f,     10000000.0f, kLimit,  1,  kParameter)                   \
  X(float, height,           250.0f,  0.0f,     1000000.0f,  kLimit,  2,  kParameter)                   \
  X(float, featureSize,      600.0f,  1.0f,     10000000.0f, kLimit,  3,  kParameter)                   \
  X(int,   seed,             1,       0,        99999,       kLimit,  4,  kParameter)                   \
  X(int,   octaves,          10,      1,        14,          kLimit,  5,  kParameter)                   \
  X(float, ridge,            0.5f,    0.0f,     1.0f,        kLimit,  6,  kParameter)                   \
  X(float, warp,             0.35f,   0.0f,     2.0f,        kLimit,  7,  kParameter)                   \
  X(float, offsetX,          0.0f,    -10000.0f, 10000.0f,   kLimit,  8,  kParameter)                   \
  X(float, offsetY,          0.0f,    -10000.0f, 10000.0f,   kLimit,  9,  kParameter)                   \
  X(int,   erosionIters,     160,     0,        5000,        kLimit,  10, kParameter)                   \
  X(float, rain,             0.012f,  0.0f,     0.2f,        kLimit,  11, kParameter)                   \
  X(float, capacity,         0.8f,    0.0f,     10.0f,       kLimit,  12, kParameter)                   \
  X(float, erodeRate,        0.25f,   0.0f,     1.0f,        kLimit,  13, kParameter)                   \
  X(float, depositRate,      0.25f,   0.0f,     1.0f,        kLimit,  14, kParameter)                   \
  X(float, evaporation,      0.015f,  0.0f,     0.5f,        kLimit,  15, kParameter)                   \
  X(int,   thermalIters,     30,      0,        2000,        kLimit,  16, kParameter)                   \
  /* degrees */                                                                                        \
  X(float, talus,            36.0f,   5.0f,     85.0f,       kLimit,  17, kParameter)                   \
  X(float, riverWidth,       40.0f,   0.0f,     100000.0f,   kLimit,  18, kParameter)                   \
  X(float, riverDepth,       12.0f,   0.0f,     100000.0f,   kLimit,  19, kParameter)                   \
  /* the caller folds it into the key it compares (solveKey XOR useGPU) */                             \
  X(bool,  useGPU,           true,    false,    true,        kNone,   -1, kParameter)                   \
  X(int,   type,             0,       0,        5,           kChoice, 20, kParameter)                   \
  X(float, heightCurve,      1.0f,    0.2f,     5.0f,        kLimit,  21, kParameter)                   \
  X(int,   terraces,         0,       0,        64,          kLimit,  22, kParameter)                   \
  X(float, terraceSharp,     0.5f,    0.0f,     1.0f,        kLimit,  23, kParameter)                   \
  X(float, plateau,          0.0f,    0.0f,     0.95f,       kLimit,  24, kParameter)                   \
  X(float, island,           0.0f,    0.0f,     1.0f,        kLimit,  25, kParameter)                   \
  X(int,   strata,           0,       0,        100,         kLimit,  26, kParameter)                   \
  X(float, strataHardness,   0.6f,    0.0f,     1.0f,        kLimit,  27, kParameter)                   \
  X(int,   smoothIters,      0,       0,        50,          kLimit,  28, kParameter)                   \
  /* thousands per 512 x 512 cells */                                                                  \
  X(int,   droplets,         200,     0,        20000,       kLimit,  33, kParameter)                   \
  X(int,   dropRadius,       2,       1,        6,           kLimit,  34, kParameter)                   \
  X(float, dropErode,        0.3f,    0.0f,     1.0f,        kLimit,  35, kParameter)                   \
  X(float, dropDeposit,      0.3f,    0.0f,     1.0f,        kLimit,  36, kParameter)                   \
  X(float, dropInertia,      0.05f,   0.0f,     0.95f,       kLimit,  37, kParameter)                   \
  X(float, dropCapacity,     4.0f,    0.0f,     20.0f,       kLimit,  38, kParameter)                   \
  /* degrees */                                                                                        \
  X(float, terraceTilt,      0.0f,    0.0f,     60.0f,       kLimit,  39, kParameter)                   \
  /* degrees */                                                                                        \
  X(float, terraceDir,       0.0f,    -360.0f,  360.0f,      kLimit,  40, kParameter)                   \
  X(float, terraceNoise,     0.0f,    0.0f,     1.0f,        kLimit,  41, kParameter)                   \
  /* 0: viewport solve; else the fine grid N */                                                        \
  X(int,   renderResolution, 0,       0,        trn::kMaxRenderResolution, kLimit, 29, kCaller)         \
  X(float, detailAmount,     1.0f,    0.0f,     2.0f,        kLimit,  30, kParameter)                   \
  X(int,   detailErosion,    20,      0,        1000,        kLimit,  31, kParameter)                   \
  /* side of sculptGrid; must match the grid it points at */                                           \
  X(int,   sculptRes,        0,       0,        0,           kNone,   -1, kCaller)                      \
  /* a new terrain starts at revision 1; only hashed */                                                \
  X(int,   sculptRevision,   1,       0,        0,           kNone,   32, kCaller)
// clang-format on

struct SolveSettings {
#define GEOLUME_SOLVE_MEMBER(type, name, def, lo, hi, clamp, key, source) type name = def;
  GEOLUME_SOLVE_FIELDS(GEOLUME_SOLVE_MEMBER)
#undef GEOLUME_SOLVE_MEMBER
  std::vector<float> riverSamples;    // (x, y) pairs in coarse grid coordinates
  const float* sculptGrid = nullptr;  // sculptRes x sculptRes offsets in scene units
  // Reproducible droplets (runDropletsDeterministic): the same bytes on any thread count and any
  // run. Part of the key only when on, so every other key stays as it is.
  bool deterministic = false;
  // Who hears how the solve goes; not part of the key. Must outlive the solve.
  const SolveProgress* progress = nullptr;
};

// Sculpt offsets a solve takes: finite and within +-kMaxSculptOffset scene units (the height range
// of a terrain). Whoever reads offsets from outside (a scene file) brings them into range first.
constexpr float kMaxSculptOffset = 1000000.0f;
// NaN becomes 0; values past the range stop at its ends.
inline float boundedSculptOffset(float v) {
  if (v >= -kMaxSculptOffset) return v <= kMaxSculptOffset ? v : kMaxSculptOffset;
  return v < -kMaxSculptOffset ? -kMaxSculptOffset : 0.0f;
}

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

// The coarse grid N a resolution asks for: limited to kMaxResolution, then raised to
// kMinResolution.
constexpr int clampResolution(int resolution) {
  return resolution > kMaxResolution ? kMaxResolution
                                     : (resolution < kMinResolution ? kMinResolution : resolution);
}

// One row of GEOLUME_SOLVE_FIELDS, T the field's type.
template <class T>
struct SolveField {
  using Type = T;
  using Member = T SolveSettings::*;
  const char* name;
  Member field;
  T def, lo, hi;
  SolveClamp clamp;
  int keyPlace;  // -1: not hashed
  SolveSource source;
};

// The field type of a row f is called with.
template <class Row>
using SolveFieldType = typename std::decay_t<Row>::Type;

// Calls f(SolveField<T>) for every row, in declaration order.
template <class F>
constexpr void forEachSolveField(F&& f) {
#define GEOLUME_SOLVE_VISIT(type, name, def, lo, hi, clamp, key, source)               \
  f(SolveField<type>{#name, &SolveSettings::name, def, lo, hi, SolveClamp::clamp, key, \
                     SolveSource::source});
  GEOLUME_SOLVE_FIELDS(GEOLUME_SOLVE_VISIT)
#undef GEOLUME_SOLVE_VISIT
}

constexpr int kSolveFieldCount = [] {
  int count = 0;
  forEachSolveField([&](const auto&) { ++count; });
  return count;
}();

// The row of one field, for code that needs a field's range (a kernel record's own clamp).
template <class T>
constexpr SolveField<T> solveField(T SolveSettings::*field) {
  SolveField<T> found{};
  forEachSolveField([&](const auto& row) {
    if constexpr (std::is_same_v<SolveFieldType<decltype(row)>, T>)
      if (row.field == field) found = row;
  });
  return found;
}

// The range clampSolveSettings keeps a field in, for the float and int fields it clamps.
using FloatField = float SolveSettings::*;
using IntField = int SolveSettings::*;
struct FloatFieldRange {
  const char* name;
  FloatField field;
  float lo, hi;
};
struct IntFieldRange {
  const char* name;
  IntField field;
  int lo, hi;
  bool outsideToDefault;  // a choice from a list: a value outside it becomes the default
};
std::span<const FloatFieldRange> floatFieldRanges();
std::span<const IntFieldRange> intFieldRanges();

}  // namespace trn

// Brings every number of s into its range (trn::floatFieldRanges, trn::intFieldRanges): a NaN
// becomes the field's default (size becomes 1, its lower bound), anything else outside is
// limited to the nearer end (a choice outside its list becomes the default). Values inside
// pass unchanged. Iteration counts and grid sides are thereby bounded, so a solve ends in
// bounded time. The river samples, the sculpt grid and its side and revision are the caller's.
void clampSolveSettings(SolveSettings& s);
