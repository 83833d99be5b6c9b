// The solver on a busy machine: the default CPU solve at N = 512 and 2048, one hydraulic and one
// thermal iteration, the droplet stage and the rebuild (masks and mesh), each quiet and beside a
// background load of K spinning processes (K = half and all of the processors), on half and on
// all of the CPUs this process may use, with the triad in the same run. Each figure is shown
// with the load average read when it was taken and the share of CPU time the hypervisor gave to
// other guests meanwhile (steal); a table at the end sets the loaded times beside
// the quiet ones. The runtime's spin count is the program's (host/omp_preset); a user's
// OMP_WAIT_POLICY or GOMP_SPINCOUNT still wins, which is how other policies are compared.
// --slice_us=N sets the time slice the solver's threads ask for (0: the system's own), to set
// beside the solver's default. With --benchmark_repetitions=K (and
// --benchmark_enable_random_interleaving=true, so that each case's runs meet the host in
// different moods) the table shows the median of the K runs. --pairs instead sets all of the
// CPUs against half of them under a half load, alternating (see runPairs).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/background_load.h"
#include "bench/bench_grid.h"
#include "bench/triad.h"
#include "host/omp_preset/omp_preset.h"
#include "host/omp_team.h"
#include "solver/droplets.h"
#include "solver/solve.h"
#include "solver/team_slice.h"
#include "solver/thermal.h"
#include "terrain/mask_grids.h"
#include "terrain/terrain_mesh.h"

