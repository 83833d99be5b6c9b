// The render-detail solve: the terrain's settings solved again with refinement to a finer grid
// (at most 4096 cells a side), cached by its own key (solveKey XOR useGPU) beside the viewport
// solve; its masks and height range are derived on every call. The river samples stay in the
// coarse grid's coordinates, as the coarse stages carve them. When the held viewport result
// was solved from the same coarse settings, only the refinement runs, starting from it.
#include "host/allocation_note.h"
#include "solver/solve.h"
#include "solver/solve_key.h"
#include "terrain/render_resolution.h"
#include "terrain/terrain_object.h"

bool TerrainObject::renderSolve(TimeValue t, int asked) {
  SolveSettings settings;
  Interval valid = Interval::Forever();
  bool cap = true;
  float capDepth = 20.0f, snow = 0.72f;
  buildSolveSettings(t, settings, valid, cap, capDepth, snow);
  sampleRiverSpline(t, settings, valid);
  settings.renderResolution = renderResolutionFor(asked);
  if (settings.resolution >= settings.renderResolution) return false;

  const uint64_t key = solveKey(settings) ^ uint64_t(settings.useGPU ? 1 : 0);
  if (key != renderKey || renderResult.resolution != settings.renderResolution) {
    solveRefined(settings, renderResult);
    renderKey = key;
    if (renderResult.resolution == 0)
      host::noteAllocationFailure("the render-detail solve's grids");
  }
  deriveMaskGrids(renderResult, settings.size, renderMasks);
  renderLowestZ = renderMasks.lowestZ;
  renderHighestZ = renderMasks.highestZ;
  renderViewKey = viewKey;
  return true;
}

void TerrainObject::solveRefined(const SolveSettings& settings, SolveResult& out) {
  SolveSettings coarse = settings;
  coarse.renderResolution = 0;
  const uint64_t coarseKey = solveKey(coarse) ^ uint64_t(settings.useGPU ? 1 : 0);
  if (viewKey != 0 && coarseKey == viewKey && coarseResultFits(settings, viewResult)) {
    solveWithFallbackFrom(settings, viewResult, out);
    ++coarseReuseCount;
  } else {
    solveWithFallback(settings, out);
  }
}
