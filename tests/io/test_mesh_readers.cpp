// The mesh files as other programs see them: assimp imports the OBJ (with its .mtl), the PLY and
// the GLB of one terrain, and tests/io/read_meshes.py checks the height axis and the peak, the
// winding and the normals on flat ground, the OBJ's material colours and the PLY's sRGB colour
// bytes against the GLB's linear colours, for both up axes.
#include <cmath>
#include <cstdio>

#include "io/mesh_file.h"
#include "terrain/terrain_mesh.h"
#include "tests/io/io_test.h"

namespace {

namespace fs = std::filesystem;
namespace io = geolume::io;

// Debian's interpreter, which the packages of scripts/setup.sh serve.
constexpr const char* kPython = "/usr/bin/python3";

// A flat terrain of 24 x 24 cells over 60 units with one cone-shaped mound (peak 5 cells high at
// column 17, row 18: off-centre towards +x and +y, so a turned or mirrored axis shows), capped
// 2 units deep.
struct MoundTerrain {
  static constexpr int kN = 24;
  static constexpr float kSize = 60.0f, kCapDepth = 2.0f;
  static constexpr int kPeakColumn = 17, kPeakRow = 18;
  static constexpr float kPeakCells = 5.0f, kSlope = 1.6f;  // cells of height per cell outwards
  float cell = kSize / (kN - 1);
  Mesh mesh;

  MoundTerrain() {
    SolveResult r;
    r.resolution = kN;
    r.height.assign(kN * kN, 0.0f);
    for (int i = 0; i < kN; ++i)
      for (int j = 0; j < kN; ++j)
        r.height[j + i * kN] = std::max(
            0.0f, kPeakCells - kSlope * std::hypot(float(j - kPeakColumn), float(i - kPeakRow)));
    r.waterSum.assign(kN * kN, 0.0f);
    r.heightChange.assign(kN * kN, 0.0f);
    r.riverMask.assign(kN * kN, 0.0f);
    SolveSettings s;
    s.resolution = kN;
    s.size = kSize;
    buildTerrainMesh(mesh, r, s, true, kCapDepth, 0.72f, {});
  }
  Point3 peak() const {
    return {kPeakColumn * cell - kSize / 2, kPeakRow * cell - kSize / 2, kPeakCells * cell};
  }
  // Beyond this distance from the peak every vertex and its neighbours lie on flat ground.
  float flatBeyond() const { return (kPeakCells / kSlope + 2.0f) * cell; }
};

// Runs the reader script; returns its exit status and its report.
std::pair<int, std::string> readBack(const fs::path& dir, const char* up, const MoundTerrain& t) {
  const Point3 p = t.peak();
  char args[256];
  std::snprintf(args, sizeof args, " %s %.9g %.9g %.9g %.9g %.9g %.9g 2>&1", up, p.x, p.y, p.z,
                MoundTerrain::kSize / 2, MoundTerrain::kCapDepth, t.flatBeyond());
  const std::string cmd = std::string(kPython) +
                          " '" GEOLUME_SOURCE_DIR "/tests/io/read_meshes.py' '" + dir.string() +
                          "'" + args;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return {-1, "cannot run " + cmd};
  std::string report;
  char buf[512];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) report.append(buf, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, cmd + "\n" + report};
}

TEST(MeshReaders, AssimpSeesTheTerrainAsMeant) {
  const MoundTerrain terrain;
  const struct {
    io::UpAxis up;
    const char* name;
  } cases[] = {{io::UpAxis::kY, "y"}, {io::UpAxis::kZ, "z"}};
  for (const auto& c : cases) {
    const cli::TempFolder dir("mesh-readers");
    for (const char* file : {"terrain.obj", "terrain.ply", "terrain.glb"})
      io::writeMeshFile(terrain.mesh, (dir.path() / file).string(), {c.up});
    ASSERT_TRUE(fs::exists(dir.path() / "terrain.mtl"));
    const auto [code, report] = readBack(dir.path(), c.name, terrain);
    EXPECT_EQ(code, 0) << "up " << c.name << ": " << report;
  }
}

// The reader script must fail on a file that breaks what it checks: an OBJ whose .mtl is gone
// (assimp logs the missing library) and a Z-up pair read as Y up.
TEST(MeshReaders, TheReaderCatchesBrokenFiles) {
  const MoundTerrain terrain;
  const cli::TempFolder dir("mesh-readers");
  for (const char* file : {"terrain.obj", "terrain.ply", "terrain.glb"})
    io::writeMeshFile(terrain.mesh, (dir.path() / file).string(), {io::UpAxis::kZ});
  auto [code, report] = readBack(dir.path(), "y", terrain);
  EXPECT_EQ(code, 1) << report;
  EXPECT_NE(report.find("highest point"), std::string::npos) << report;
  fs::remove(dir.path() / "terrain.mtl");
  std::tie(code, report) = readBack(dir.path(), "z", terrain);
  EXPECT_EQ(code, 1) << report;
  EXPECT_NE(report.find("obj: import errors"), std::string::npos) << report;
}

}  // namespace
