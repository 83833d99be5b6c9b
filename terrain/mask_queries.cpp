// Which grids a query reads: the render-time grids when they are finer and current.
#include "terrain/mask_queries.h"

SampleSource selectSource(const TerrainQuery& q) {
  SampleSource s;
  const SolveResult* vr = q.viewResult;
  const SolveResult* rr = q.renderResult;
  const bool useRender =
      rr != nullptr && q.renderMasks != nullptr && rr->resolution > (vr ? vr->resolution : 0) &&
      q.renderViewKey == q.viewKey && q.renderMasks->wetness.size() == rr->height.size();
  const auto from = [&s](const SolveResult& r, const MaskGrids* masks, float lo, float hi) {
    s.heights = r.height.data();
    s.heightCount = r.height.size();
    s.masks = masks;
    s.river = r.riverMask.data();
    s.riverCount = r.riverMask.size();
    s.n = r.resolution;
    s.lowestZ = lo;
    s.highestZ = hi;
  };
  if (useRender)
    from(*rr, q.renderMasks, q.renderLowestZ, q.renderHighestZ);
  else if (vr != nullptr)
    from(*vr, q.viewMasks, q.lowestZ, q.highestZ);
  return s;
}
