// Hand work through geolume: paint stamps through the tools interface, sculpt stamps and mouse
// strokes through the host's brush command mode and viewport, undo and redo within a call, work
// building up over calls. What was done is read back independently: the saved scene's terrain
// chunks by tests/cli/scene_chunks.py, the heights by `solve --dump`.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

using namespace cli;
using nlohmann::json;

// A quick terrain that solves exactly what it generates (no erosion of any kind), with 1024 x
// 1024 paint.
const std::string kQuick =
    "--set terrain.resolution=65 --set terrain.erosionIters=0 --set terrain.thermalIters=0 "
    "--set terrain.droplets=0 --set terrain.paintRes=0 ";

// Runs scene_chunks.py and parses what it prints.
json sceneChunks(const std::string& args, const fs::path& dir) {
  const fs::path out = dir / ".chunks";
  const std::string cmd = "python3 '" GEOLUME_SOURCE_DIR "/tests/cli/scene_chunks.py' " + args +
                          " >'" + out.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string text = readText(out);
  fs::remove(out);
  return text.empty() ? json() : json::parse(text);
}

// The sculpt offset of texel (x, y) in a saved scene, or NaN without a sculpt chunk.
float sculptAt(const fs::path& scene, int x, int y, const fs::path& dir) {
  const json v = sceneChunks(
      "sculpt '" + scene.string() + "' " + std::to_string(x) + " " + std::to_string(y), dir);
  return v.is_null() ? NAN : v.get<float>();
}

// The eight painted weights of texel (x, y) in a saved scene (empty without paint).
std::vector<int> texelAt(const fs::path& scene, int x, int y, const fs::path& dir) {
  const json v = sceneChunks(
      "texel '" + scene.string() + "' " + std::to_string(x) + " " + std::to_string(y), dir);
  return v.is_null() ? std::vector<int>() : v["bytes"].get<std::vector<int>>();
}

std::vector<std::string> ownChunkIds(const fs::path& scene, const fs::path& dir) {
  std::vector<std::string> ids;
  for (const json& c : sceneChunks("list '" + scene.string() + "'", dir))
    ids.push_back(c["id"].get<std::string>());
  return ids;
}

std::vector<int> painted(int layer, int value) {
  std::vector<int> t(8, 0);
  t[layer - 1] = value;
  return t;
}

class BrushCli : public TempFolderTest {
 protected:
  RunResult run(const std::string& args) { return runGeolume(args, root_); }
  // Runs and expects success.
  std::string ok(const std::string& args) {
    const RunResult r = run(args);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    return r.out;
  }
  fs::path at(const char* name) const { return root_ / name; }
  // The path of name in the folder, quoted for the shell.
  std::string q(const char* name) const {
    std::string quoted = "'";
    quoted += at(name).string();
    quoted += '\'';
    return quoted;
  }
};

TEST_F(BrushCli, SculptStampsRaiseOrLowerTheGridOnceAtThePoint) {
  struct Case {
    const char* args;
    int x, y;        // a sculpt texel next to the stamp's centre
    float expected;  // radius · 0.04 · strength, signed
    int farX;        // a texel of row y beyond the radius
  };
  const Case cases[] = {
      {"raise 0.5 0.5 100 1", 512, 512, 4.0f, 700},
      {"lower 0.25 0.75 50 0.5", 256, 767, -1.0f, 400},
      {"raise 0.125 0.5 10 0.25", 128, 512, 0.1f, 150},
  };
  for (const Case& c : cases) {
    const std::string out = ok(kQuick + "--save " + q("s.scn") + " sculpt " + c.args);
    EXPECT_NE(out.find("(undo step \"Terrain brush\")"), std::string::npos) << out;
    EXPECT_FLOAT_EQ(sculptAt(at("s.scn"), c.x, c.y, root_), c.expected) << c.args;
    EXPECT_EQ(sculptAt(at("s.scn"), c.farX, c.y, root_), 0.0f) << c.args;
  }
}

TEST_F(BrushCli, StrokeDabsOncePerPointAsOneUndoStepThatUndoAndRedoTakeBackAndRestore) {
  const std::string stroke = "stroke raise --points \"0.25,0.25;0.5,0.5;0.75,0.25\" 40 0.5";
  const std::string out = ok(kQuick + "--save " + q("a.scn") + " " + stroke);
  EXPECT_NE(out.find("through 3 points"), std::string::npos) << out;
  for (const auto& [x, y] : {std::pair{256, 256}, std::pair{512, 512}, std::pair{767, 256}})
    EXPECT_FLOAT_EQ(sculptAt(at("a.scn"), x, y, root_), 0.8f) << x << ", " << y;

  const std::string undone = ok(kQuick + "--save " + q("u.scn") + " " + stroke + " undo");
  EXPECT_NE(undone.find("undo: Terrain brush"), std::string::npos) << undone;
  EXPECT_TRUE(ownChunkIds(at("u.scn"), root_).empty());  // no grid, so no chunk

  ok(kQuick + "--save " + q("r.scn") + " " + stroke + " undo redo");
  sceneChunks("payloads " + q("a.scn") + " " + q("a"), root_);
  sceneChunks("payloads " + q("r.scn") + " " + q("r"), root_);
  EXPECT_EQ(readText(at("r") / "5100.bin"), readText(at("a") / "5100.bin"));
}

