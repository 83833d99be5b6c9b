// The material map as a host object: its block and rollouts, sub-map slots, Update and validity,
// the change rules (revision, mapRev, the stored terrain handle), the terrain validator, the
// painted layers' own looks, cloning, and saving with the scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/bitmap_tex.h"
#include "host/class_directory.h"
#include "host/core.h"
#include "host/message_loop.h"
#include "host/physical_mtl.h"
#include "host/rollout.h"
#include "host/scene_file.h"
#include "host/shape.h"
#include "material/terrain_map_desc.h"
#include "material_fixture.h"
#include "terrain/terrain_desc.h"

namespace {

using namespace map_param;
using mattest::HandTerrain;

// A sub-map that counts how often the material updates it (it does so only while re-reading).
class CountingMap : public Texmap {
 public:
  void Update(TimeValue, Interval&) override { ++updates; }
  int updates = 0;
};

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override { theScene().clear(); }
  void TearDown() override { theScene().clear(); }
};

TEST_F(MapTest, IdentityAndBlock) {
  std::unique_ptr<TerrainMap> map(new TerrainMap());
  EXPECT_EQ(map->ClassID(), Class_ID(0x7e41d2aa, 0x51c3e0d7));
  EXPECT_EQ(map->SuperClassID(), 3088u);
  EXPECT_EQ(map->GetClassName(), "OrvashelTerrainMap");
  EXPECT_EQ(map->SubAnimName(0), "Parameters");
  EXPECT_EQ(map->NumRefs(), 1);
  ASSERT_NE(map->pblock, nullptr);
  const ParamBlockDesc2& desc = *map->pblock->GetDesc();
  EXPECT_EQ(desc.ID(), 0);
  EXPECT_EQ(desc.InternalName(), "params");
  EXPECT_EQ(desc.Count(), 60);
  EXPECT_EQ(desc.ClassDescriptor(), terrainMapDesc());
  // A few rows as artists see them.
  const struct {
    const char* name;
    ParamType type;
    float def;
  } rows[] = {{"rockStart", ParamType::kFloat, 30.0f},  {"snowFeather", ParamType::kFloat, 0.06f},
              {"strataBands", ParamType::kInt, 40.0f},  {"triplanar", ParamType::kBool, 1.0f},
              {"vpRes", ParamType::kInt, 1.0f},         {"p8Tile", ParamType::kFloat, 200.0f},
              {"terrainHandle", ParamType::kInt, 0.0f}, {"mapRev", ParamType::kInt, 0.0f}};
  for (const auto& r : rows) {
    const ParamDef* d = desc.FindParam(r.name);
    ASSERT_NE(d, nullptr) << r.name;
    EXPECT_EQ(d->type, r.type) << r.name;
    EXPECT_FLOAT_EQ(r.type == ParamType::kFloat ? d->fdef : float(d->idef), r.def) << r.name;
    EXPECT_EQ(d->animatable(), r.type == ParamType::kFloat) << r.name;
  }
  EXPECT_EQ(map->pblock->GetColor(paintColorId(4)), (Color{0.42f, 0.3f, 0.22f}));
  EXPECT_EQ(desc.GetParamDef(kOutput)->ui.items.size(), 24u);
  EXPECT_EQ(desc.GetParamDef(kOutput)->ui.items[15], "Close-up detail height");
  EXPECT_TRUE(desc.GetParamDef(kTerrainNode)->flags & kParamNoReference);
}

