// The tools interface as scripts reach it: registered by name, its six functions with their ids,
// argument names and types in order; status of a terrain before and after its first build;
// masks; the bake and export through the interface, and what each answers for nodes and maps
// of other kinds.
#include <gtest/gtest.h>

#include <memory>

#include "common/bake_sc.h"
#include "host/core.h"
#include "host/function_publish.h"
#include "scatter/terrain_scatter.h"
#include "tests/tools/tools_fixture.h"
#include "tools/terrain_tools.h"

namespace {

using namespace toolstest;

class ToolsInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    theScene().clear();
    useAtomicFileOutput();
  }
  // Found by name as scripts find it (and the same object the plug-in registered).
  FPInterface& tools() {
    FPInterface* f = findCoreInterface("OrvashelTerrainTools");
    EXPECT_EQ(f, &terrainTools());
    return terrainTools();
  }
  FPValue call(const std::string& fn, const std::vector<FPValue>& args) {
    std::string error;
    FPValue v = callFunction(tools(), fn, args, &error);
    EXPECT_TRUE(error.empty()) << error;
    return v;
  }
  cli::TempFolder tmp_{"tools"};
};

TEST_F(ToolsInterface, PublishesItsFunctions) {
  EXPECT_EQ(GetCOREInterface(Interface_ID{0x5c2a7e91, 0x2d6b4f13}), &tools());
  using T = FPType;
  const struct {
    int id;
    const char* name;
    FPType result;
    std::vector<std::pair<std::string, FPType>> args;
  } want[] = {
      {0, "bake", T::kBool, {{"map", T::kTexmap}, {"resolution", T::kInt}, {"file", T::kString}}},
      {1, "status", T::kString, {{"terrain", T::kNode}}},
      {2, "masks", T::kFloatArray, {{"terrain", T::kNode}, {"u", T::kFloat}, {"v", T::kFloat}}},
      {3, "scatterStatus", T::kString, {{"scatter", T::kNode}}},
      {4,
       "paint",
       T::kBool,
       {{"terrain", T::kNode},
        {"layer", T::kInt},
        {"u", T::kFloat},
        {"v", T::kFloat},
        {"radius", T::kFloat},
        {"strength", T::kFloat}}},
      {5,
       "exportTextures",
       T::kString,
       {{"terrain", T::kNode}, {"map", T::kTexmap}, {"folder", T::kString}}},
  };
  const auto& fns = tools().functions();
  ASSERT_EQ(fns.size(), std::size(want));
  for (size_t i = 0; i < fns.size(); ++i) {
    EXPECT_EQ(fns[i].id, want[i].id);
    EXPECT_EQ(fns[i].name, want[i].name);
    EXPECT_EQ(fns[i].result, want[i].result) << want[i].name;
    ASSERT_EQ(fns[i].args.size(), want[i].args.size()) << want[i].name;
    for (size_t k = 0; k < fns[i].args.size(); ++k) {
      EXPECT_EQ(fns[i].args[k].name, want[i].args[k].first);
      EXPECT_EQ(fns[i].args[k].type, want[i].args[k].second);
    }
  }
  std::string error;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(callFunction(tools(), "status", {}, &error)));
  EXPECT_FALSE(error.empty());
}

TEST_F(ToolsInterface, StatusBeforeAndAfterTheFirstBuild) {
  ExportTerrain t;
  EXPECT_EQ(std::get<std::string>(call("status", {t.node})),
            "grid=0 device= ms=0.0 river=0 renderGrid=0 renderMs=0.0 camDist=0.0 vpTex=0 "
            "vpMs=0.0 vpTexels=0 paintRes=0");
  t.t->UpdateMesh(0);
  const std::string line = std::get<std::string>(call("status", {t.node}));
  char want[256];
  std::snprintf(want, sizeof want, "grid=40 device=CPU ms=%.1f river=0 ", t.t->viewResult.solveMs);
  EXPECT_EQ(line.rfind(want, 0), 0u) << line;
  EXPECT_EQ(std::get<std::string>(call("status", {static_cast<INode*>(nullptr)})), "");
}

TEST_F(ToolsInterface, MasksAreNineValuesOfTheSample) {
  ExportTerrain t;
  EXPECT_TRUE(std::get<std::vector<float>>(call("masks", {t.node, 0.3f, 0.6f})).empty());
  t.t->UpdateMesh(0);
  const std::vector<float> m = std::get<std::vector<float>>(call("masks", {t.node, 0.3f, 0.6f}));
  MaskSample s;
  ASSERT_TRUE(sampleMasks(t.t->query(), 0.3f, 0.6f, s));
  const std::vector<float> want = {s.slopeDegrees, s.height,     s.wetness,
                                   s.deposition,   s.river,      s.painted[0],
                                   s.painted[1],   s.painted[2], s.painted[3]};
  EXPECT_EQ(m, want);
  INode* scatter = theScene().CreateObjectNode(new TerrainScatter(), "Scatter");
  EXPECT_TRUE(std::get<std::vector<float>>(call("masks", {scatter, 0.3f, 0.6f})).empty());
  EXPECT_EQ(std::get<std::string>(call("scatterStatus", {t.node})), "");
  EXPECT_EQ(std::get<std::string>(call("scatterStatus", {scatter})), "");
}

// Layers outside 0..8 are refused with nothing changed; a valid one stamps through the brush.
TEST_F(ToolsInterface, PaintRefusesLayersOutsideZeroToEight) {
  ExportTerrain t;
  t.t->UpdateMesh(0);
  for (int layer : {-1, 9})
    EXPECT_FALSE(std::get<bool>(call("paint", {t.node, layer, 0.5f, 0.5f, 20.0f, 1.0f})));
  EXPECT_TRUE(t.t->paintTexels.empty());
  EXPECT_TRUE(std::get<bool>(call("paint", {t.node, 3, 0.5f, 0.5f, 20.0f, 1.0f})));
  EXPECT_FALSE(t.t->paintTexels.empty());
}

TEST_F(ToolsInterface, BakeAndExportThroughTheInterface) {
  ExportTerrain t;
  t.t->UpdateMesh(0);
  const fs::path file = tmp_.path() / "bake.png";
  TerrainMap stranger;
  Texmap plain;
  EXPECT_FALSE(std::get<bool>(call("bake", {static_cast<Texmap*>(&plain), 64, file.string()})));
  EXPECT_FALSE(
      std::get<bool>(call("bake", {static_cast<Texmap*>(t.map.get()), 64, std::string()})));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(std::get<bool>(call("bake", {static_cast<Texmap*>(t.map.get()), 64, file.string()})));
  EXPECT_EQ(readImage(file).width, 64);

  t.set({.ao = true});
  const std::string report = std::get<std::string>(
      call("exportTextures", {t.node, static_cast<Texmap*>(t.map.get()), tmp_.path().string()}));
  EXPECT_EQ(firstLine(report).rfind("OK 1 files", 0), 0u) << report;
  EXPECT_EQ(std::get<std::string>(call(
                "exportTextures", {t.node, static_cast<Texmap*>(&plain), tmp_.path().string()})),
            "ERROR: no terrain material - press Make terrain material first");
}

}  // namespace
