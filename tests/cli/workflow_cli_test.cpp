// End to end: the Tools rollout's workflows done natively by geolume on a saved scene. material
// leaves the terrain map in a physical material on the node; export with exportApply on leaves
// the baked set (colour, linear roughness, linear detail normal through a normal bump) instead, and
// with it off leaves the material alone. The saved scenes are read with tests/cli/scene_chunks.py.
#include <cstring>

#include "tests/cli/cli_run.h"

namespace {

using cli::fs::path;
using nlohmann::json;

// The tests append their own options and command directly to this string, so it has to end in a
// space. It leaves colour, roughness and detail normal output alone, because the export tests read
// those files back.
const std::string kQuick =
    "--set terrain.resolution=40 --set terrain.erosionIters=5 --set terrain.droplets=5 "
    "--set terrain.useGPU=off --set terrain.exportRes=0 --set terrain.exportAO=off "
    "--set terrain.exportHeight=off --set terrain.exportLayers=off --set terrain.exportMasks=off ";

// Matched by isClass: the super value against element 0 of a target's "class" array, the others
// against element 1.
constexpr uint32_t kMaterialSuper = 0x0c00, kTexmapSuper = 0x0c10;
constexpr uint32_t kPhysical = 0x2d1f7a03, kBitmap = 0x2d1f7a02, kNormalBump = 0x2d1f7a04;
constexpr uint32_t kTerrainMapA = 0x7e41d2aa;

class WorkflowCli : public cli::TempFolderTest {
 protected:
  // File names in args are relative to root_, the same folder the tests later read the saved
  // scenes and images from.
  cli::RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2", .cwd = root_});
  }
  // Returns the script's output as an array of targets. The numbers under "mtl", "refs" and
  // "object" are indexes into that same array, so links are followed with t.at(index). The result
  // no longer depends on the .targets file, which the next call overwrites.
  json targets(const path& scene) {
    const path out = root_ / ".targets";
    // GEOLUME_SOURCE_DIR is a string literal that the compiler joins to its neighbours, hence no
    // plus signs around it. The single quotes keep paths with spaces in one piece.
    const std::string cmd = "/usr/bin/python3 '" GEOLUME_SOURCE_DIR
                            "/tests/cli/scene_chunks.py' targets '" +
                            scene.string() + "' >'" + out.string() + "'";
    // An ASSERT can't be used in a function that returns a value. If the script fails, the EXPECT
    // records it and parsing incomplete output then throws, which also fails the test.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return json::parse(cli::readText(out));
  }
  // The target the terrain node's material slot names.
  static const json& nodeMaterial(const json& t) {
    // The result refers into t, so t has to outlive it; a temporary t serves only within one
    // expression. An index outside the array makes at() throw.
    for (const json& e : t)
      if (e.contains("node") && e["node"] == "Terrain") return t.at(e["mtl"].get<int>());
    throw std::runtime_error("no terrain node");
  }
  // Each float takes 8 hex digits, two per byte in stored order, so index 1 starts at digit 8. On
  // a little-endian machine "0000803f" gives 1.0. A string too short for the index makes substr or
  // stoi throw.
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
    // The first 8 digits, 4 bytes, come before the text and are skipped. After that each pair is
    // one character: "6f6e" gives "on".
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
  // Kept in a variable because mtl and map below are references into it.
  const json t = targets(root_ / "m.scene");
  const json& mtl = nodeMaterial(t);
  ASSERT_TRUE(isClass(mtl, kMaterialSuper, kPhysical)) << mtl;
  EXPECT_EQ(mtl["name"], "Terrain material");
  EXPECT_FLOAT_EQ(floatAt(mtl["own"]["0x0100"], 0), 0.85f);
  // Slot 0 of the material is also where the baked set puts its colour bitmap in the export test.
  const json& map = t.at(mtl["refs"][0].get<int>());
  EXPECT_TRUE(isClass(map, kTexmapSuper, kTerrainMapA)) << map;
  EXPECT_EQ(map["name"], "Terrain layers");

  // A second run on the saved scene finds the material instead of making another.
  const cli::RunResult again = geolume("--scene m.scene --save m.scene material");
  ASSERT_EQ(again.code, 0) << again.err;
  // t was parsed before the second run overwrote m.scene, so an equal count means that no target
  // was added.
  EXPECT_EQ(targets(root_ / "m.scene").size(), t.size());
}