TEST_F(MapTest, TwoRolloutsWithTheirGroups) {
  const std::vector<Rollout> r = buildRollouts(terrainMapParamBlockDesc());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].title, "Orvashel Terrain Material");
  EXPECT_TRUE(r[0].open);
  EXPECT_EQ(r[1].title, "Painted layers");
  EXPECT_FALSE(r[1].open);
  EXPECT_EQ(r[0].groupTitles(), (std::vector<std::string>{"Source", "Rules", "Grass", "Rock",
                                                          "Sand", "Snow", "Riverbed"}));
  EXPECT_EQ(r[1].groupTitles().size(), 8u);
  EXPECT_EQ(r[1].groupTitles()[7], "Paint 8");
  EXPECT_EQ(r[0].paramsInGroup(0), (std::vector<ParamId>{kTerrainNode, kOutput, kVpRes}));
  EXPECT_EQ(r[0].paramsInGroup(3), (std::vector<ParamId>{kRockColor, kRockMap, kRockTile}));
  const std::vector<ParamId> rules = r[0].paramsInGroup(1);
  EXPECT_EQ(rules.size(), 16u);
  EXPECT_EQ(rules.front(), kRockStart);
  EXPECT_EQ(rules[rules.size() - 2], kTriplanar);
  EXPECT_EQ(rules.back(), kHeightBlend);
  EXPECT_EQ(r[0].labelOf(kRockEnd)->text, "Full rock at (deg):");
  EXPECT_EQ(r[0].controlOf(kTriplanar)->text, "Triplanar maps on cliffs");
  // The hidden integers have no control.
  EXPECT_EQ(r[0].controlOf(kMapRev), nullptr);
  EXPECT_EQ(r[0].controlOf(kTerrainHandle), nullptr);
  for (const Rollout& ro : r) EXPECT_LE(ro.contentBottom(), ro.height) << ro.title;
}

TEST_F(MapTest, SubMapSlots) {
  std::unique_ptr<TerrainMap> map(new TerrainMap());
  EXPECT_EQ(map->NumSubTexmaps(), 13);
  const char* names[] = {"Grass",   "Rock",    "Sand",    "Snow",    "Riverbed",
                         "Paint 1", "Paint 2", "Paint 3", "Paint 4", "Paint 5",
                         "Paint 6", "Paint 7", "Paint 8"};
  for (int s = 0; s < 13; ++s) {
    EXPECT_EQ(map->GetSubTexmapSlotName(s), names[s]);
    auto* bitmap = new BitmapTex();
    map->SetSubTexmap(s, bitmap);
    EXPECT_EQ(map->GetSubTexmap(s), bitmap);
    EXPECT_EQ(map->pblock->GetTexmap(slotParam(s)), bitmap);
  }
  EXPECT_EQ(map->pblock->GetTexmap(kP1Color + 22), map->GetSubTexmap(12));  // p8Map
  for (int s : {-1, 13, 100}) {
    EXPECT_EQ(map->GetSubTexmap(s), nullptr);
    EXPECT_EQ(map->GetSubTexmapSlotName(s), "");
    const int before = map->revision();
    BitmapTex stray;
    map->SetSubTexmap(s, &stray);  // ignored
    EXPECT_EQ(map->revision(), before);
  }
}

TEST_F(MapTest, UpdateFillsTheSettingsAndKeepsThemWhileValid) {
  std::unique_ptr<TerrainMap> map(new TerrainMap());
  EXPECT_TRUE(map->Validity(0).IsForever());
  map->pblock->SetValue(kRockEnd, 0, 55.0f);
  map->pblock->SetValue(kStrataBands, 0, 7);
  map->pblock->SetValue(paintColorId(1), 0, Color{1, 0, 0});
  Interval valid = Interval::Forever();
  map->Update(0, valid);
  EXPECT_TRUE(valid.IsForever());
  EXPECT_EQ(map->settings().rockEnd, 55.0f);
  EXPECT_EQ(map->settings().strataBands, 7);
  EXPECT_EQ(map->settings().painted[1].colour, (Color{1, 0, 0}));
  EXPECT_EQ(map->settings().terrainNode, nullptr);
  // An animated rule narrows the validity to the instant and is read at each time.
  GetCOREInterface()->SetAnimateMode(true);
  map->pblock->SetValue(kSnowLine, framesToTicks(10), 0.2f);
  GetCOREInterface()->SetAnimateMode(false);
  valid = Interval::Forever();
  map->Update(framesToTicks(10), valid);
  EXPECT_EQ(valid, Interval::Instant(framesToTicks(10)));
  EXPECT_FLOAT_EQ(map->settings().snowLine, 0.2f);
  valid = Interval::Forever();
  map->Update(0, valid);
  EXPECT_FLOAT_EQ(map->settings().snowLine, 0.72f);
  map->Reset();
  valid = Interval::Forever();
  map->Update(0, valid);
  EXPECT_EQ(valid, Interval::Instant(0));
}