TEST_F(BrushCli, PaintStrokesAndStampsWeighTheLayersAndWorkBuildsUpOverCalls) {
  ok(kQuick + "--save " + q("p.scn") + " stroke 2 --points \"0.25,0.5;0.75,0.5\" 30 1");
  EXPECT_EQ(texelAt(at("p.scn"), 256, 512, root_), painted(2, 153));
  EXPECT_EQ(texelAt(at("p.scn"), 767, 512, root_), painted(2, 153));
  // The terrain's own query reads the same weight: 153 / 255 between four equal texels.
  const json sample = json::parse(ok("--scene " + q("p.scn") + " masks 0.25 0.5"));
  EXPECT_FLOAT_EQ(sample["painted"][1].get<float>(), 0.6f);
  EXPECT_EQ(sample["painted"][0].get<float>(), 0.0f);

  // The tools interface's paint: layer 5 over layer 2 fades it, layer 0 erases everything.
  ok("--scene " + q("p.scn") + " --save " + q("p.scn") + " paint 5 0.25 0.5 30 1");
  EXPECT_EQ(texelAt(at("p.scn"), 256, 512, root_), (std::vector<int>{0, 61, 0, 0, 153, 0, 0, 0}));
  const std::string erased =
      ok("--scene " + q("p.scn") + " --save " + q("e.scn") + " paint 0 0.75 0.5 30 0.5");
  EXPECT_NE(erased.find("paint erase at (0.75, 0.5)"), std::string::npos) << erased;
  EXPECT_EQ(texelAt(at("e.scn"), 767, 512, root_), painted(2, 107));  // 153 · 0.7

  // Undo within the call puts the stamp back; the scene then holds p.scn's paint.
  ok("--scene " + q("p.scn") + " --save " + q("e2.scn") + " paint 0 0.75 0.5 30 1 undo");
  EXPECT_EQ(texelAt(at("e2.scn"), 767, 512, root_), painted(2, 153));

  // Sculpting over two calls adds up.
  ok(kQuick + "--save " + q("s.scn") + " sculpt raise 0.5 0.5 100 1");
  ok("--scene " + q("s.scn") + " --save " + q("s.scn") + " sculpt raise 0.5 0.5 100 1");
  EXPECT_FLOAT_EQ(sculptAt(at("s.scn"), 512, 512, root_), 8.0f);
}

TEST_F(BrushCli, APressOffTheTerrainAppliesNothing) {
  const std::string out = ok(kQuick + "--save " + q("m.scn") + " sculpt raise -0.5 0.5 50 1");
  EXPECT_NE(out.find("missed the terrain"), std::string::npos) << out;
  ok(kQuick + "--save " + q("n.scn") + " stroke 3 --points \"1.5,0.5;1.4,1.4\" 50 1");
  EXPECT_TRUE(ownChunkIds(at("m.scn"), root_).empty());
  EXPECT_TRUE(ownChunkIds(at("n.scn"), root_).empty());
}

TEST_F(BrushCli, SculptReachesTheSolvedHeights) {
  ok(kQuick + "solve --dump " + q("before"));
  ok(kQuick + "--save " + q("s.scn") + " sculpt raise 0.5 0.5 200 1");
  ok("--scene " + q("s.scn") + " solve --dump " + q("after"));
  const std::vector<float> h0 = readFloats(at("before") / "height.f32");
  const std::vector<float> h1 = readFloats(at("after") / "height.f32");
  ASSERT_EQ(h0.size(), 65u * 65u);
  ASSERT_EQ(h1.size(), h0.size());
  EXPECT_NE(readSummary(at("before"))["solveKey"], readSummary(at("after"))["solveKey"]);
  const float cell = 1000.0f / 64.0f;
  EXPECT_NEAR((h1[32 + 32 * 65] - h0[32 + 32 * 65]) * cell, 8.0f, 1e-3f);
  EXPECT_EQ(h1[0], h0[0]);

  // Flatten and Smooth, each a stroke at the centre, bring the heights there together.
  struct Case {
    const char* mode;
  };
  for (const Case c : {Case{"flatten"}, Case{"smooth"}}) {
    const std::string name = std::string(c.mode) + ".scn";
    ok(kQuick + "--set terrain.height=300 --save " + q(name.c_str()) + " stroke " + c.mode +
       " --points \"0.5,0.5\" 150 1");
    ok(kQuick + "--set terrain.height=300 solve --dump " + q("plain"));
    ok("--scene " + q(name.c_str()) + " solve --dump " + q(c.mode));
    const std::vector<float> p = readFloats(at("plain") / "height.f32");
    const std::vector<float> f = readFloats(at(c.mode) / "height.f32");
    ASSERT_EQ(f.size(), p.size());
    // Spread of the cells within 6 cells of the centre around their mean.
    auto spread = [](const std::vector<float>& h) {
      double sum = 0, sum2 = 0;
      int n = 0;
      for (int y = 26; y <= 38; ++y)
        for (int x = 26; x <= 38; ++x)
          if ((x - 32) * (x - 32) + (y - 32) * (y - 32) <= 36) {
            sum += h[x + 65 * y];
            sum2 += double(h[x + 65 * y]) * h[x + 65 * y];
            ++n;
          }
      return sum2 / n - (sum / n) * (sum / n);
    };
    EXPECT_LT(spread(f), spread(p)) << c.mode;
  }
}

