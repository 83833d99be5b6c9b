// CPU refinement: kUp over the fine grid (with the coarse generated surface precomputed once per
// coarse cell instead of four times per fine cell), the fine snapshot, the fine thermal passes,
// kFineOut and kUpFlow, each one pass-pool job over the rows (rowPass). The five result
// fields are the fine grid's own buffers, so nothing is copied out and only the thermal scratch and
// the snapshot are allocated besides them.
#include "solver/refine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "solver/field_layout.h"
#include "solver/grid_buffer.h"
#include "solver/parallel_threshold.h"
#include "solver/row_pass.h"
#include "solver/thermal.h"

bool refineCpu(const SolveSettings& s, const trn::GenC& coarseGen, const CoarseFields& coarse,
               int fineN, SolveResult& result) {
  return refineWindowCpu(s, coarseGen, coarse, {fineN, 0, 0, fineN}, result);
}

bool refineWindowCpu(const SolveSettings& s, const trn::GenC& coarseGen, const CoarseFields& coarse,
                     const FineWindow& window, SolveResult& result) {
  // Records of the whole fine grid; the window's own grid is side x side.
  const int nc = coarse.n, nw = window.fineN, nf = window.side;
  const int x0 = window.x0, y0 = window.y0;
  const trn::GenC gf = makeGenC(s, nw);
  const trn::EroC ef = makeEroC(s, gf);
  const trn::UpC up =
      makeUpC(s, nc, nw, coarse.height, coarse.waterSum, coarse.change, coarse.river);

  constexpr int kScratch = trn::kFineSlices - trn::kFineResultSlices;
  const size_t cells = static_cast<size_t>(nf) * nf;
  if (!trn::gridAllocAllowed(trn::kFineSlices * cells * sizeof(float))) return false;
  trn::GridBuffer scratch;
  if (!scratch.allocate(nf, kScratch)) return false;
  std::vector<float>* const fields[trn::kFineResultSlices] = {
      &result.height, &result.waterSum, &result.heightChange, &result.riverMask, &result.dropFlow};
  float* slices[trn::kFineSlices];
  for (int k = 0; k < trn::kFineResultSlices; ++k) {
    trn::zeroField(*fields[k], cells);
    slices[k] = fields[k]->data();
  }
  for (int k = 0; k < kScratch; ++k) slices[trn::kFineResultSlices + k] = scratch.slice(k);
  trn::Grid fine = trn::fineGrid(slices, nf);
  float* const snapshot = slices[trn::kFineSnapshotSlice];
  // Each fine thermal pass swaps the height buffers: after an odd count the final height must
  // land in the result's array, so start in the scratch one.
  const int passes = std::max(s.detailErosion, 0);
  if (passes % 2 == 1) std::swap(fine.height, fine.heightAlt);

  if (up.detailAmount > 0.0f) {
    std::vector<float> table(static_cast<size_t>(nc) * nc);
    trn::rowPass(nc, [&](int y) {
      for (int x = 0; x < nc; ++x)
        table[x + static_cast<size_t>(y) * nc] = trn::cellHeight(x, y, coarseGen);
    });
    const trn::CoarseGeneratedTable corners{table.data(), nc};
    trn::rowPass(nf, [&](int y) {
      for (int x = 0; x < nf; ++x)
        trn::upCellAt(x0 + x, y0 + y, x + int64_t(y) * nf, fine, gf, up, corners);
    });
  } else {
    const trn::CoarseGenerated corners{coarseGen};
    trn::rowPass(nf, [&](int y) {
      for (int x = 0; x < nf; ++x)
        trn::upCellAt(x0 + x, y0 + y, x + int64_t(y) * nf, fine, gf, up, corners);
    });
  }

  trn::copyField(snapshot, fine.height, nf);
  runThermalIterations(fine, gf, ef, passes, nullptr);
  trn::rowPass(nf, [&](int y) {
    for (int x = 0; x < nf; ++x) trn::fineOutCell(x, y, fine, snapshot);
  });
  trn::rowPass(nf, [&](int y) {
    for (int x = 0; x < nf; ++x)
      fine.dropFlow[x + int64_t(y) * nf] =
          trn::upFlowAt(x0 + x, y0 + y, coarse.dropFlow, nc, up.ratio);
  });

  result.resolution = nf;
  return true;
}