TEST_F(MapTest, ChangeRules) {
  HandTerrain a(
      9, [](int, int) { return 0.0f; }, 1000.0f, "A");
  std::unique_ptr<TerrainMap> map(new TerrainMap());
  Interval valid;
  map->Update(0, valid);
  const int r0 = map->revision();
  EXPECT_EQ(r0, 1);
  // mapRev: read again, revision kept.
  map->pblock->SetValue(kRockEnd, 0, 50.0f);
  valid = Interval::Forever();
  map->Update(0, valid);
  const int r1 = map->revision();
  map->pblock->SetValue(kMapRev, 0, 1);
  EXPECT_EQ(map->revision(), r1);
  EXPECT_EQ(r1, r0 + 1);
  // Any other parameter moves the revision on.
  map->pblock->SetValue(kWetDarken, 0, 0.1f);
  EXPECT_EQ(map->revision(), r1 + 1);
  // Picking the terrain stores its handle; clearing it stores 0.
  ASSERT_TRUE(map->pblock->SetValue(kTerrainNode, 0, a.node));
  EXPECT_EQ(map->pblock->GetInt(kTerrainHandle), int(a.node->GetHandle()));
  valid = Interval::Forever();
  map->Update(0, valid);
  EXPECT_EQ(map->settings().terrainNode, a.node);
  ASSERT_TRUE(map->pblock->SetValue(kTerrainNode, 0, static_cast<INode*>(nullptr)));
  EXPECT_EQ(map->pblock->GetInt(kTerrainHandle), 0);
  // A sub-map changing its image invalidates the map.
  auto* bitmap = new BitmapTex();
  map->SetSubTexmap(0, bitmap);
  valid = Interval::Forever();
  map->Update(0, valid);
  const int before = map->revision();
  const std::string png = mattest::writeTestPng("grey.png", 1, 1, 1, {128});
  ASSERT_TRUE(bitmap->SetMapName(png));
  EXPECT_GT(map->revision(), before);
}

TEST_F(MapTest, TheTerrainsRefreshBumpsMapRevWithoutAFullRedraw) {
  HandTerrain a(9, [](int, int) { return 0.0f; });
  auto* map = mattest::linkedMap(a.node);
  auto* mtl = new PhysicalMtl();
  mtl->setBaseColorMap(map);
  a.node->SetMtl(mtl);
  auto* counter = new CountingMap();
  map->SetSubTexmap(4, counter);
  Interval valid;
  map->Update(0, valid);
  map->Update(0, valid);
  EXPECT_EQ(counter->updates, 1);  // valid: not read again
  const int revision = map->revision();
  queueMaterialRefresh(a.t);
  theMessageLoop().runUntilIdle();
  EXPECT_EQ(map->pblock->GetInt(kMapRev), 1);
  EXPECT_EQ(map->revision(), revision);
  map->Update(0, valid);
  EXPECT_EQ(counter->updates, 2);  // the bump emptied the validity
}

TEST_F(MapTest, TerrainValidatorTakesTerrainsOnly) {
  HandTerrain a(9, [](int, int) { return 0.0f; });
  INode* spline = theScene().CreateObjectNode(new SplineShape(), "Spline");
  INode* empty = theScene().CreateObjectNode(nullptr, "Empty");
  std::unique_ptr<TerrainMap> map(new TerrainMap());
  EXPECT_TRUE(map->pblock->SetValue(kTerrainNode, 0, a.node));
  EXPECT_FALSE(map->pblock->SetValue(kTerrainNode, 0, spline));
  EXPECT_FALSE(map->pblock->SetValue(kTerrainNode, 0, empty));
  EXPECT_EQ(map->pblock->GetINode(kTerrainNode), a.node);
}

TEST_F(MapTest, PaintedLayerTwoLooksLikeGrassUntilItHasAMap) {
  HandTerrain t(9, [](int, int) { return 0.0f; });
  t.t->paintResolution = 2;
  t.t->paintTexels.assign(2 * 2 * 8, 0);
  for (int i = 0; i < 4; ++i) t.t->paintTexels[i * 8 + 1] = 255;  // layer 2 everywhere
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(t.node));
  map->pblock->SetValue(paintColorId(1), 0, Color{1.0f, 0.0f, 1.0f});
  Interval valid;
  map->Update(0, valid);
  EXPECT_FALSE(map->settings().ownLook[1]);
  EXPECT_TRUE(map->settings().ownLook[4]);
  mat::LayerWeights lw;
  float wet;
  MaskSample s;
  ASSERT_TRUE(map->layerWeights(t.t, 0.5f, 0.5f, lw, wet, s));
  EXPECT_FLOAT_EQ(lw.w[mat::kGrass], 1.0f);
  const AColor grassLook = mattest::shadeAt(*map, 0.5f, 0.5f);
  EXPECT_LT(grassLook.b, grassLook.g);  // grass green, not the magenta swatch
  map->SetSubTexmap(6, new BitmapTex());
  valid = Interval::Forever();
  map->Update(0, valid);
  EXPECT_TRUE(map->settings().ownLook[1]);
  ASSERT_TRUE(map->layerWeights(t.t, 0.5f, 0.5f, lw, wet, s));
  EXPECT_FLOAT_EQ(lw.w[mat::kPainted1 + 1], 1.0f);
}

