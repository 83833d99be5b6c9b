// End to end: the Tools rollout's workflows done natively by geolume on a saved scene. material
// leaves the terrain map in a physical material on the node; export with exportApply on leaves
// the baked set (colour, linear roughness, linear detail normal through a normal bump) instead, and
// with it off leaves the material alone. The saved scenes are read with tests/cli/scene_chunks.py.
#include <cstring>

#include "tests/cli/cli_run.h"

namespace {

using cli::fs::path;
using nlohmann::json;

const std::string kQuick =
    "--set terrain.resolution=40 --set terrain.erosionIters=5 --set terrain.droplets=5 "
    "--set terrain.useGPU=off --set terrain.exportRes=0 --set terrain.exportAO=off "
    "--set terrain.exportHeight=off --set terrain.exportLayers=off --set terrain.exportMasks=off ";

constexpr uint32_t kMaterialSuper = 0x0c00, kTexmapSuper = 0x0c10;
constexpr uint32_t kPhysical = 0x2d1f7a03, kBitmap = 0x2d1f7a02, kNormalBump = 0x2d1f7a04;
constexpr uint32_t kTerrainMapA = 0x7e41d2aa;

class WorkflowCli : public cli::TempFolderTest {
 protected:
  cli::RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2", .cwd = root_});
  }
  json targets(const path& scene) {
    const path out = root_ / ".targets";
    const std::string cmd = "/usr/bin/python3 '" GEOLUME_SOURCE_DIR
                            "/tests/cli/scene_chunks.py' targets '" +
                            scene.string() + "' >'" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return json::parse(cli::readText(out));
  }
  // The target the terrain node's material slot names.
  static const json& nodeMaterial(const json& t) {
    for (const json& e : t)
      if (e.contains("node") && e["node"] == "Terrain") return t.at(e["mtl"].get<int>());
    throw std::runtime_error("no terrain node");
  }
  static float floatAt(const std::string& hex, int index) {
    uint8_t bytes[4];
    for (int k = 0; k < 4; ++k)
      bytes[k] = uint8_t(std::stoi(hex.substr(size_t(index * 8 + k * 2), 2), nullptr, 16));
    float f;
    std::memcpy(&f, bytes, 4);
    return f;
  }
  static bool isClass(const json& e, uint32_t super, uint32_t a) {
    return e["class"][0] == super && e["class"][1] == a;
  }
  // The file name a saved bitmap map reads.
  static std::string bitmapFile(const json& e) {
    const std::string hex = e["own"]["0x0100"];
    std::string s;
    for (size_t i = 8; i + 1 < hex.size(); i += 2)
      s += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return s;
  }
};

TEST_F(WorkflowCli, MaterialLeavesTheTerrainMapInAPhysicalMaterial) {
  const cli::RunResult r = geolume(kQuick + "--save m.scene material");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "material \"Terrain layers\" in \"Terrain material\" on \"Terrain\"\n");
  const json t = targets(root_ / "m.scene");
  const json& mtl = nodeMaterial(t);
  ASSERT_TRUE(isClass(mtl, kMaterialSuper, kPhysical)) << mtl;
  EXPECT_EQ(mtl["name"], "Terrain material");
  EXPECT_FLOAT_EQ(floatAt(mtl["own"]["0x0100"], 0), 0.85f);
  const json& map = t.at(mtl["refs"][0].get<int>());
  EXPECT_TRUE(isClass(map, kTexmapSuper, kTerrainMapA)) << map;
  EXPECT_EQ(map["name"], "Terrain layers");

  // A second run on the saved scene finds the material instead of making another.
  const cli::RunResult again = geolume("--scene m.scene --save m.scene material");
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(targets(root_ / "m.scene").size(), t.size());
}

TEST_F(WorkflowCli, ExportAppliesTheBakedSetOnlyWhenAsked) {
  ASSERT_EQ(geolume(kQuick + "--save off.scene --set terrain.exportApply=off export off").code, 0);
  EXPECT_EQ(nodeMaterial(targets(root_ / "off.scene"))["name"], "Terrain material");

  const cli::RunResult r = geolume(kQuick + "--save on.scene export on");
  ASSERT_EQ(r.code, 0) << r.err;
  const json t = targets(root_ / "on.scene");
  const json& mtl = nodeMaterial(t);
  ASSERT_TRUE(isClass(mtl, kMaterialSuper, kPhysical)) << mtl;
  EXPECT_EQ(mtl["name"], "Terrain baked set");
  EXPECT_FLOAT_EQ(floatAt(mtl["own"]["0x0100"], 1), 1.0f);  // bump amount
  const json& colour = t.at(mtl["refs"][0].get<int>());
  const json& rough = t.at(mtl["refs"][1].get<int>());
  const json& bump = t.at(mtl["refs"][2].get<int>());
  ASSERT_TRUE(isClass(colour, kTexmapSuper, kBitmap));
  ASSERT_TRUE(isClass(rough, kTexmapSuper, kBitmap));
  ASSERT_TRUE(isClass(bump, kTexmapSuper, kNormalBump));
  const json& normal = t.at(bump["refs"][0].get<int>());
  ASSERT_TRUE(isClass(normal, kTexmapSuper, kBitmap));
  EXPECT_EQ(bitmapFile(colour), "on/Terrain_color.png");
  EXPECT_EQ(bitmapFile(rough), "on/Terrain_roughness.png");
  // The mesh carries the coarse relief: the bump is the detail normal map, not the whole normal.
  EXPECT_EQ(bitmapFile(normal), "on/Terrain_normal_detail.png");
  EXPECT_FLOAT_EQ(floatAt(colour["own"]["0x0101"], 0), 0.0f);
  EXPECT_FLOAT_EQ(floatAt(rough["own"]["0x0101"], 0), 1.0f);
  EXPECT_FLOAT_EQ(floatAt(normal["own"]["0x0101"], 0), 1.0f);
}

TEST_F(WorkflowCli, ExportWithoutAColourFileLeavesTheMaterial) {
  const cli::RunResult r =
      geolume(kQuick + "--set terrain.exportColor=off --save s.scene export x");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nodeMaterial(targets(root_ / "s.scene"))["name"], "Terrain material");
}

}  // namespace
