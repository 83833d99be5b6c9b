// End to end: geolume viewport writes the material's viewport texture (read back with pngcheck
// and Python's PIL), redrawing only the painted rectangle after a stamp; geolume rollouts lists
// the terrain's Tools and About rollouts after its parameter rollouts.
#include <regex>

#include "tests/cli/cli_run.h"

namespace {

using cli::runGeolume;

const std::string kQuick =
    "--set terrain.resolution=48 --set terrain.erosionIters=5 --set terrain.droplets=5 "
    "--set terrain.useGPU=off --set material.vpRes=0 ";

class ViewportCli : public cli::TempFolderTest {
 protected:
  // Runs a shell command and returns its status and output (stdout and stderr).
  std::pair<int, std::string> shell(const std::string& command) {
    const cli::fs::path out = root_ / ".shell.out";
    const int status = std::system(
        ("cd '" + root_.string() + "' && (" + command + ") > '" + out.string() + "' 2>&1").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, cli::readText(out)};
  }
  // The texels redrawn of each drawing the run reported on stdout, in order.
  static std::vector<long> redrawn(const std::string& out) {
    std::vector<long> counts;
    const std::regex line("512 x 512 texture, ([0-9]+) texels redrawn in [0-9.]+ ms");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
      counts.push_back(std::stol((*it)[1]));
    return counts;
  }
};

TEST_F(ViewportCli, AStampRedrawsItsRectangleAndTheRestStaysAsDrawnWhole) {
  const cli::RunResult plain =
      runGeolume(kQuick + "viewport --out plain.png", root_, {.cwd = root_});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(redrawn(plain.out), std::vector<long>{512 * 512});
  const cli::RunResult painted = runGeolume(
      kQuick + "viewport --out painted.png --paint 5,0.4,0.6,60,1", root_, {.cwd = root_});
  ASSERT_EQ(painted.code, 0) << painted.err;
  const std::vector<long> counts = redrawn(painted.out);
  ASSERT_EQ(counts.size(), 2u) << painted.out;
  EXPECT_EQ(counts[0], 512 * 512);
  EXPECT_GT(counts[1], 0);
  EXPECT_LT(counts[1], 512 * 512 / 8);

  const auto [checkStatus, check] = shell("pngcheck painted.png plain.png");
  EXPECT_EQ(checkStatus, 0) << check;
  EXPECT_NE(check.find("512x512, 48-bit RGB"), std::string::npos) << check;

  // The stamp at (0.4, 0.6) with radius 60 of 1000: changed texels only near column 205, row 205.
  std::ofstream(root_ / "diff.py") << R"(
from PIL import Image, ImageChops
a = Image.open("plain.png"); b = Image.open("painted.png")
assert a.size == (512, 512) and b.size == (512, 512)
box = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox()
print(box)
)";
  const auto [status, out] = shell("/usr/bin/python3 diff.py");
  ASSERT_EQ(status, 0) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("\\((\\d+), (\\d+), (\\d+), (\\d+)\\)"))) << out;
  const int x0 = std::stoi(m[1]), y0 = std::stoi(m[2]), x1 = std::stoi(m[3]), y1 = std::stoi(m[4]);
  EXPECT_GE(x0, 205 - 35);
  EXPECT_LE(x1, 205 + 35);
  EXPECT_GE(y0, 205 - 35);
  EXPECT_LE(y1, 205 + 35);
  EXPECT_GT(x1 - x0, 20);
}

// A stamp off the terrain changes nothing: the texture is kept, and the line says so instead of
// repeating the first drawing's count; the picture is the plain one.
TEST_F(ViewportCli, AStampThatChangesNothingKeepsTheTexture) {
  const cli::RunResult plain =
      runGeolume(kQuick + "viewport --out plain.png", root_, {.cwd = root_});
  const cli::RunResult off =
      runGeolume(kQuick + "viewport --out off.png --paint 5,3,3,20,1", root_, {.cwd = root_});
  ASSERT_EQ(off.code, 0) << off.err;
  EXPECT_EQ(redrawn(off.out), std::vector<long>{512 * 512});
  EXPECT_NE(off.out.find("after the stamp: texture kept, 0 texels redrawn\n"), std::string::npos)
      << off.out;
  EXPECT_EQ(cli::readText(root_ / "off.png"), cli::readText(root_ / "plain.png"));
  const auto [checkStatus, check] = shell("pngcheck off.png");
  EXPECT_EQ(checkStatus, 0) << check;
}

