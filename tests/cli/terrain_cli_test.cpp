// End-to-end runs of geolume on the terrain object: --set by internal name, --river as a picked
// spline, --scene and --save round trips (the saved terrain solves to the same result), the
// status lines, and bad input that exits 2 with one line on stderr and leaves the scene intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "solver/settings.h"
#include "solver/solve_key.h"
#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::hexKey;
using cli::readText;
using cli::RunResult;

// A small, quick terrain.
const std::string kQuick =
    " --set terrain.resolution=33 --set terrain.erosionIters=6 --set terrain.thermalIters=3"
    " --set terrain.droplets=0 --set terrain.useGPU=false";

class TerrainCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2"});
  }

  std::string key(const fs::path& dump) { return cli::readSummary(dump)["solveKey"]; }

  fs::path p(const std::string& name) const { return root_ / name; }
};

TEST_F(TerrainCli, SetSceneSaveRoundTrip) {
  ASSERT_EQ(
      geolume("solve --dump " + p("a").string() + kQuick +
              " --set terrain.seed=11 --set terrain.ridge=0.8 --save " + p("s.scene").string())
          .code,
      0);
  ASSERT_TRUE(fs::exists(p("s.scene")));
  const std::string sceneBytes = readText(p("s.scene"));

  // The saved terrain solves to the same heights (its key differs: a load raises the sculpt
  // revision); loading never changes the file.
  ASSERT_EQ(geolume("solve --dump " + p("b").string() + " --scene " + p("s.scene").string()).code,
            0);
  EXPECT_EQ(readText(p("a") / "height.f32"), readText(p("b") / "height.f32"));
  EXPECT_EQ(readText(p("a") / "waterSum.f32"), readText(p("b") / "waterSum.f32"));
  EXPECT_EQ(readText(p("s.scene")), sceneBytes);

  // Sets apply after the scene: the result is that of a new terrain with all the sets.
  ASSERT_EQ(geolume("solve --dump " + p("c").string() + " --scene " + p("s.scene").string() +
                    " --set terrain.seed=12 --save " + p("s2.scene").string())
                .code,
            0);
  ASSERT_EQ(geolume("solve --dump " + p("d").string() + kQuick +
                    " --set terrain.seed=11 --set terrain.ridge=0.8 --set terrain.seed=12")
                .code,
            0);
  EXPECT_NE(key(p("c")), key(p("a")));
  EXPECT_EQ(readText(p("c") / "height.f32"), readText(p("d") / "height.f32"));
  EXPECT_NE(readText(p("c") / "height.f32"), readText(p("a") / "height.f32"));
  ASSERT_EQ(geolume("solve --dump " + p("e").string() + " --scene " + p("s2.scene").string()).code,
            0);
  EXPECT_EQ(readText(p("e") / "height.f32"), readText(p("c") / "height.f32"));
  EXPECT_EQ(readText(p("s.scene")), sceneBytes);
}

TEST_F(TerrainCli, RiverIsAPickedSplineSampledInTerrainSpace) {
  const std::string river = " --river \"-400,-100;0,150;420,0\"";
  ASSERT_EQ(geolume("solve --dump " + p("r").string() + kQuick + river + " --save " +
                    p("r.scene").string())
                .code,
            0);

  // The settings the terrain solved: a new terrain's, the sets, and 257 samples of the polyline
  // at t = i/256, each of its two segments half of t, in grid coordinates of 33 cells.
  SolveSettings s;
  s.resolution = 33;
  s.erosionIters = 6;
  s.thermalIters = 3;
  s.droplets = 0;
  s.useGPU = false;
  const float xs[] = {-400, 0, 420}, ys[] = {-100, 150, 0};
  for (int i = 0; i <= 256; ++i) {
    const float u = float(i) / 256.0f * 2.0f;
    const int k = u >= 1.0f ? 1 : 0;
    const float f = u - float(k);
    const float px = xs[k] + (xs[k + 1] - xs[k]) * f;
    const float py = ys[k] + (ys[k + 1] - ys[k]) * f;
    s.riverSamples.push_back((500.0f + px) * 32.0f / 1000.0f);
    s.riverSamples.push_back((500.0f + py) * 32.0f / 1000.0f);
  }
  EXPECT_EQ(key(p("r")), hexKey(solveKey(s)));

  // The river was carved, and the saved scene keeps the spline picked.
  const std::string mask = readText(p("r") / "riverMask.f32");
  float most = 0;
  for (float v : cli::readFloats(p("r") / "riverMask.f32")) most = std::max(most, v);
  EXPECT_GT(most, 0.5f);
  ASSERT_EQ(geolume("solve --dump " + p("r2").string() + " --scene " + p("r.scene").string()).code,
            0);
  // Loading raised the sculpt revision, which the key holds; nothing else changed.
  s.sculptRevision = 2;
  EXPECT_EQ(key(p("r2")), hexKey(solveKey(s)));
  EXPECT_EQ(readText(p("r2") / "riverMask.f32"), mask);

  // Giving the river again on the saved scene reuses its spline: the scene does not grow.
  ASSERT_EQ(geolume("status --scene " + p("r.scene").string() + river + " --save " +
                    p("r3.scene").string())
                .code,
            0);
  EXPECT_EQ(fs::file_size(p("r3.scene")), fs::file_size(p("r.scene")));
}

