// End-to-end CPU solves on all threads: a new terrain's default settings at N = 512 and 2048,
// and the refinement of a finished 512 solve to 4096 cells a side.
#include <benchmark/benchmark.h>
#include <omp.h>

#include "solver/kernel_records.h"
#include "solver/refine.h"
#include "solver/solve.h"

namespace {

// A progress reporter that only counts, as cheap as a caller's can be: what is left is the cost
// of reporting itself.
void countStep(void* user, const char*, int, int) {
  ++*static_cast<long*>(user);
}

void solveDefault(benchmark::State& state, bool withProgress) {
  omp_set_num_threads(omp_get_num_procs());
  SolveSettings s;
  s.resolution = static_cast<int>(state.range(0));
  long steps = 0;
  const SolveProgress progress{&countStep, &steps};
  if (withProgress) s.progress = &progress;
  SolveResult r;
  for (auto _ : state) {
    solveCpu(s, r);
    benchmark::DoNotOptimize(r.height.data());
  }
  state.counters["threads"] = omp_get_num_procs();
  state.counters["resolution"] = r.resolution;
  if (withProgress) state.counters["reports"] = double(steps) / double(state.iterations());
}

void BM_SolveDefault(benchmark::State& state) {
  solveDefault(state, false);
}

void BM_SolveDefaultWithProgress(benchmark::State& state) {
  solveDefault(state, true);
}

void BM_Refine(benchmark::State& state) {
  omp_set_num_threads(omp_get_num_procs());
  SolveSettings s;
  s.resolution = static_cast<int>(state.range(0));
  const int fine = static_cast<int>(state.range(1));
  SolveResult coarse;
  solveCpu(s, coarse);
  const trn::GenC g = makeGenC(s, coarse.resolution);
  const CoarseFields c{coarse.resolution,          coarse.height.data(),    coarse.waterSum.data(),
                       coarse.heightChange.data(), coarse.riverMask.data(), coarse.dropFlow.data()};
  SolveResult r;
  for (auto _ : state) {
    refineCpu(s, g, c, fine, r);
    benchmark::DoNotOptimize(r.height.data());
  }
  state.counters["threads"] = omp_get_num_procs();
  state.counters["fine cells/s"] = benchmark::Counter(
      static_cast<double>(fine) * fine, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SolveDefault)->Arg(512)->Arg(2048)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveDefaultWithProgress)
    ->Arg(512)
    ->Arg(2048)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refine)->Args({512, 4096})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