namespace {

constexpr int kLoads = 3;  // quiet, half of the processors spinning, all of them
const char* const kLoadNames[kLoads] = {"quiet", "half load", "full load"};

// One stage at one N on one thread count: milliseconds and load average under each load (with
// --benchmark_repetitions, the median of the runs, and the mean load and steal).
struct Row {
  std::vector<double> runs[kLoads], loads[kLoads], steals[kLoads];
  double ms[kLoads] = {-1, -1, -1};
  double loadavg[kLoads] = {-1, -1, -1};
  double steal[kLoads] = {-1, -1, -1};  // share of CPU time the hypervisor took meanwhile
  double rate[kLoads] = {-1, -1, -1};   // GB/s or M steps/s per thread, where the stage has one
  const char* unit = "";
};
using RowKey = std::tuple<int, std::string, int, int>;  // order, stage, N, threads
std::map<RowKey, Row> rows;
int stageOrder = 0;
std::map<std::string, int> stageOrders;

int cpus() {
  static const int n = host::usableCpuCount();
  return n;
}

// A case's arguments: N, thread count (0: all usable CPUs, -1: half) and load (0, 1, 2).
struct Case {
  int n, threads, load;
  explicit Case(const benchmark::State& state)
      : n(static_cast<int>(state.range(0))),
        threads(state.range(1) == 0  ? cpus()
                : state.range(1) < 0 ? (cpus() > 1 ? cpus() / 2 : 1)
                                     : static_cast<int>(state.range(1))),
        load(static_cast<int>(state.range(2))) {
    omp_set_num_threads(threads);
  }
  int spinners() const {
    return load == 0 ? 0 : load == 1 ? (cpus() > 1 ? cpus() / 2 : 1) : cpus();
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t k = v.size() / 2;
  return v.size() % 2 ? v[k] : 0.5 * (v[k - 1] + v[k]);
}

double mean(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// Times body() in the benchmark loop under the case's load (prepare() runs untimed before each
// run) and records the mean milliseconds of a run; returns its row, for a rate.
template <typename Prepare, typename Body>
Row& timed(benchmark::State& state, const char* stage, const Case& c, const Prepare& prepare,
           const Body& body) {
  double seconds = 0.0;
  const bench::CpuTimes before = bench::CpuTimes::now();
  {
    const bench::BackgroundLoad load(c.spinners());
    for (auto _ : state) {
      state.PauseTiming();
      prepare();
      state.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      body();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
  }
  const double ms = 1e3 * seconds / static_cast<double>(state.iterations());
  const double avg = bench::loadAverage();
  const double steal = bench::stealShare(before, bench::CpuTimes::now());
  state.counters["threads"] = c.threads;
  state.counters["spinners"] = c.spinners();
  state.counters["loadavg"] = avg;
  state.counters["steal%"] = 100.0 * steal;
  state.counters["ms"] = ms;
  if (!stageOrders.count(stage)) stageOrders[stage] = stageOrder++;
  Row& row = rows[{stageOrders[stage], stage, c.n, c.threads}];
  row.runs[c.load].push_back(ms);
  row.loads[c.load].push_back(avg);
  row.steals[c.load].push_back(steal);
  row.ms[c.load] = median(row.runs[c.load]);
  row.loadavg[c.load] = mean(row.loads[c.load]);
  row.steal[c.load] = mean(row.steals[c.load]);
  return row;
}

template <typename Body>
Row& timed(benchmark::State& state, const char* stage, const Case& c, const Body& body) {
  return timed(
      state, stage, c, [] {}, body);
}

// Records bytes per run as GB/s of the case's load in row.
void recordBandwidth(Row& row, const Case& c, double bytes) {
  row.unit = "GB/s";
  row.rate[c.load] = bytes / (row.ms[c.load] * 1e-3) * 1e-9;
}

void BM_Solve(benchmark::State& state) {
  const Case c(state);
  SolveSettings s;
  s.resolution = c.n;
  SolveResult r;
  timed(state, "solve", c, [&] { solveCpu(s, r); });
  benchmark::DoNotOptimize(r.height.data());
}

void BM_Hydraulic(benchmark::State& state) {
  const Case c(state);
  bench::BenchGrid b(c.n, 20);
  Row& row =
      timed(state, "hydraulic iteration", c, [&] { runHydraulicIteration(b.grid, b.g, b.e); });
  recordBandwidth(row, c, static_cast<double>(c.n) * c.n * bench::kHydraulicFloats * 4.0);
}

void BM_Thermal(benchmark::State& state) {
  const Case c(state);
  bench::BenchGrid b(c.n, 0);
  Row& row = timed(state, "thermal iteration", c, [&] { runThermalIteration(b.grid, b.g, b.e); });
  recordBandwidth(row, c, static_cast<double>(c.n) * c.n * bench::kThermalFloats * 4.0);
}

// The droplet stage of a default solve, each run on the same restored heights.
void BM_Droplets(benchmark::State& state) {
  const Case c(state);
  bench::BenchGrid b(c.n, 0);
  const trn::DropC d = makeDropC(b.s, b.g);
  const int64_t count = trn::dropletCount(b.s.droplets, c.n);
  const size_t cells = static_cast<size_t>(c.n) * c.n;
  const std::vector<float> start(b.grid.height, b.grid.height + cells);
  double steps = 0.0;
  Row& row = timed(
      state, "droplets", c,
      [&] {
        std::memcpy(b.grid.height, start.data(), cells * sizeof(float));
        std::memset(b.grid.dropFlow, 0, cells * sizeof(float));
      },
      [&] { steps += static_cast<double>(runDroplets(b.grid, d, count)); });
  const double rate =
      steps / (row.ms[c.load] * 1e-3 * static_cast<double>(state.iterations())) / c.threads / 1e6;
  state.counters["Msteps/s/thread"] = rate;
  row.unit = "Msteps/s/thread";
  row.rate[c.load] = rate;
}

// What a rebuild that keeps its solve does: the masks, then the mesh, into the storage of the
// previous rebuild. The solve is made once per N, quiet, on all usable CPUs.
void BM_Rebuild(benchmark::State& state) {
  static std::map<int, std::pair<SolveSettings, SolveResult>> solved;
  const Case c(state);
  auto& [s, r] = solved[c.n];
  if (r.resolution != c.n) {
    omp_set_num_threads(cpus());
    s.resolution = c.n;
    solveCpu(s, r);
    omp_set_num_threads(c.threads);
  }
  Mesh mesh;
  MaskGrids masks;
  const auto rebuild = [&] {
    deriveMaskGrids(r, s.size, masks);
    buildTerrainMesh(mesh, r, s, true, 20.0f, 0.72f, {}, nullptr, nullptr, &masks);
  };
  rebuild();
  timed(state, "rebuild", c, rebuild);
  benchmark::DoNotOptimize(mesh.verts.data());
}

void BM_Triad(benchmark::State& state) {
  const Case c(state);
  bench::Triad t;
  recordBandwidth(timed(state, "triad", c, [&] { t.run(); }), c, bench::Triad::kBytes);
}

// N, threads (half, all), load (quiet, half, full): the loads of one configuration run one after
// the other, so they see the same machine.
void cases(benchmark::internal::Benchmark* b, std::vector<int64_t> sizes) {
  b->ArgNames({"N", "threads", "load"})
      ->ArgsProduct({sizes, {-1, 0}, {0, 1, 2}})
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

void smallAndLarge(benchmark::internal::Benchmark* b) {
  cases(b, {512, 2048});
}
void triadCases(benchmark::internal::Benchmark* b) {
  cases(b, {0});
}

BENCHMARK(BM_Triad)->Apply(triadCases)->MinTime(0.3);
BENCHMARK(BM_Solve)->Apply(smallAndLarge);
BENCHMARK(BM_Hydraulic)->Apply(smallAndLarge)->MinTime(0.3);
BENCHMARK(BM_Thermal)->Apply(smallAndLarge)->MinTime(0.3);
BENCHMARK(BM_Droplets)->Apply(smallAndLarge)->Iterations(1);
BENCHMARK(BM_Rebuild)->Apply(smallAndLarge)->MinTime(0.3);

// The closing table: each stage's time quiet and under each load (with the slowdown), the load
// average beside each, and whether all threads beat half of them under each load.
void printTable() {
  std::printf(
      "\nLoad behaviour on %d usable CPUs (%d processors); OpenMP spin count %s; solver threads' "
      "time slice %s\n",
      cpus(), omp_get_num_procs(), geolumeOmpSpinPreset(),
      trn::teamSlice() ? (std::to_string(trn::teamSlice() / 1000) + " us").c_str()
                       : "the system's");
  std::printf("%-20s %5s %7s", "stage", "N", "threads");
  for (const char* name : kLoadNames) std::printf(" | %10s ms  (x, loadavg, steal)", name);
  std::printf("\n");
  for (const auto& [key, row] : rows) {
    const auto& [order, stage, n, threads] = key;
    std::printf("%-20s %5d %7d", stage.c_str(), n, threads);
    for (int l = 0; l < kLoads; ++l) {
      const double x = row.ms[0] > 0 && row.ms[l] > 0 ? row.ms[l] / row.ms[0] : 0.0;
      std::printf(" | %13.3f  (%4.2f, %5.1f, %3.0f%%)", row.ms[l], x, row.loadavg[l],
                  100.0 * row.steal[l]);
    }
    if (*row.unit) {
      std::printf("   %s", row.unit);
      for (int l = 0; l < kLoads; ++l) std::printf(" %.2f", row.rate[l]);
    }
    std::printf("\n");
  }
  std::printf("\nall threads against half of them (time ratio; below 1: all are faster)\n");
  for (const auto& [key, row] : rows) {
    const auto& [order, stage, n, threads] = key;
    if (threads != cpus() || cpus() < 2) continue;
    const auto half = rows.find({order, stage, n, cpus() / 2});
    if (half == rows.end()) continue;
    std::printf("%-20s %5d", stage.c_str(), n);
    for (int l = 0; l < kLoads; ++l)
      std::printf(" | %s %5.2f", kLoadNames[l], row.ms[l] / half->second.ms[l]);
    std::printf("\n");
  }
}

// --pairs: half of the CPUs against all of them under one half load, alternating run by run
// (each measurement at least 50 ms of runs), so that both see the same machine, the host's
// steal included; the median of the rounds for each and their ratio.
struct PairStage {
  const char* name;
  int n, rounds;
  std::function<void()> prepare, body;
};

double timedRuns(const PairStage& st) {
  double seconds = 0.0;
  int runs = 0;
  while (runs == 0 || seconds < 0.05) {
    st.prepare();
    const auto t0 = std::chrono::steady_clock::now();
    st.body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  return 1e3 * seconds / runs;
}

void runPairs() {
  const int all = cpus(), half = all > 1 ? all / 2 : 1;
  omp_set_num_threads(all);
  std::vector<std::unique_ptr<bench::BenchGrid>> grids;
  std::vector<PairStage> stages;
  std::map<int, std::pair<SolveSettings, SolveResult>> solved;
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<std::unique_ptr<MaskGrids>> masks;
  std::vector<std::unique_ptr<std::vector<float>>> starts;
  for (int n : {512, 2048}) {
    grids.push_back(std::make_unique<bench::BenchGrid>(n, 20));
    bench::BenchGrid* b = grids.back().get();
    stages.push_back(
        {"hydraulic iteration", n, 9, [] {}, [b] { runHydraulicIteration(b->grid, b->g, b->e); }});
    stages.push_back(
        {"thermal iteration", n, 9, [] {}, [b] { runThermalIteration(b->grid, b->g, b->e); }});
    grids.push_back(std::make_unique<bench::BenchGrid>(n, 0));
    bench::BenchGrid* d = grids.back().get();
    const size_t cells = static_cast<size_t>(n) * n;
    starts.push_back(std::make_unique<std::vector<float>>(d->grid.height, d->grid.height + cells));
    const std::vector<float>* start = starts.back().get();
    const int64_t count = trn::dropletCount(d->s.droplets, n);
    stages.push_back({"droplets", n, n > 512 ? 3 : 9,
                      [d, start, cells] {
                        std::memcpy(d->grid.height, start->data(), cells * sizeof(float));
                        std::memset(d->grid.dropFlow, 0, cells * sizeof(float));
                      },
                      [d, count] { runDroplets(d->grid, makeDropC(d->s, d->g), count); }});
    auto& [s, r] = solved[n];
    s.resolution = n;
    solveCpu(s, r);
    meshes.push_back(std::make_unique<Mesh>());
    masks.push_back(std::make_unique<MaskGrids>());
    Mesh* mesh = meshes.back().get();
    MaskGrids* mg = masks.back().get();
    const SolveSettings* ss = &s;
    const SolveResult* rr = &r;
    stages.push_back({"rebuild", n, 9, [] {},
                      [mesh, mg, ss, rr] {
                        deriveMaskGrids(*rr, ss->size, *mg);
                        buildTerrainMesh(*mesh, *rr, *ss, true, 20.0f, 0.72f, {}, nullptr, nullptr,
                                         mg);
                      }});
    stages.push_back({"solve", n, n > 512 ? 3 : 9, [] {},
                      [n] {
                        SolveSettings t;
                        t.resolution = n;
                        SolveResult out;
                        solveCpu(t, out);
                      }});
  }
  std::printf(
      "\n%d threads against %d under a half load (%d spinning processes), alternating; "
      "median of the rounds\n",
      all, half, all > 1 ? all / 2 : 1);
  std::printf("%-20s %5s %6s | %10s %10s | %5s | %6s\n", "stage", "N", "rounds", "half ms",
              "all ms", "ratio", "steal");
  const bench::BackgroundLoad load(all > 1 ? all / 2 : 1);
  for (const PairStage& st : stages) {
    std::vector<double> halfMs, allMs;
    const bench::CpuTimes before = bench::CpuTimes::now();
    for (int r = 0; r < st.rounds; ++r) {
      omp_set_num_threads(half);
      halfMs.push_back(timedRuns(st));
      omp_set_num_threads(all);
      allMs.push_back(timedRuns(st));
    }
    const double steal = bench::stealShare(before, bench::CpuTimes::now());
    const double h = median(halfMs), a = median(allMs);
    std::printf("%-20s %5d %6d | %10.3f %10.3f | %5.2f | %5.0f%%\n", st.name, st.n, st.rounds, h, a,
                a / h, 100.0 * steal);
    std::fflush(stdout);
  }
  omp_set_num_threads(all);
}

}  // namespace

int main(int argc, char** argv) {
  bench::spinIfAsked(argc, argv);
  // Our own option first, taken out before the benchmark library reads the rest.
  int kept = 1;
  bool pairs = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pairs") == 0)
      pairs = true;
    else if (std::strncmp(argv[i], "--slice_us=", 11) == 0)
      trn::setTeamSlice(std::strtoull(argv[i] + 11, nullptr, 10) * 1000);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (pairs) {
    runPairs();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return 0;
}