TEST_F(TerrainCli, StatusPrintsTheTerrainAndToolsStatusLines) {
  RunResult r = geolume("status" + kQuick + " --set terrain.size=640");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::regex_match(
      r.out, std::regex("33 x 33 viewport grid \\(20\\.00 units per cell\\) solved on CPU in "
                        "[0-9]+\\.[0-9] ms\\.\n"
                        "grid=33 device=CPU ms=[0-9]+\\.[0-9] river=0 renderGrid=0 renderMs=0\\.0 "
                        "camDist=0\\.0 vpTex=0 vpMs=0\\.0 vpTexels=0 paintRes=0\n")))
      << r.out;
  r = geolume("status" + kQuick + " --river \"0,-500;0,500\"");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ms.  River carved.\ngrid=33 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" river=257 "), std::string::npos) << r.out;
}

TEST_F(TerrainCli, RolloutsShowTheLayoutAndTheTerrainsValues) {
  const RunResult r = geolume(
      "rollouts --set terrain.seed=5 --set terrain.cap=off --river \"0,0;5,5\" --name Hill");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* line :
       {"rollout 0 \"Terrain\" 217x314 open\n", "  group \"Shape\"\n", "    Seed: 5\n",
        "rollout 2 \"River / Preview\" 217x90 closed\n", "    River spline: Hill river\n",
        "    Cap (closed solid) off\n", "    Displace map: None\n",
        "    Landform: Alpine mountains\n", "rollout 5 \"Texture export\" 217x158 closed\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST_F(TerrainCli, BadInputExitsTwoWithOneLineAndLeavesTheSceneIntact) {
  ASSERT_EQ(
      geolume("status" + kQuick + " --river \"0,0;10,10\" --save " + p("keep.scene").string()).code,
      0);
  const std::string keep = readText(p("keep.scene"));
  std::ofstream(p("junk.scene")) << "not a scene at all";
  const std::string scene = " --scene " + p("keep.scene").string();
  const std::string save = " --save " + p("keep.scene").string();
  const std::string cases[] = {
      scene + save + " --set terrain.noSuchParameter=1",
      scene + save + " --set terrain.seed=1.5",
      scene + save + " --set terrain.height=abc",
      scene + save + " --set terrain.useGPU=yes",
      scene + save + " --set terrain.riverNode=x",
      scene + save + " --set terrain.dispMap=x",
      scene + save + " --set material.mapRevv=1",
      scene + save + " --set terrain.seed",
      scene + save + " --river \"1,2\"",
      scene + save + " --river \"1,2;x,4\"",
      scene + save + " --name Missing",
      scene + save + " --name \"Terrain river\"",
      " --scene " + p("junk.scene").string() + save,
      " --scene " + p("absent.scene").string() + save,
      scene + " --save " + (root_ / "no" / "such" / "folder" / "x.scene").string(),
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const RunResult r = geolume("status" + args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("geolume: error: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(readText(p("keep.scene")), keep);
  }
  // Nothing but the files made here is left behind (no temporary scene files).
  EXPECT_EQ(cli::sortedNames(root_), (std::vector<std::string>{"junk.scene", "keep.scene"}));
}

}  // namespace
