// Generation pass throughput: cellHeight over an N x N grid with the default terrain settings,
// on one thread and on all threads. Reports cells per second.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <vector>

#include "solver/generation.h"
#include "solver/kernel_records.h"

namespace {

// Arguments: grid N, landform type, thread count (0: all processors).
void BM_Generation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int threads = state.range(2) > 0 ? static_cast<int>(state.range(2)) : omp_get_num_procs();
  omp_set_num_threads(threads);
  SolveSettings s;
  s.resolution = n;
  s.type = static_cast<int>(state.range(1));
  const trn::GenC g = makeGenC(s, n);
  const trn::EroC e = makeEroC(s, g);
  std::vector<float> height(static_cast<size_t>(n) * n);
  trn::Grid grid{};
  grid.n = n;
  grid.height = height.data();
  for (auto _ : state) {
    runGeneration(grid, g, e);
    benchmark::DoNotOptimize(height.data());
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = threads;
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(n) * n, benchmark::Counter::kIsIterationInvariantRate);
  // How many octaves the fade lets through at this N (the cost driver of a cell).
  int run = 0;
  for (float f = 1.0f; run < g.octaves && (1.0f / (f * g.freq) - 2.0f) > 0.0f; f *= 2.01f) ++run;
  state.counters["octaves run"] = run;
}

BENCHMARK(BM_Generation)
    ->ArgNames({"N", "type", "threads"})
    ->ArgsProduct({{512, 2048}, {0}, {1, 0}})
    ->Args({2048, 4, 0})
    ->Args({2048, 2, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
