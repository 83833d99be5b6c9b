// CPU solve: every stage in its fixed order over one zeroed field storage of N x N slices (the
// grid fields and the snapshot that becomes the height change, solver/field_layout.h). Each grid
// pass is one pass-pool job over the rows (rowPass); height buffers are swapped by pointer
// only. A refined solve finishes the coarse result first and lets the coarse grid go before the
// fine one is taken; a held coarse result of the same settings starts the refinement directly.
#include "solver/pipeline.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "solver/droplets.h"
#include "solver/droplets_deterministic.h"
#include "solver/generation.h"
#include "solver/grid_buffer.h"
#include "solver/hydraulic.h"
#include "solver/parallel_threshold.h"
#include "solver/refine.h"
#include "solver/river.h"
#include "solver/row_pass.h"
#include "solver/solve.h"
#include "solver/thermal.h"

namespace {

// An empty result: the caller reports that the grid could not be allocated.
void clearResult(SolveResult& result) {
  result.resolution = 0;
  result.height.clear();
  result.waterSum.clear();
  result.heightChange.clear();
  result.riverMask.clear();
  result.dropFlow.clear();
  result.height.shrink_to_fit();
  result.waterSum.shrink_to_fit();
  result.heightChange.shrink_to_fit();
  result.riverMask.shrink_to_fit();
  result.dropFlow.shrink_to_fit();
}

// The coarse stages into result (resolution N, its five arrays).
bool solveCoarse(const SolveSettings& s, SolveResult& result) {
  const int n = trn::clampResolution(s.resolution);
  const trn::GenC g = makeGenC(s, n);
  const trn::EroC e = makeEroC(s, g);
  std::vector<float> river = buildRiverPolyline(s.riverSamples, g);

  trn::GridBuffer buffer;
  if (!buffer.allocate(n, trn::kFieldSlices)) return false;
  trn::Grid grid = buffer.grid();
  grid.riverPoints = river.empty() ? nullptr : river.data();
  grid.riverCount = static_cast<int32_t>(river.size() / 3);
  float* snapshot = buffer.slice(trn::kSnapshotSlice);

  const SolveProgress* p = s.progress;
  reportSolveProgress(p, "generate", 0, 1);
  runGeneration(grid, g, e);
  reportSolveProgress(p, "river", 0, 1);
  runRiver(grid, g, e);
  trn::copyField(snapshot, grid.height, n);

  runHydraulicIterations(grid, g, e, s.erosionIters, p);

  if (s.droplets > 0) {
    const trn::DropC d = makeDropC(s, g);
    const int64_t count = trn::dropletCount(s.droplets, n);
    // No droplet at all (a count that truncates to none) is still the stage's one step.
    if (count <= 0) reportSolveProgress(p, "droplets", 0, 1);
    trn::copyField(grid.heightAlt, grid.height, n);
    if (s.deterministic)
      runDropletsDeterministic(grid, d, count, p);
    else
      runDroplets(grid, d, count, p);
    runDropClamp(grid, g, e);
  }

  runThermalIterations(grid, g, e, s.thermalIters, p);
  runSmoothPasses(grid, g, e, s.smoothIters, p);

  trn::Grid dep = grid;
  dep.heightAlt = snapshot;
  trn::rowPass(n, [&](int y) {
    for (int x = 0; x < n; ++x) trn::depCell(x, y, dep, g, e);
  });

  const size_t cells = static_cast<size_t>(n) * n;
  trn::copyToResult(result.height, grid.height, cells);
  trn::copyToResult(result.waterSum, grid.waterSum, cells);
  trn::copyToResult(result.heightChange, snapshot, cells);
  trn::copyToResult(result.riverMask, grid.riverMask, cells);
  trn::copyToResult(result.dropFlow, grid.dropFlow, cells);
  result.resolution = n;
  return true;
}

bool refineFrom(const SolveSettings& s, const SolveResult& coarse, SolveResult& result) {
  reportSolveProgress(s.progress, "refine", 0, 1);
  const CoarseFields fields{coarse.resolution,       coarse.height.data(),
                            coarse.waterSum.data(),  coarse.heightChange.data(),
                            coarse.riverMask.data(), coarse.dropFlow.data()};
  return refineCpu(s, makeGenC(s, coarse.resolution), fields, refinedResolution(s), result);
}

bool solveStages(const SolveSettings& s, SolveResult& result) {
  if (refinedResolution(s) == 0) return solveCoarse(s, result);
  SolveResult coarse;
  return solveCoarse(s, coarse) && refineFrom(s, coarse, result);
}

// Fills the device fields of a CPU result and empties it when the solve failed.
void finishCpu(bool ok, SolveResult& result) {
  result.onGpu = 0;
  std::memset(result.device, 0, sizeof(result.device));
  std::strcpy(result.device, "CPU");
  if (!ok) clearResult(result);
}

}  // namespace

int refinedResolution(const SolveSettings& s) {
  const int fineN = std::min(s.renderResolution, trn::kMaxRenderResolution);
  return fineN > trn::clampResolution(s.resolution) ? fineN : 0;
}

bool coarseResultFits(const SolveSettings& s, const SolveResult& coarse) {
  const int n = trn::clampResolution(s.resolution);
  const size_t cells = static_cast<size_t>(n) * n;
  return coarse.resolution == n && coarse.height.size() == cells &&
         coarse.waterSum.size() == cells && coarse.heightChange.size() == cells &&
         coarse.riverMask.size() == cells && coarse.dropFlow.size() == cells;
}

void solveCpu(const SolveSettings& s, SolveResult& result) {
  bool ok = false;
  try {
    ok = solveStages(s, result);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  finishCpu(ok, result);
}

void solveCpuFrom(const SolveSettings& s, const SolveResult& coarse, SolveResult& result) {
  if (!refinedResolution(s) || !coarseResultFits(s, coarse)) {
    solveCpu(s, result);
    return;
  }
  bool ok = false;
  try {
    ok = refineFrom(s, coarse, result);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  finishCpu(ok, result);
}
