// Falling back to the CPU: this machine has no NVIDIA driver, so solveGpu must decline (in the
// CUDA build through a failing device count, without CUDA at once) and the caller's solve
// still yields a CPU result; the simulated device covers the other outcomes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "solver/gpu/fallback.h"
#include "solver/gpu/gpu_solve.h"
#include "solver/gpu/sim_device.h"
#include "solver/solve.h"
#include "tests/solver/settings_fixture.h"

namespace {

using trn::gpu::GpuState;
using trn::gpu::SimDevice;

SolveSettings fallbackSettings() {
  SolveSettings s = trn::testing::quietSettings(24);
  s.erosionIters = 2;
  s.thermalIters = 1;
  s.useGPU = true;
  return s;
}

void expectSameFields(const SolveResult& a, const SolveResult& b) {
  EXPECT_EQ(a.resolution, b.resolution);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.waterSum, b.waterSum);
  EXPECT_EQ(a.heightChange, b.heightChange);
  EXPECT_EQ(a.riverMask, b.riverMask);
  EXPECT_EQ(a.dropFlow, b.dropFlow);
}

TEST(GpuFallback, WithoutADriverSolveGpuDeclinesEveryTime) {
  const SolveSettings s = fallbackSettings();
  SolveResult r;
  EXPECT_FALSE(solveGpu(s, r));
#if GEOLUME_HAVE_CUDA
  // The probe ran once and found nothing usable.
  EXPECT_EQ(trn::gpu::processGpuState().available, 0);
#endif
  EXPECT_FALSE(solveGpu(s, r));
  EXPECT_EQ(trn::gpu::processGpuState().coarse.ptr, nullptr);
  releaseGpuBuffers();  // nothing to free; must not touch the (missing) device
  EXPECT_FALSE(solveGpu(s, r));
}

TEST(GpuFallback, TheCallerGetsACpuResult) {
  const SolveSettings s = fallbackSettings();
  SolveResult viaCaller, direct;
  solveWithFallback(s, viaCaller);
  solveCpu(s, direct);
  EXPECT_STREQ(viaCaller.device, "CPU");
  EXPECT_EQ(viaCaller.onGpu, 0);
  EXPECT_GE(viaCaller.solveMs, 0.0);
  expectSameFields(viaCaller, direct);
}

TEST(GpuFallback, NoDeviceProbesOnceAndFallsBackEveryTime) {
  SimDevice dev;
  dev.devices = 0;
  GpuState state;
  const SolveSettings s = fallbackSettings();
  SolveResult cpu;
  solveCpu(s, cpu);
  for (int i = 0; i < 3; ++i) {
    SolveResult r;
    trn::gpu::solveWithFallback(dev, state, s, r);
    EXPECT_STREQ(r.device, "CPU");
    EXPECT_EQ(r.onGpu, 0);
    expectSameFields(r, cpu);
  }
  EXPECT_EQ(dev.countCalls, 1);
  EXPECT_TRUE(dev.allocations.empty());
}

TEST(GpuFallback, UseGpuOffNeverTouchesTheDevice) {
  SimDevice dev;
  GpuState state;
  SolveSettings s = fallbackSettings();
  s.useGPU = false;
  SolveResult r;
  trn::gpu::solveWithFallback(dev, state, s, r);
  EXPECT_STREQ(r.device, "CPU");
  EXPECT_EQ(dev.countCalls, 0);
  EXPECT_EQ(state.available, -1);
}

TEST(GpuFallback, AWorkingDeviceAnswersAndAFailingOneHandsOver) {
  SimDevice dev;
  GpuState state;
  const SolveSettings s = fallbackSettings();
  SolveResult cpu;
  solveCpu(s, cpu);

  SolveResult r;
  trn::gpu::solveWithFallback(dev, state, s, r);
  EXPECT_STREQ(r.device, "Simulated device");
  EXPECT_EQ(r.onGpu, 1);
  expectSameFields(r, cpu);

  // A kernel failure mid-solve leaves partial data in the result; the CPU overwrites it all.
  dev.clearRecords();
  dev.failLaunchAt = 3;
  SolveResult failed;
  trn::gpu::solveWithFallback(dev, state, s, failed);
  EXPECT_STREQ(failed.device, "CPU");
  EXPECT_EQ(failed.onGpu, 0);
  expectSameFields(failed, cpu);
  EXPECT_EQ(dev.downloads, 5);  // the GPU attempt ran to its end before the check
}

}  // namespace
