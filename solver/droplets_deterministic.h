// Reproducible droplet erosion: the same droplets with the same per-droplet rules as
// runDroplets, run in fixed batches. Every droplet of a batch reads the heights as they were at
// the batch's start with its own changes on them; its changes go into 64-bit fixed-point sums
// (integer adds, so their order does not matter), added to the heights when the batch ends. The
// bytes of height and dropFlow then depend only on the inputs, not on the thread count or the
// threads' timing.
#pragma once

#include <cstdint>

#include "solver/kernel_records.h"
#include "solver/solve_progress.h"

namespace trn {

// Droplets per batch on a grid of side n: one for every 64 cells, at least 256 (the default 200
// thousand per 512 x 512 cells make about 49 batches at any n). A droplet sees the changes of
// earlier batches and its own only, so a batch stays sparse beside the grid.
int64_t reproducibleDropBatch(int n);

}  // namespace trn

// Runs droplets 0 .. count-1 on grid (height and dropFlow are changed) in batches of
// trn::reproducibleDropBatch(grid.n), each batch an OpenMP loop whose changes are summed and added
// to the heights after it; the water sums go into dropFlow after the last batch. Returns the total
// number of droplet steps taken. Throws std::bad_alloc when the sums (28 bytes a cell) or the
// batch's change logs cannot be allocated. progress, when given, hears "droplets" done of count
// on the calling thread at the start and after each batch.
uint64_t runDropletsDeterministic(const trn::Grid& grid, const trn::DropC& c, int64_t count,
                                  const SolveProgress* progress = nullptr);
