// geolume solve --render-resolution: above the grid the dump is the refined result of the fine
// size, at or below it the viewport result itself, and out-of-range values are bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::readText;

const std::string kSmall =
    " --set terrain.resolution=32 --set terrain.erosionIters=4 --set terrain.thermalIters=2"
    " --set terrain.droplets=0 --set terrain.useGPU=false --set terrain.detailErosion=2"
    " --river \"-400,-100;0,150;420,0\"";

class SolveRefineCli : public cli::TempFolderTest {
 protected:
  // Runs geolume quietly; returns its exit code.
  int solve(const std::string& dir, const std::string& extra) {
    return cli::runGeolume("--quiet" + kSmall + " solve --dump " + (root_ / dir).string() + extra,
                           root_, {.env = "OMP_NUM_THREADS=2"})
        .code;
  }
};

TEST_F(SolveRefineCli, AboveTheGridTheDumpIsTheRefinedResult) {
  ASSERT_EQ(solve("fine", " --render-resolution 63"), 0);
  const nlohmann::json j = cli::readSummary(root_ / "fine");
  EXPECT_EQ(j["resolution"], 63);
  for (const char* f : cli::kDumpFields)
    EXPECT_EQ(fs::file_size(root_ / "fine" / f), 63u * 63u * 4u) << f;
  // The river reaches the fine grid: some fine cells are fully covered.
  int covered = 0;
  for (float v : cli::readFloats(root_ / "fine" / "riverMask.f32")) covered += v == 1.0f;
  EXPECT_GT(covered, 20);
}

TEST_F(SolveRefineCli, AtOrBelowTheGridTheDumpIsTheViewportResult) {
  ASSERT_EQ(solve("view", ""), 0);
  ASSERT_EQ(solve("same", " --render-resolution 32"), 0);
  for (const char* f : {"height.f32", "waterSum.f32", "heightChange.f32", "riverMask.f32"})
    EXPECT_EQ(readText(root_ / "view" / f), readText(root_ / "same" / f)) << f;
}

TEST_F(SolveRefineCli, OutOfRangeIsBadInput) {
  EXPECT_EQ(solve("bad1", " --render-resolution 5000"), 2);
  EXPECT_EQ(solve("bad2", " --render-resolution -1"), 2);
  EXPECT_FALSE(fs::exists(root_ / "bad1"));
}

}  // namespace
