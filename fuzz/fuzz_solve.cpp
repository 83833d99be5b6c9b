// Fuzzes the solve: any bytes become SolveSettings (fuzz/solve_input.h), go through
// clampSolveSettings as the terrain's settings do, are bounded to a small grid and few
// iterations so one run stays short, and are solved on the CPU and, for one input in four, on
// the simulated GPU device. Every result field must be finite and of the grid's size.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fuzz/solve_input.h"
#include "solver/gpu/gpu_solve.h"
#include "solver/gpu/sim_device.h"
#include "solver/pipeline.h"
#include "solver/settings.h"
#include "solver/solve.h"

namespace {

// Bounds that keep a run to milliseconds; values inside them are used as given, larger ones
// wrap into them (negative counts stay negative: the solver must treat them as none).
constexpr int kMinGrid = 16;
constexpr int kMaxGrid = 48;
constexpr int kMaxIterations = 6;
constexpr int kMaxDropletsPerMille = 64;  // at most ~560 droplets on 48 x 48
constexpr int kMaxRenderResolution = 96;

// FNV-1a over the input bytes.
uint64_t inputHash(const uint8_t* data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

int wrapAbove(int v, int max) {
  return v > max ? v % (max + 1) : v;
}

void boundForSpeed(SolveSettings& s) {
  s.resolution = kMinGrid + (s.resolution - kMinGrid) % (kMaxGrid - kMinGrid + 1);
  s.erosionIters = wrapAbove(s.erosionIters, kMaxIterations);
  s.thermalIters = wrapAbove(s.thermalIters, kMaxIterations);
  s.smoothIters = wrapAbove(s.smoothIters, kMaxIterations);
  s.detailErosion = wrapAbove(s.detailErosion, kMaxIterations);
  s.droplets = wrapAbove(s.droplets, kMaxDropletsPerMille);
  s.renderResolution = wrapAbove(s.renderResolution, kMaxRenderResolution);
}

// The settings being solved, for the report of a failure.
const SolveSettings* gCurrent = nullptr;

[[noreturn]] void fail(const char* path, const char* what, size_t index, float value) {
  std::fprintf(stderr, "fuzz_solve: %s: %s[%zu] = %g\n", path, what, index, double(value));
  if (gCurrent) {
    std::fprintf(stderr, "fuzz_solve: settings after the clamp:");
    trn::forEachSolveField([](const auto& row) {
      std::fprintf(stderr, " %s=%.9g", row.name, double(gCurrent->*row.field));
    });
    std::fprintf(stderr, " riverPoints=%zu\n", gCurrent->riverSamples.size() / 2);
  }
  std::abort();
}

void checkResult(const char* path, const SolveSettings& s, const SolveResult& r) {
  const int fineN = std::min(s.renderResolution, trn::kMaxRenderResolution);
  const int expectN = fineN > s.resolution ? fineN : s.resolution;
  if (r.resolution != expectN) fail(path, "resolution", 0, float(r.resolution));
  const size_t cells = size_t(expectN) * size_t(expectN);
  const struct {
    const char* name;
    const std::vector<float>& v;
  } fields[] = {{"height", r.height},
                {"waterSum", r.waterSum},
                {"heightChange", r.heightChange},
                {"riverMask", r.riverMask},
                {"dropFlow", r.dropFlow}};
  for (const auto& f : fields) {
    if (f.v.size() != cells) fail(path, f.name, f.v.size(), NAN);
    for (size_t i = 0; i < cells; ++i)
      if (!std::isfinite(f.v[i])) fail(path, f.name, i, f.v[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Parallel fuzzing runs one process per core; one thread also keeps droplet order fixed.
  omp_set_num_threads(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzin::SolveInput in = fuzzin::decodeSolveInput(data, size);
  SolveSettings& s = in.settings;
  clampSolveSettings(s);
  boundForSpeed(s);
  // The terrain hands the solve only bounded, finite sculpt offsets (its loader bounds them).
  for (float& v : in.sculpt) v = boundedSculptOffset(v);
  gCurrent = &s;

  SolveResult cpu;
  solveCpu(s, cpu);
  checkResult("cpu", s, cpu);

  // A hash of the input picks the inputs that also take the device path, so a crash there
  // replays from its input alone and the choice does not follow any one setting.
  if (inputHash(data, size) % 4 == 0) {
    trn::gpu::SimDevice dev;
    trn::gpu::GpuState state;
    SolveResult gpu;
    if (!trn::gpu::solveOnDevice(dev, state, s, gpu)) fail("gpu", "solveOnDevice", 0, 0.0f);
    checkResult("gpu", s, gpu);
    trn::gpu::releaseBuffers(dev, state);
  }
  return 0;
}