TEST_F(MapTest, CloneCopiesTheBlockAndStandsAlone) {
  std::unique_ptr<TerrainMap> map(new TerrainMap());
  map->SetName("Terrain layers");
  map->pblock->SetValue(kRockStart, 0, 12.0f);
  RemapDir remap;
  std::unique_ptr<TerrainMap> copy(static_cast<TerrainMap*>(map->Clone(remap)));
  ASSERT_NE(copy->pblock, map->pblock);
  EXPECT_EQ(copy->GetName(), "Terrain layers");
  EXPECT_EQ(copy->pblock->GetFloat(kRockStart), 12.0f);
  copy->pblock->SetValue(kRockStart, 0, 20.0f);
  EXPECT_EQ(map->pblock->GetFloat(kRockStart), 12.0f);
}

TEST_F(MapTest, SavedWithTheSceneItFindsItsTerrainThroughTheHandle) {
  theClassDirectory().addClass(terrainDesc());
  theClassDirectory().addClass(terrainMapDesc());
  auto* terrain = new TerrainObject();
  terrain->pblock->SetValue(1 /* resolution */, 0, 17);
  terrain->pblock->SetValue(10 /* erosionIters */, 0, 2);
  terrain->pblock->SetValue(42 /* droplets */, 0, 0);
  terrain->pblock->SetValue(22 /* useGPU */, 0, 0);
  INode* node = theScene().CreateObjectNode(terrain, "Terrain");
  auto* map = mattest::linkedMap(node);
  map->SetName("Terrain layers");
  map->pblock->SetValue(kSnowSlope, 0, 33.0f);
  const std::string png = mattest::writeTestPng("saved.png", 1, 1, 3, {10, 20, 30});
  auto* bitmap = new BitmapTex();
  ASSERT_TRUE(bitmap->SetMapName(png));
  map->SetSubTexmap(2, bitmap);
  auto* mtl = new PhysicalMtl();
  mtl->setBaseColorMap(map);
  node->SetMtl(mtl);
  terrain->BuildMesh(0);
  const uint32_t handle = node->GetHandle();

  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(saveSceneToBytes(file, &error)) << error;
  ASSERT_TRUE(loadSceneFromBytes(file.data(), file.size(), &error)) << error;
  INode* loaded = theScene().GetINodeByName("Terrain");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetHandle(), handle);
  auto* lm = dynamic_cast<PhysicalMtl*>(loaded->GetMtl());
  ASSERT_NE(lm, nullptr);
  auto* lmap = dynamic_cast<TerrainMap*>(lm->baseColorMap());
  ASSERT_NE(lmap, nullptr);
  EXPECT_EQ(lmap->GetName(), "Terrain layers");
  EXPECT_EQ(lmap->pblock->GetFloat(kSnowSlope), 33.0f);
  EXPECT_EQ(lmap->pblock->GetInt(kTerrainHandle), int(handle));
  auto* lbitmap = dynamic_cast<BitmapTex*>(lmap->GetSubTexmap(2));
  ASSERT_NE(lbitmap, nullptr);
  EXPECT_EQ(lbitmap->GetMapName(), png);
  // A bake context has no node: the map colours from the terrain it finds by handle.
  terrainOfNode(loaded)->BuildMesh(0);
  Interval valid;
  lmap->Update(0, valid);
  EXPECT_EQ(lmap->settings().terrainNode, loaded);
  lmap->outputOverride = 7;
  const AColor h = mattest::shadeAt(*lmap, 0.5f, 0.5f);
  EXPECT_NE(h.r, 0.5f);
  theScene().clear();
  theClassDirectory().removeClass(terrainMapDesc());
  theClassDirectory().removeClass(terrainDesc());
}

}  // namespace