TEST_F(BrushCli, ScenesRoundTripByteIdenticalAndOlderPaintLoadsAsEightLayers) {
  ok(kQuick + "--save " + q("a.scn") + " sculpt lower 0.4 0.6 80 0.7");
  ok("--scene " + q("a.scn") + " --save " + q("a.scn") + " paint 6 0.5 0.5 60 1");
  ok("--scene " + q("a.scn") + " --save " + q("a.scn") + " paint 2 0.5 0.5 20 0.5");
  ok("--scene " + q("a.scn") + " --save " + q("b.scn") + " status");
  sceneChunks("payloads " + q("a.scn") + " " + q("a"), root_);
  sceneChunks("payloads " + q("b.scn") + " " + q("b"), root_);
  EXPECT_EQ(sortedNames(at("a")), (std::vector<std::string>{"5100.bin", "5102.bin"}));
  for (const char* id : {"5100.bin", "5102.bin"})
    EXPECT_EQ(readText(at("b") / id), readText(at("a") / id)) << id;

  // Paint in the older four-layer chunk (a scene with paint alone keeps the rewrite quick):
  // layers 1 to 4 survive, 5 to 8 come back empty, and it is saved back as 0x5102 at 1024.
  ok(kQuick + "--save " + q("p.scn") + " paint 6 0.5 0.5 60 1");
  ok("--scene " + q("p.scn") + " --save " + q("p.scn") + " paint 2 0.5 0.5 20 0.5");
  const std::vector<int> centre = texelAt(at("p.scn"), 512, 512, root_);
  ASSERT_EQ(centre.size(), 8u);
  ASSERT_GT(centre[5], 0);
  ASSERT_GT(centre[1], 0);
  sceneChunks("to-old-paint " + q("p.scn") + " " + q("old.scn"), root_);
  EXPECT_EQ(ownChunkIds(at("old.scn"), root_), (std::vector<std::string>{"0x5101"}));
  ok("--scene " + q("old.scn") + " --save " + q("new.scn") + " status");
  EXPECT_EQ(ownChunkIds(at("new.scn"), root_), (std::vector<std::string>{"0x5102"}));
  std::vector<int> expected = centre;
  for (int b = 4; b < 8; ++b) expected[b] = 0;
  EXPECT_EQ(texelAt(at("new.scn"), 512, 512, root_), expected);
}

// A paint chunk whose header is damaged loads without its layers, and the load says so once.
TEST_F(BrushCli, ADamagedPaintChunkIsLeftOutWithOneWarning) {
  ok(kQuick + "--save " + q("p.scn") + " paint 3 0.5 0.5 60 1");
  sceneChunks("damage-paint " + q("p.scn") + " " + q("bad.scn"), root_);
  const RunResult r = run("--scene " + q("bad.scn") + " --save " + q("again.scn") + " status");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "geolume: warning: scene '" + at("bad.scn").string() +
                       "': damaged data was left out: OrvashelTerrain painted layers (a damaged "
                       "chunk)\n");
  EXPECT_EQ(ownChunkIds(at("again.scn"), root_), std::vector<std::string>{});
  // The undamaged scene loads without a word.
  const RunResult good = run("--scene " + q("p.scn") + " status");
  EXPECT_EQ(good.code, 0);
  EXPECT_EQ(good.err, "");
}

TEST_F(BrushCli, BadInputIsOneLineAndExitTwo) {
  const char* cases[] = {
      "paint 9 0.5 0.5 10 1",
      "paint -1 0.5 0.5 10 1",
      "paint 1 x 0.5 10 1",
      "paint 1 0.5 0.5 10 nan",
      "sculpt dig 0.5 0.5 10 1",
      "sculpt raise 0.5 0.5 0 1",
      "sculpt raise 0.5 0.5 10 2",
      "sculpt 3 0.5 0.5 10 1",
      "stroke raise --points \"0.5\" 10 1",
      "stroke raise --points \"\" 10 1",
      "stroke 9 --points \"0.5,0.5\" 10 1",
      "stroke raise 10 1",
      "status undo",
      "sculpt raise 0.5 0.5 10 1 undo undo",
      "sculpt raise 0.5 0.5 10 1 status",
      "undo 0",
  };
  for (const char* args : cases) {
    const RunResult r = run(kQuick + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("geolume: error: ", 0), 0u) << args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << "\n" << r.err;
  }
  // The history is not saved with the scene: a loaded scene has nothing to undo.
  ok(kQuick + "--save " + q("s.scn") + " sculpt raise 0.5 0.5 10 1");
  const RunResult r = run("--scene " + q("s.scn") + " undo");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("nothing to undo"), std::string::npos) << r.err;
}

}  // namespace
