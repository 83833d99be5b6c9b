// End-to-end runs of `geolume mesh --out FILE`: a .glb the Khronos validator accepts, OBJ
// counts with and without the cap and the .mtl beside it, the --up axis of .obj and .ply, a scene
// saved and read back giving the same mesh, and one error line with exit code 2 for bad input,
// with no file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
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
    size_t verts, faces, normals;
  } cases[] = {{" --set terrain.cap=false", 256, 450, 256},
               // Rim and base corners of the walls, base corners and centre of the bottom.
               {" --set terrain.cap=on", 317, 630, 256 + 60 + 60 + 60 + 1}};
  for (const auto& c : cases) {
    const fs::path out = root_ / "terrain.obj";
    const RunResult r = run("mesh --out '" + out.string() + "'" + kQuick + c.sets);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(countLines(out, "v "), c.verts) << c.sets;
    EXPECT_EQ(countLines(out, "f "), c.faces) << c.sets;
    // One UV per vertex, and 4N - 4 more for the cap's rim.
    EXPECT_EQ(countLines(out, "vt "), c.verts == 256 ? 256u : 317u + 60u) << c.sets;
    EXPECT_EQ(countLines(out, "vn "), c.normals) << c.sets;
    // The material library beside it, named by the OBJ, with a material per usemtl.
    EXPECT_EQ(countLines(out, "mtllib terrain.mtl"), 1u) << c.sets;
    EXPECT_EQ(countLines(root_ / "terrain.mtl", "newmtl "), countLines(out, "usemtl ")) << c.sets;
  }
}

// --up z keeps the host's axes; the default (and --up y) turns them (x, y, z) -> (x, z, -y).
TEST_F(MeshCli, UpAxisOfObjAndPly) {
  const struct {
    const char* file;
    const char* up;  // option text; empty for the default
    bool yUp;
  } cases[] = {{"d.obj", "", true},
               {"y.obj", " --up y", true},
               {"z.obj", " --up z", false},
               {"d.ply", "", true},
               {"z.ply", " --up z", false}};
  for (const auto& c : cases) {
    const RunResult r = run("mesh --out '" + (root_ / c.file).string() + "'" + c.up + kQuick +
                            " --set terrain.cap=false");
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
  }
  const auto objVerts = [&](const char* file) {
    std::vector<std::array<float, 3>> v;
    std::istringstream in(readText(root_ / file));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("v ", 0) == 0) {
        std::istringstream ls(line.substr(2));
        v.emplace_back();
        ls >> v.back()[0] >> v.back()[1] >> v.back()[2];
      }
    return v;
  };
  const auto z = objVerts("z.obj"), y = objVerts("y.obj");
  ASSERT_EQ(z.size(), 256u);
  EXPECT_EQ(objVerts("d.obj"), y);
  ASSERT_EQ(y.size(), z.size());
  for (size_t i = 0; i < z.size(); ++i)
    EXPECT_EQ(y[i], (std::array<float, 3>{z[i][0], z[i][2], -z[i][1]})) << i;
  // The terrain's heights are the Z column of z.obj: grid vertex i lies at column i % 16.
  EXPECT_EQ(z[1][1], z[0][1]);
  EXPECT_LT(z[0][0], z[1][0]);

  // PLY: the first vertex record (x, y, z) after the header.
  const auto plyFirst = [&](const char* file) {
    const std::string s = readText(root_ / file);
    std::array<float, 3> p{};
    const size_t body = s.find("end_header\n");
    if (body != std::string::npos) std::memcpy(p.data(), s.data() + body + 11, sizeof p);
    return p;
  };
  const auto pz = plyFirst("z.ply"), py = plyFirst("d.ply");
  EXPECT_EQ(py, (std::array<float, 3>{pz[0], pz[2], -pz[1]}));
  EXPECT_EQ(pz, z[0]);
}