TEST_F(WorkflowCli, ExportAppliesTheBakedSetOnlyWhenAsked) {
  // The last word is the output folder, not a switch: the run further down with "export on" writes
  // on/Terrain_color.png.
  ASSERT_EQ(geolume(kQuick + "--save off.scene --set terrain.exportApply=off export off").code, 0);
  EXPECT_EQ(nodeMaterial(targets(root_ / "off.scene"))["name"], "Terrain material");

  // exportApply isn't set here, so this part also depends on it being on by default.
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
  // The normal map sits one level deeper than the other two: material slot 2 holds the bump, and
  // the bump's slot 0 holds the bitmap.
  const json& normal = t.at(bump["refs"][0].get<int>());
  ASSERT_TRUE(isClass(normal, kTexmapSuper, kBitmap));
  EXPECT_EQ(bitmapFile(colour), "on/Terrain_color.png");
  EXPECT_EQ(bitmapFile(rough), "on/Terrain_roughness.png");
  // The mesh carries the coarse relief: the bump is the detail normal map, not the whole normal.
  EXPECT_EQ(bitmapFile(normal), "on/Terrain_normal_detail.png");
  // The first float of chunk 0x0101 is 0 on the colour map and 1 on the two maps that are kept
  // linear.
  EXPECT_FLOAT_EQ(floatAt(colour["own"]["0x0101"], 0), 0.0f);
  EXPECT_FLOAT_EQ(floatAt(rough["own"]["0x0101"], 0), 1.0f);
  EXPECT_FLOAT_EQ(floatAt(normal["own"]["0x0101"], 0), 1.0f);
}

TEST_F(WorkflowCli, ExportWithoutAColourFileLeavesTheMaterial) {
  // exportApply keeps its default here, so the missing colour file alone stops the set from being
  // applied. The export still succeeds.
  const cli::RunResult r =
      geolume(kQuick + "--set terrain.exportColor=off --save s.scene export x");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nodeMaterial(targets(root_ / "s.scene"))["name"], "Terrain material");
}

}  // namespace

