// geolume solve --render-resolution: above the grid the dump is the refined result of the fine
// size, at or below it the viewport result itself, and out-of-range values are bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kGeolume = GEOLUME_BINARY_DIR "/geolume";
const std::string kSmall =
    " --set terrain.resolution=32 --set terrain.erosionIters=4 --set terrain.thermalIters=2"
    " --set terrain.droplets=0 --set terrain.useGPU=false --set terrain.detailErosion=2"
    " --river \"-400,-100;0,150;420,0\"";

std::string readBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class SolveRefineCli : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geolume-refine-cli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs geolume quietly; returns its exit code.
  int solve(const std::string& dir, const std::string& extra) {
    const std::string cmd = "OMP_NUM_THREADS=2 " + kGeolume + " --quiet" + kSmall +
                            " solve --dump " + (root_ / dir).string() + extra + " 2>" +
                            (root_ / "err").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path root_;
};

TEST_F(SolveRefineCli, AboveTheGridTheDumpIsTheRefinedResult) {
  ASSERT_EQ(solve("fine", " --render-resolution 63"), 0);
  const nlohmann::json j = nlohmann::json::parse(readBytes(root_ / "fine" / "result.json"));
  EXPECT_EQ(j["resolution"], 63);
  for (const char* f :
       {"height.f32", "waterSum.f32", "heightChange.f32", "riverMask.f32", "dropFlow.f32"})
    EXPECT_EQ(fs::file_size(root_ / "fine" / f), 63u * 63u * 4u) << f;
  // The river reaches the fine grid: some fine cells are fully covered.
  const std::string mask = readBytes(root_ / "fine" / "riverMask.f32");
  int covered = 0;
  for (size_t i = 0; i + 4 <= mask.size(); i += 4) {
    float v;
    std::memcpy(&v, mask.data() + i, 4);
    covered += v == 1.0f;
  }
  EXPECT_GT(covered, 20);
}

TEST_F(SolveRefineCli, AtOrBelowTheGridTheDumpIsTheViewportResult) {
  ASSERT_EQ(solve("view", ""), 0);
  ASSERT_EQ(solve("same", " --render-resolution 32"), 0);
  for (const char* f : {"height.f32", "waterSum.f32", "heightChange.f32", "riverMask.f32"})
    EXPECT_EQ(readBytes(root_ / "view" / f), readBytes(root_ / "same" / f)) << f;
}

TEST_F(SolveRefineCli, OutOfRangeIsBadInput) {
  EXPECT_EQ(solve("bad1", " --render-resolution 5000"), 2);
  EXPECT_EQ(solve("bad2", " --render-resolution -1"), 2);
  EXPECT_FALSE(fs::exists(root_ / "bad1"));
}

}  // namespace