TEST_F(MeshCli, SavedSceneGivesTheSameMesh) {
  const fs::path scene = root_ / "terrain.scene";
  // Same file names in two folders, so the OBJ's mtllib lines agree too.
  fs::create_directories(root_ / "first");
  fs::create_directories(root_ / "second");
  const fs::path first = root_ / "first" / "t.obj", second = root_ / "second" / "t.obj";
  RunResult r = run("mesh --out '" + first.string() + "'" + kQuick +
                    " --set terrain.snowLine=0.3 --river '-300,-300;0,100;300,300' --save '" +
                    scene.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  r = run("mesh --out '" + second.string() + "' --scene '" + scene.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readText(first), readText(second));
  EXPECT_EQ(readText(root_ / "first" / "t.mtl"), readText(root_ / "second" / "t.mtl"));
}

// --save onto a symbolic link replaces the file it points at and keeps the link.
TEST_F(MeshCli, SaveOntoALinkKeepsTheLink) {
  fs::create_directories(root_ / "scenes");
  const fs::path real = root_ / "scenes" / "real.scene", link = root_ / "link.scene";
  fs::create_symlink("scenes/real.scene", link);
  const RunResult r = run("mesh --out '" + (root_ / "t.obj").string() + "'" + kQuick + " --save '" +
                          link.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "scenes/real.scene");
  ASSERT_TRUE(fs::is_regular_file(real));
  EXPECT_EQ(readText(real).rfind("GEOLUMES", 0), 0u);
  EXPECT_EQ(cli::sortedNames(root_ / "scenes"), (std::vector<std::string>{"real.scene"}));
}

TEST_F(MeshCli, BadInputGivesOneLineAndNoFile) {
  std::ofstream(root_ / "file") << "not a folder\n";
  const struct {
    std::string args;
    fs::path file;
  } cases[] = {
      {"mesh --out '" + (root_ / "terrain.stl").string() + "'", root_ / "terrain.stl"},
      // A missing folder is made; a file where the folder should be is an error.
      {"mesh --out '" + (root_ / "file" / "terrain.obj").string() + "'" + kQuick,
       root_ / "file" / "terrain.obj"},
      {"mesh --out '" + (root_ / "a.obj").string() + "' --set terrain.nosuch=1", root_ / "a.obj"},
      {"mesh --out '" + (root_ / "b.obj").string() + "' --set terrain.cap=maybe", root_ / "b.obj"},
      {"mesh --out '" + (root_ / "c.obj").string() + "' --scene '" + (root_ / "none").string() +
           "'",
       root_ / "c.obj"},
      {"mesh --out '" + (root_ / "d.obj").string() + "' --up x" + kQuick, root_ / "d.obj"},
      {"mesh --out '" + (root_ / "e.ply").string() + "' --up Y" + kQuick, root_ / "e.ply"},
      {"mesh --out '" + (root_ / "f.obj").string() + "' --up ''" + kQuick, root_ / "f.obj"},
  };
  for (const auto& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_FALSE(fs::exists(c.file)) << c.args;
    EXPECT_FALSE(fs::exists(fs::path(c.file).replace_extension(".mtl"))) << c.args;
  }
  // The error names the mesh file asked for, not its material library.
  const RunResult named = run("mesh --out '" + (root_ / "file" / "t.obj").string() + "'" + kQuick);
  EXPECT_NE(named.err.find("/file/t.obj'"), std::string::npos) << named.err;
}

TEST_F(MeshCli, MissingFoldersAreMadeAndTheResultLineGivesTheSize) {
  const fs::path out = root_ / "made" / "here" / "t.glb";
  const RunResult r =
      cli::runGeolume("--threads 2 mesh --out '" + out.string() + "'" + kQuick, root_);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(fs::is_regular_file(out));
  char size[32];
  std::snprintf(size, sizeof size, "(%.1f MB)\n", double(fs::file_size(out)) / 1e6);
  EXPECT_NE(r.out.find("-> " + out.string() + " " + size), std::string::npos) << r.out;
}

}  // namespace