namespace {

using cli::fs::path;
using nlohmann::json;

constexpr uint32_t kGeomSuper = 0x0010, kScatterA = 0x7e41d2ab;

// The buttons' workflows, run and read back as the workflow tests above do.
class WorkflowButtonsCli : public WorkflowCli {
 protected:
  // Gives null when no node has the name, so that a test can assert on it. The pointer is into t
  // and lasts only as long as t.
  static const json* node(const json& t, const std::string& name) {
    for (const json& e : t)
      if (e.contains("node") && e["node"] == name) return &e;
    return nullptr;
  }
  // The sample of one mask field at the terrain's centre (painted: index 0..7 of "painted").
  double centre(const std::string& scene, const char* field, int painted = -1) {
    // Runs without --save, so sampling leaves the scene file as it was.
    const cli::RunResult r = geolume("--scene " + scene + " masks 0.5 0.5");
    EXPECT_EQ(r.code, 0) << r.err;
    const json j = json::parse(r.out);
    return painted < 0 ? j[field].get<double>() : j[field][painted].get<double>();
  }
};

TEST_F(WorkflowButtonsCli, ClearButtonsEmptyTheSculptAndThePaintInOneUndoStep) {
  ASSERT_EQ(geolume(kQuick + "--save plain.scene status").code, 0);
  const cli::RunResult raise = geolume(kQuick + "--save s.scene sculpt raise 0.5 0.5 300 1");
  ASSERT_EQ(raise.code, 0) << raise.err;
  // The command counts layers from 1 and the JSON array from 0, so paint 2 shows up as painted
  // index 1.
  const cli::RunResult paint2 = geolume("--scene s.scene --save s.scene paint 2 0.5 0.5 300 1");
  ASSERT_EQ(paint2.code, 0) << paint2.err;
  const double flat = centre("plain.scene", "height");
  const double raised = centre("s.scene", "height");
  // Without a clear rise here, the later check that clearing brings back the flat height would
  // prove nothing.
  ASSERT_GT(raised, flat + 0.01);
  ASSERT_GT(centre("s.scene", "painted", 1), 0.5);

  // Each clear starts from s.scene and saves under another name, so s.scene keeps both the sculpt
  // and the paint for the runs that follow.
  const cli::RunResult sculpt = geolume("--scene s.scene --save a.scene tools clear-sculpt");
  ASSERT_EQ(sculpt.code, 0) << sculpt.err;
  EXPECT_EQ(sculpt.out, "cleared the sculpt offsets (undo step \"Clear terrain layer\")\n");
  EXPECT_DOUBLE_EQ(centre("a.scene", "height"), flat);
  EXPECT_GT(centre("a.scene", "painted", 1), 0.5);  // the paint stays

  const cli::RunResult paint = geolume("--scene s.scene --save b.scene tools clear-paint");
  ASSERT_EQ(paint.code, 0) << paint.err;
  EXPECT_EQ(centre("b.scene", "painted", 1), 0.0);
  EXPECT_DOUBLE_EQ(centre("b.scene", "height"), raised);  // the sculpt stays

  // One undo step: undo in the same call gives the scene back as it was.
  const cli::RunResult undone = geolume("--scene s.scene --save c.scene tools clear-sculpt undo");
  ASSERT_EQ(undone.code, 0) << undone.err;
  EXPECT_NE(undone.out.find("undo: Clear terrain layer\n"), std::string::npos) << undone.out;
  EXPECT_DOUBLE_EQ(centre("c.scene", "height"), raised);
}

TEST_F(WorkflowButtonsCli, MaterialAndScatterWorkflowsLeaveWhatTheirScriptsMake) {
  const cli::RunResult m = geolume(kQuick + "--save m.scene workflow material");
  ASSERT_EQ(m.code, 0) << m.err;
  EXPECT_EQ(m.out, "material \"Terrain layers\" in \"Terrain material\" on \"Terrain\"\n");
  const json t = targets(root_ / "m.scene");
  const json* terrain = node(t, "Terrain");
  ASSERT_TRUE(terrain);
  EXPECT_EQ(t.at((*terrain)["mtl"].get<int>())["name"], "Terrain material");

  const cli::RunResult s = geolume("--scene m.scene --save s.scene workflow scatter");
  ASSERT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(s.out, "scatter \"Terrain_scatter\" on \"Terrain\"\n");
  const json t2 = targets(root_ / "s.scene");
  const json* scatter = node(t2, "Terrain_scatter");
  ASSERT_TRUE(scatter) << t2;
  const json& object = t2.at((*scatter)["object"].get<int>());
  EXPECT_EQ(object["class"][0], kGeomSuper);
  EXPECT_EQ(object["class"][1], kScatterA);
  // The script makes a new scatter each time, with a unique name.
  const cli::RunResult again = geolume("--scene s.scene workflow scatter");
  // The first scatter is already in s.scene, so its name is taken and the new one gets the suffix
  // 001.
  EXPECT_EQ(again.out, "scatter \"Terrain_scatter001\" on \"Terrain\"\n");
}

TEST_F(WorkflowButtonsCli, BakeWorkflowBakesAndAppliesTheImageOrAsksForTheMaterial) {
  // This scene has no terrain material yet, so the bake has to stop with the error before it
  // writes an image.
  const cli::RunResult none = geolume(kQuick + "workflow bake b.png --res 32");
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "geolume: error: Press 'Make terrain material' first.\n");
  EXPECT_FALSE(cli::fs::exists(root_ / "b.png"));

  ASSERT_EQ(geolume(kQuick + "--save m.scene material").code, 0);
  const cli::RunResult r = geolume("--scene m.scene --save b.scene workflow bake b.png --res 32");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Baked 32 x 32 to b.png and applied as a Physical Material (works in every renderer, "
            "Orvashel Render included).\n");
  const auto [code, size] = cli::shellIn(
      root_, "/usr/bin/python3 -c \"from PIL import Image; print(Image.open('b.png').size)\"");
  EXPECT_EQ(code, 0) << size;
  EXPECT_EQ(size, "(32, 32)\n");
  const json t = targets(root_ / "b.scene");
  const json& mtl = t.at((*node(t, "Terrain"))["mtl"].get<int>());
  // The single baked image gets its own material name, distinct from the "Terrain baked set" that
  // export applies.
  EXPECT_EQ(mtl["name"], "Terrain baked");
}

TEST_F(WorkflowButtonsCli, ExportWorkflowMakesTheMaterialExportsAndAppliesTheSet) {
  // Unlike the bake, this starts from a scene without a material and still succeeds, because the
  // workflow makes one first.
  const cli::RunResult r = geolume(kQuick + "--save e.scene workflow export set");
  ASSERT_EQ(r.code, 0) << r.err;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(r.out.rfind("OK ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("set/Terrain_color.png\n"), std::string::npos) << r.out;
  EXPECT_TRUE(cli::fs::is_regular_file(root_ / "set" / "Terrain_color.png"));
  const json t = targets(root_ / "e.scene");
  EXPECT_EQ(t.at((*node(t, "Terrain"))["mtl"].get<int>())["name"], "Terrain baked set");
}

}  // namespace
