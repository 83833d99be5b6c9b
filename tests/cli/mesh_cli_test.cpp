// End-to-end runs of `geolume mesh --out FILE`: a .glb the Khronos validator accepts, OBJ
// counts with and without the cap, a scene saved and read back giving the same mesh, and one
// error line with exit code 2 for bad input, with no file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::readText;
using cli::RunResult;

// Small grids with no erosion stage keep the runs short and their results independent of the
// thread count.
const std::string kQuick =
    " --set terrain.resolution=16 --set terrain.erosionIters=0 --set terrain.thermalIters=0"
    " --set terrain.droplets=0 --set terrain.useGPU=false";

class MeshCli : public cli::TempFolderTest {
 protected:
  // Two threads: on a busy machine a full team on these small grids mostly waits at barriers.
  RunResult run(const std::string& args) {
    return cli::runGeolume("--quiet --threads 2 " + args, root_);
  }

  size_t countLines(const fs::path& file, const std::string& prefix) {
    std::istringstream in(readText(file));
    size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(MeshCli, GlbPassesTheValidator) {
  const fs::path out = root_ / "terrain.glb";
  const RunResult r = run("mesh --out '" + out.string() + "' --set terrain.resolution=48");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(fs::exists(out));
  const std::string cmd = cli::gltfValidateCommand(out);
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST_F(MeshCli, ObjCountsWithAndWithoutCap) {
  const struct {
    const char* sets;
    size_t verts, faces;
  } cases[] = {{" --set terrain.cap=false", 256, 450}, {" --set terrain.cap=on", 317, 630}};
  for (const auto& c : cases) {
    const fs::path out = root_ / "terrain.obj";
    const RunResult r = run("mesh --out '" + out.string() + "'" + kQuick + c.sets);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(countLines(out, "v "), c.verts) << c.sets;
    EXPECT_EQ(countLines(out, "f "), c.faces) << c.sets;
    // One UV per vertex, and 4N - 4 more for the cap's rim.
    EXPECT_EQ(countLines(out, "vt "), c.verts == 256 ? 256u : 317u + 60u) << c.sets;
  }
}

TEST_F(MeshCli, SavedSceneGivesTheSameMesh) {
  const fs::path scene = root_ / "terrain.scene";
  const fs::path first = root_ / "first.obj", second = root_ / "second.obj";
  RunResult r = run("mesh --out '" + first.string() + "'" + kQuick +
                    " --set terrain.snowLine=0.3 --river '-300,-300;0,100;300,300' --save '" +
                    scene.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  r = run("mesh --out '" + second.string() + "' --scene '" + scene.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readText(first), readText(second));
}

TEST_F(MeshCli, BadInputGivesOneLineAndNoFile) {
  const struct {
    std::string args;
    fs::path file;
  } cases[] = {
      {"mesh --out '" + (root_ / "terrain.stl").string() + "'", root_ / "terrain.stl"},
      {"mesh --out '" + (root_ / "no" / "terrain.obj").string() + "'" + kQuick,
       root_ / "no" / "terrain.obj"},
      {"mesh --out '" + (root_ / "a.obj").string() + "' --set terrain.nosuch=1", root_ / "a.obj"},
      {"mesh --out '" + (root_ / "b.obj").string() + "' --set terrain.cap=maybe", root_ / "b.obj"},
      {"mesh --out '" + (root_ / "c.obj").string() + "' --scene '" + (root_ / "none").string() +
           "'",
       root_ / "c.obj"},
  };
  for (const auto& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_FALSE(fs::exists(c.file)) << c.args;
  }
}

}  // namespace
