// When a grid pass is worth a thread team: the one threshold of every OpenMP loop of the solver
// (stage passes, droplets, copies, zeroing), also used by the plug-in's own grid passes (masks,
// mesh channels).
#pragma once

#include <cstddef>

namespace trn {

// Grids below this many rows run their passes on the calling thread: a pass over them takes
// microseconds, less than waking a team (and far less than a team on a busy machine).
constexpr int kMinParallelRows = 128;
// The same threshold for passes that count cells: a square grid of kMinParallelRows rows.
constexpr size_t kMinParallelCells = static_cast<size_t>(kMinParallelRows) * kMinParallelRows;

}  // namespace trn