TEST_F(ViewportCli, BadStampsAreOneErrorLine) {
  for (const char* stamp : {"5,0.4,0.6,60", "9,0.4,0.6,60,1", "a,b,c,d,e"}) {
    const cli::RunResult r =
        runGeolume(kQuick + "viewport --out v.png --paint " + stamp, root_, {.cwd = root_});
    EXPECT_NE(r.code, 0) << stamp;
    EXPECT_NE(r.err.find("--paint"), std::string::npos) << r.err;
    EXPECT_FALSE(cli::fs::exists(root_ / "v.png"));
  }
}

// viewport --paint refuses the radius and strength values paint refuses, with the same range.
TEST_F(ViewportCli, StampValuesOutsideTheBrushRangesAreRefusedAsPaintRefusesThem) {
  const struct {
    const char* radius;
    const char* strength;
    const char* bad;  // which of the two the message names
  } cases[] = {
      {"0", "1", "RADIUS '0'"},        {"-5", "1", "RADIUS '-5'"},
      {"1e30", "1", "RADIUS '1e30'"},  {"60", "-1", "STRENGTH '-1'"},
      {"60", "1.5", "STRENGTH '1.5'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.radius) + " " + c.strength);
    const std::string stamp = std::string("5,0.4,0.6,") + c.radius + "," + c.strength;
    const cli::RunResult viewport =
        runGeolume(kQuick + "viewport --out v.png --paint " + stamp, root_, {.cwd = root_});
    const cli::RunResult paint = runGeolume(
        "--set terrain.resolution=48 paint 5 0.4 0.6 " + std::string(c.radius) + " " + c.strength,
        root_, {.cwd = root_});
    for (const cli::RunResult* r : {&viewport, &paint}) {
      EXPECT_EQ(r->code, 2) << r->err;
      EXPECT_NE(r->err.find(c.bad), std::string::npos) << r->err;
      EXPECT_EQ(std::count(r->err.begin(), r->err.end(), '\n'), 1) << r->err;
    }
    // The same range in both messages.
    const size_t v = viewport.err.find("must be"), p = paint.err.find("must be");
    ASSERT_TRUE(v != std::string::npos && p != std::string::npos);
    EXPECT_EQ(viewport.err.substr(v), paint.err.substr(p));
    EXPECT_FALSE(cli::fs::exists(root_ / "v.png"));
  }
}

TEST_F(ViewportCli, RolloutsListTheToolsAndAboutRolloutsLast) {
  const cli::RunResult r = runGeolume(
      "--set terrain.resolution=33 --set terrain.erosionIters=0 --set terrain.droplets=0 "
      "--set terrain.useGPU=off rollouts",
      root_);
  ASSERT_EQ(r.code, 0) << r.err;
  const size_t exportAt = r.out.find("rollout 5 \"Texture export\" 217x158 closed\n");
  const size_t toolsAt = r.out.find("rollout \"Orvashel Geolume - Tools\" 217x136 open\n");
  const size_t aboutAt = r.out.find("rollout \"Orvashel Geolume - About\" 217x58 closed\n");
  ASSERT_NE(exportAt, std::string::npos);
  ASSERT_NE(toolsAt, std::string::npos) << r.out;
  ASSERT_NE(aboutAt, std::string::npos) << r.out;
  EXPECT_LT(exportAt, toolsAt);
  EXPECT_LT(toolsAt, aboutAt);
  for (const char* line :
       {"    check \"SCULPT / PAINT (brush)\" at 8,3 201x16 off\n",
        "    button \"Clear sculpt\" at 8,21 98x13\n",
        "    button \"Clear paint\" at 111,21 98x13\n",
        "    button \"EXPORT TEXTURE SET (colour, normal, AO, masks)...\" at 8,66 201x15\n",
        "    text \"Orvashel Geolume 1.7.0 (build 20261031)\""})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  // The terrain is built before its rollouts open, so the status line reports its solve.
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex("\n    text \"33 x 33 viewport grid \\(31\\.25 units per cell\\) solved on "
                        "CPU in [0-9]+\\.[0-9] ms\\.\" at 8,88 201x44\n")))
      << r.out;
}

}  // namespace
