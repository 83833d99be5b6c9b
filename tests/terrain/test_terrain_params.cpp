// The terrain's parameter block against its parameter table written out here by hand (not
// read from the code): ids, internal names, types, defaults, ranges, controls, steps, rollouts and
// labels; the drop-down lists, the rollouts with their group boxes, and the river validator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/node.h"
#include "host/rollout.h"
#include "host/scene.h"
#include "host/shape.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace {

// Value type of a row. It decides which columns are compared: Float checks the block's float
// default and range, Int the integer ones, Bool only the default, and Node and Map none of them.
enum class T { Float, Int, Bool, Node, Map };
// Control of a row. The three Spin entries all expect ControlKind::kSpinner and differ only in the
// SpinnerKind; they are also the only ones whose step is compared.
enum class C { SpinUnits, SpinFloat, SpinInt, DropDown, CheckBox, PickNode, MapButton };

// One parameter as the table describes it. The id finds the definition in the block, and the other
// fields are then held against that definition.
struct Expected {
  int id;
  const char* name;
  T type;
  // A double holds float and integer defaults alike. The tests narrow it with float() or int()
  // before comparing, so the stored value has to be given here in plain decimal form.
  double def;
  // Compared exactly for Float and Int rows. In Bool, Node and Map rows the zeros only fill the
  // columns and are not checked.
  double lo, hi;  // 0, 0 when the parameter has no range
  C control;
  double step;  // 0 when the control has none
  // Position of the rollout in expectedRollouts(), compared with the definition's ui.map. It does
  // not follow the id order: id 23, the landform, sits in rollout 0 while ids 10 to 17 sit in
  // rollout 1.
  int rollout;
  const char* text;  // label, or the check box's own text
};

// clang-format off
const Expected kExpected[] = {
    {0, "size", T::Float, 1000.0, 1, 10000000, C::SpinUnits, 1.0, 0, "Size:"},
    {1, "resolution", T::Int, 512, 16, 2048, C::SpinInt, 1, 0, "Viewport grid:"},
    {2, "height", T::Float, 250.0, 0, 1000000, C::SpinUnits, 1.0, 0, "Height:"},
    {3, "featureSize", T::Float, 600.0, 1, 10000000, C::SpinUnits, 1.0, 0, "Feature size:"},
    {4, "seed", T::Int, 1, 0, 99999, C::SpinInt, 1, 0, "Seed:"},
    {5, "octaves", T::Int, 10, 1, 14, C::SpinInt, 1, 0, "Detail (octaves):"},
    {6, "ridge", T::Float, 0.5, 0, 1, C::SpinFloat, 0.01, 0, "Ridges (0-1):"},
    {7, "warp", T::Float, 0.35, 0, 2, C::SpinFloat, 0.01, 0, "Domain warp:"},
    {8, "offsetX", T::Float, 0.0, -10000, 10000, C::SpinFloat, 0.01, 0, "Offset X:"},
    {9, "offsetY", T::Float, 0.0, -10000, 10000, C::SpinFloat, 0.01, 0, "Offset Y:"},
    {10, "erosionIters", T::Int, 160, 0, 5000, C::SpinInt, 1, 1, "Iterations:"},
    {11, "rain", T::Float, 0.012, 0, 0.2, C::SpinFloat, 0.001, 1, "Rain:"},
    {12, "capacity", T::Float, 0.8, 0, 10, C::SpinFloat, 0.01, 1, "Sediment capacity:"},
    {13, "erodeRate", T::Float, 0.25, 0, 1, C::SpinFloat, 0.01, 1, "Erosion rate:"},
    {14, "depositRate", T::Float, 0.25, 0, 1, C::SpinFloat, 0.01, 1, "Deposition rate:"},
    {15, "evaporation", T::Float, 0.015, 0, 0.5, C::SpinFloat, 0.001, 1, "Evaporation:"},
    {16, "thermalIters", T::Int, 30, 0, 2000, C::SpinInt, 1, 1, "Thermal iterations:"},
    {17, "talus", T::Float, 36.0, 5, 85, C::SpinFloat, 0.5, 1, "Talus angle (deg):"},
    {18, "riverNode", T::Node, 0, 0, 0, C::PickNode, 0, 2, "River spline:"},
    {19, "riverWidth", T::Float, 40.0, 0, 100000, C::SpinUnits, 0.5, 2, "River width:"},
    {20, "riverDepth", T::Float, 12.0, 0, 100000, C::SpinUnits, 0.5, 2, "River depth:"},
    {21, "snowLine", T::Float, 0.72, 0, 1.01, C::SpinFloat, 0.01, 2, "Snow line (0-1):"},
    {22, "useGPU", T::Bool, 1, 0, 0, C::CheckBox, 0, 3, "Use GPU (CUDA)"},
    {23, "type", T::Int, 0, 0, 5, C::DropDown, 0, 0, "Landform:"},
    {24, "heightCurve", T::Float, 1.0, 0.2, 5, C::SpinFloat, 0.01, 0, "Height curve:"},
    {25, "terraces", T::Int, 0, 0, 64, C::SpinInt, 1, 0, "Terraces:"},
    {26, "terraceSharp", T::Float, 0.5, 0, 1, C::SpinFloat, 0.01, 0, "Terrace sharpness:"},
    {27, "plateau", T::Float, 0.0, 0, 0.95, C::SpinFloat, 0.01, 0, "Plateau (cut peaks):"},
    {28, "island", T::Float, 0.0, 0, 1, C::SpinFloat, 0.01, 0, "Edge falloff (island):"},
    {29, "strata", T::Int, 0, 0, 100, C::SpinInt, 1, 1, "Rock strata layers:"},
    {30, "strataHardness", T::Float, 0.6, 0, 1, C::SpinFloat, 0.01, 1, "Strata hardness:"},
    {31, "renderDetail", T::Bool, 0, 0, 0, C::CheckBox, 0, 3, "Render at real-world resolution"},
    {32, "renderCell", T::Float, 1.0, 0.01, 100000, C::SpinUnits, 0.01, 3, "Render cell size:"},
    {33, "detailAmount", T::Float, 1.0, 0, 2, C::SpinFloat, 0.01, 3, "Fine detail amount:"},
    {34, "detailErosion", T::Int, 20, 0, 1000, C::SpinInt, 1, 3, "Fine settling steps:"},
    {35, "cap", T::Bool, 1, 0, 0, C::CheckBox, 0, 3, "Cap (closed solid)"},
    {36, "capDepth", T::Float, 20.0, 0, 1000000, C::SpinUnits, 0.5, 3, "Base thickness:"},
    {37, "brushMode", T::Int, 0, 0, 5, C::DropDown, 0, 4, "Brush:"},
    {38, "brushRadius", T::Float, 50.0, 0.1, 1000000, C::SpinUnits, 0.5, 4, "Radius:"},
    {39, "brushStrength", T::Float, 0.5, 0, 1, C::SpinFloat, 0.01, 4, "Strength:"},
    {40, "brushLayer", T::Int, 0, 0, 7, C::DropDown, 0, 4, "Paint layer:"},
    {41, "smoothIters", T::Int, 0, 0, 50, C::SpinInt, 1, 0, "Final smoothing:"},
    {42, "droplets", T::Int, 200, 0, 20000, C::SpinInt, 10, 1, "Droplets (thousands):"},
    {43, "dropRadius", T::Int, 2, 1, 6, C::SpinInt, 1, 1, "Droplet radius:"},
    {44, "dropErode", T::Float, 0.3, 0, 1, C::SpinFloat, 0.01, 1, "Droplet erosion:"},
    {45, "dropDeposit", T::Float, 0.3, 0, 1, C::SpinFloat, 0.01, 1, "Droplet deposition:"},
    {46, "dropInertia", T::Float, 0.05, 0, 0.95, C::SpinFloat, 0.01, 1, "Droplet inertia:"},
    {47, "dropCapacity", T::Float, 4.0, 0, 20, C::SpinFloat, 0.1, 1, "Droplet capacity:"},
    {48, "terraceTilt", T::Float, 0.0, 0, 60, C::SpinFloat, 0.5, 0, "Strata tilt (deg):"},
    {49, "terraceDir", T::Float, 0.0, -360, 360, C::SpinFloat, 1.0, 0, "Strata direction:"},
    {50, "terraceNoise", T::Float, 0.0, 0, 1, C::SpinFloat, 0.01, 0, "Strata unevenness:"},
    {51, "adaptive", T::Bool, 1, 0, 0, C::CheckBox, 0, 3, "Dense near the camera"},
    {52, "adaptiveGrid", T::Int, 3072, 256, 4096, C::SpinInt, 64, 3, "Camera mesh grid:"},
    {53, "closeupHeight", T::Float, 6.0, 0, 100000, C::SpinUnits, 0.05, 3, "Detail height:"},
    {54, "closeupSize", T::Float, 40.0, 0.01, 1000000, C::SpinUnits, 0.1, 3, "Detail size:"},
    {55, "detailStyle", T::Int, 0, 0, 5, C::DropDown, 0, 3, "Detail style:"},
    {56, "detailSeed", T::Int, 0, 0, 99999, C::SpinInt, 1, 3, "Detail seed:"},
    {57, "dispMap", T::Map, 0, 0, 0, C::MapButton, 0, 3, "Displace map:"},
    {58, "dispAmount", T::Float, 0.0, -100000, 100000, C::SpinUnits, 0.05, 3, "Map height:"},
    {59, "dispTile", T::Float, 20.0, 0.01, 1000000, C::SpinUnits, 0.1, 3, "Map tile size:"},
    {60, "paintRes", T::Int, 1, 0, 2, C::DropDown, 0, 4, "Paint detail:"},
    {61, "brushHardness", T::Float, 0.4, 0, 1, C::SpinFloat, 0.01, 4, "Hardness:"},
    {62, "brushNoise", T::Float, 0.0, 0, 1, C::SpinFloat, 0.01, 4, "Edge noise:"},
    {63, "exportRes", T::Int, 2, 0, 4, C::DropDown, 0, 5, "Texture size:"},
    {64, "exportColor", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Colour (diffuse)"},
    {65, "exportNormal", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Normal map"},
    {66, "exportAO", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Ambient occlusion"},
    {67, "exportHeight", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Height (16-bit)"},
    {68, "exportRough", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Roughness"},
    {69, "exportLayers", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Layer masks (material + painted)"},
    {70, "exportMasks", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Terrain masks (slope, flow, cavity...)"},
    {71, "exportApply", T::Bool, 1, 0, 0, C::CheckBox, 0, 5, "Apply the baked material"},
    {72, "aoReach", T::Float, 0.02, 0.001, 0.25, C::SpinFloat, 0.001, 5, "AO reach (of size):"},
};
// clang-format on

ParamType typeOf(T t) {
  switch (t) {
    case T::Float:
      return ParamType::kFloat;
    case T::Int:
      return ParamType::kInt;
    case T::Bool:
      return ParamType::kBool;
    case T::Node:
      return ParamType::kNode;
    case T::Map:
      return ParamType::kTexmap;
  }
  // Reached only by a value outside the enum, since each enumerator returns from its own case. It
  // gives every path a return value.
  return ParamType::kFloat;
}

// Goes from the hand-written table to the block. The 73 rows have different ids and names, so
// finding each of them in a block of exactly 73 parameters also proves that the block holds no
// extra one.
TEST(TerrainParams, BlockHasAll73ParametersAsDescribed) {
  const ParamBlockDesc2& desc = terrainParamBlockDesc();
  EXPECT_EQ(desc.ID(), 0);
  EXPECT_EQ(desc.InternalName(), "params");
  EXPECT_EQ(desc.RefNo(), 0);
  // Each flag is masked out on its own, so the block may carry further flags without failing here.
  EXPECT_TRUE(desc.Flags() & kBlockAutoConstruct);
  EXPECT_TRUE(desc.Flags() & kBlockAutoUi);
  EXPECT_TRUE(desc.Flags() & kBlockMultiMap);
  // A new parameter needs its own row in kExpected and both counts raised. If it is shown in a
  // rollout, its label must also be added to expectedRollouts().
  ASSERT_EQ(desc.Count(), 73);
  ASSERT_EQ(std::size(kExpected), 73u);
  for (const Expected& e : kExpected) {
    // Puts the parameter's name on each failure in this pass of the loop; most checks below would
    // otherwise report bare numbers.
    SCOPED_TRACE(e.name);
    const ParamDef* d = desc.GetParamDef(ParamId(e.id));
    // An assertion, because d is dereferenced below. A missing parameter ends the test here and
    // leaves the later rows unchecked.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, e.name);
    // Compares pointers: looking up by name and by id must lead to the very same definition, not
    // to two with equal content.
    EXPECT_EQ(desc.FindParam(e.name), d);
    EXPECT_EQ(d->type, typeOf(e.type));
    // Expects every Float parameter to be animatable and every integer, check box, node and map
    // parameter not to be.
    EXPECT_EQ(d->animatable(), e.type == T::Float);
    EXPECT_EQ(d->ui.map, e.rollout);
    EXPECT_EQ(d->ui.label, e.text);
    switch (e.type) {
      case T::Float:
        // The cast matters. The double 0.012 is not equal to the float nearest to it, so comparing
        // the rain default without narrowing would fail even when the block is right.
        EXPECT_EQ(d->fdef, float(e.def));
        EXPECT_EQ(d->fmin, float(e.lo));
        EXPECT_EQ(d->fmax, float(e.hi));
        break;
      case T::Int:
        EXPECT_EQ(d->idef, int(e.def));
        EXPECT_EQ(d->imin, int(e.lo));
        EXPECT_EQ(d->imax, int(e.hi));
        break;
      case T::Bool:
        // A check box keeps its default in the integer field, 1 for on and 0 for off, and has no
        // range to compare.
        EXPECT_EQ(d->idef, int(e.def));
        break;
      case T::Node:
      case T::Map:
        break;
    }
    switch (e.control) {
      case C::SpinUnits:
      case C::SpinFloat:
      case C::SpinInt:
        EXPECT_EQ(d->ui.control, ControlKind::kSpinner);
        // Picks the spinner kind from the row: SpinUnits expects kWorld, SpinFloat expects kFloat,
        // and what remains, SpinInt, expects kInt.
        EXPECT_EQ(d->ui.spinner, e.control == C::SpinUnits   ? SpinnerKind::kWorld
                                 : e.control == C::SpinFloat ? SpinnerKind::kFloat
                                                             : SpinnerKind::kInt);
        // Steps are floats for integer spinners too, so the camera mesh grid's 64 is compared as
        // 64.0f.
        EXPECT_EQ(d->ui.step, float(e.step));
        break;
      case C::DropDown:
        EXPECT_EQ(d->ui.control, ControlKind::kDropDown);
        break;
      case C::CheckBox:
        EXPECT_EQ(d->ui.control, ControlKind::kCheckBox);
        break;
      case C::PickNode:
        EXPECT_EQ(d->ui.control, ControlKind::kPickNode);
        break;
      case C::MapButton:
        EXPECT_EQ(d->ui.control, ControlKind::kMapButton);
        break;
    }
  }
}

// Checks the block of a newly built terrain, where the test above checks only the description. It
// would catch a constructor that changes a value after the defaults are set.
TEST(TerrainParams, NewTerrainHoldsTheDefaults) {
  auto* t = new TerrainObject();
  INode* node = theScene().CreateObjectNode(t, "Defaults");
  ASSERT_NE(t->pblock, nullptr);
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    // Node and Map rows match neither branch; their empty references are checked after the loop.
    if (e.type == T::Float) {
      EXPECT_EQ(t->pblock->GetFloat(ParamId(e.id)), float(e.def));
    } else if (e.type == T::Int || e.type == T::Bool) {
      // Check boxes are read through GetInt as well, so on is compared as 1.
      EXPECT_EQ(t->pblock->GetInt(ParamId(e.id)), int(e.def));
    }
  }
  EXPECT_EQ(t->pblock->GetINode(terrain_param::kRiverNode), nullptr);
  EXPECT_EQ(t->pblock->GetTexmap(terrain_param::kDispMap), nullptr);
  // Tests share the scene behind theScene(), so each one takes out the nodes it made. The terrain
  // is not touched after this call.
  theScene().DeleteNode(node);
}

// Compares the entries of each list in order. Order counts because the parameter stores a number,
// not the text: swapping two entries would change what an existing value means to the user.
TEST(TerrainParams, DropDownLists) {
  const ParamBlockDesc2& desc = terrainParamBlockDesc();
  const std::vector<std::pair<const char*, std::vector<std::string>>> lists = {
      {"type",
       {"Alpine mountains", "Rolling hills", "Desert dunes", "Canyon / mesa", "Volcano", "Plains"}},
      {"brushMode", {"Raise", "Lower", "Smooth", "Flatten", "Paint layer", "Erase paint"}},
      {"brushLayer",
       {"1 Rock", "2 Grass", "3 Sand / sediment", "4 Snow", "5 Paint layer 5", "6 Paint layer 6",
        "7 Paint layer 7", "8 Paint layer 8"}},
      {"detailStyle",
       {"Natural (by material layer)", "Rocky cells", "Layered shale", "Wind ripples",
        "Cracked ground", "Eroded streaks"}},
      {"paintRes", {"1024 x 1024", "2048 x 2048", "4096 x 4096"}},
      {"exportRes", {"1024", "2048", "4096", "8192", "16384"}},
  };
  // Counts the drop-downs in the block itself, so that one added there without a list here makes
  // the test fail instead of going unnoticed.
  int dropDowns = 0;
  for (int i = 0; i < desc.Count(); ++i)
    if (desc.ParamByIndex(i).ui.control == ControlKind::kDropDown) ++dropDowns;
  EXPECT_EQ(dropDowns, int(lists.size()));
  for (const auto& [name, items] : lists) {
    SCOPED_TRACE(name);
    const ParamDef* d = desc.FindParam(name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ui.items, items);
    // The largest value is the index of the last entry. The brush list has six entries, so its
    // maximum is 5, which is also the range end in kExpected.
    EXPECT_EQ(d->imax, int(items.size()) - 1);
  }
}

// Rollouts and their group boxes, with the rows of each group as the labels the user reads.
struct GroupRows {
  // Title of the group box, compared with the entry at the same position in groupTitles().
  const char* group;
  // Labels from top to bottom. A check box has no separate label, so its own text stands in this
  // list.
  std::vector<std::string> rows;
};
// What one rollout should look like. Its place in the outer vector is its map number, which
// kExpected uses as the rollout column.
struct RolloutExpect {
  const char* title;
  // Compared exactly; the rollout's contentBottom() must not go past it either, so added rows may
  // need a larger height here.
  int height;
  bool open;
  std::vector<GroupRows> groups;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Within a group the rows rise by parameter id, but the groups do not: the droplet rows, ids 42 to
// 47, stand above the hydraulic ones, ids 10 to 15.
const std::vector<RolloutExpect>& expectedRollouts() {
  static const std::vector<RolloutExpect> r = {
      {"Terrain",
       314,
       true,
       {{"Terrain",
         {"Size:", "Viewport grid:", "Height:", "Feature size:", "Seed:", "Detail (octaves):",
          "Ridges (0-1):", "Domain warp:", "Offset X:", "Offset Y:", "Landform:"}},
        {"Shape",
         {"Height curve:", "Terraces:", "Terrace sharpness:", "Plateau (cut peaks):",
          "Edge falloff (island):", "Final smoothing:", "Strata tilt (deg):", "Strata direction:",
          "Strata unevenness:"}}}},
      {"Erosion (GPU)",
       290,
       true,
       {{"Droplet erosion (GPU)",
         {"Droplets (thousands):", "Droplet radius:", "Droplet erosion:", "Droplet deposition:",
          "Droplet inertia:", "Droplet capacity:"}},
        {"Hydraulic erosion (GPU)",
         {"Iterations:", "Rain:", "Sediment capacity:", "Erosion rate:", "Deposition rate:",
          "Evaporation:"}},
        {"Thermal erosion (GPU)", {"Thermal iterations:", "Talus angle (deg):"}},
        {"Strata", {"Rock strata layers:", "Strata hardness:"}}}},
      {"River / Preview",
       90,
       false,
       {{"River", {"River spline:", "River width:", "River depth:"}},
        {"Preview colours", {"Snow line (0-1):"}}}},
      {"Render detail / Cap",
       290,
       false,
       {{"Render detail",
         {"Use GPU (CUDA)", "Render at real-world resolution",
          "Render cell size:", "Fine detail amount:", "Fine settling steps:"}},
        {"Close-up detail",
         {"Dense near the camera",
          "Camera mesh grid:", "Detail height:", "Detail size:", "Detail style:", "Detail seed:"}},
        {"Displacement map", {"Displace map:", "Map height:", "Map tile size:"}},
        {"Cap", {"Cap (closed solid)", "Base thickness:"}}}},
      {"Brush settings",
       116,
       false,
       {{"Brush",
         {"Brush:", "Radius:", "Strength:", "Paint layer:", "Paint detail:", "Hardness:",
          "Edge noise:"}}}},
      {"Texture export",
       158,
       false,
       {{"Texture export",
         {"Texture size:", "Colour (diffuse)", "Normal map", "Ambient occlusion", "Height (16-bit)",
          "Roughness", "Layer masks (material + painted)", "Terrain masks (slope, flow, cavity...)",
          "Apply the baked material", "AO reach (of size):"}}}},
  };
  return r;
}

// Builds the rollouts from the description alone, without a parameter block, because titles,
// groups and labels do not depend on any value.
TEST(TerrainRollouts, TitlesGroupsAndRowsInOrder) {
  const std::vector<Rollout> rollouts = buildRollouts(terrainParamBlockDesc());
  const auto& expected = expectedRollouts();
  // Must hold before the loop, which uses one index for both vectors.
  ASSERT_EQ(rollouts.size(), expected.size());
  for (size_t m = 0; m < expected.size(); ++m) {
    const Rollout& r = rollouts[m];
    const RolloutExpect& e = expected[m];
    SCOPED_TRACE(e.title);
    // The rollouts have to come back sorted by map number without gaps, because callers such as
    // the placement test below pick them by index.
    EXPECT_EQ(r.map, int(m));
    EXPECT_EQ(r.title, e.title);
    EXPECT_EQ(r.width, 217);
    EXPECT_EQ(r.height, e.height);
    EXPECT_EQ(r.open, e.open);
    // Ends the test when the group counts differ, since the inner loop indexes groupTitles() with
    // the expected count.
    ASSERT_EQ(r.groupTitles().size(), e.groups.size());
    for (size_t g = 0; g < e.groups.size(); ++g) {
      EXPECT_EQ(r.groupTitles()[g], e.groups[g].group);
      std::vector<std::string> rows;
      for (ParamId id : r.paramsInGroup(int(g))) {
        const RolloutControl* label = r.labelOf(id);
        // labelOf gives null for a row without a separate label, such as the check box "Use GPU
        // (CUDA)", and the text is then taken from the control itself.
        rows.push_back(label ? label->text : r.controlOf(id)->text);
      }
      EXPECT_EQ(rows, e.groups[g].rows) << "group " << e.groups[g].group;
    }
    // Every row of the rollout lies in a group box and the dialog holds them all.
    EXPECT_TRUE(r.paramsInGroup(-1) == [&] {
      // Joins the ids group by group. The list for group -1 must equal it, so a row outside the
      // group boxes, a missing row or a different order all fail.
      std::vector<ParamId> all;
      for (size_t g = 0; g < e.groups.size(); ++g)
        for (ParamId id : r.paramsInGroup(int(g))) all.push_back(id);
      return all;
    }());
    // The lowest edge of the content may touch the bottom of the dialog but not pass it, or rows
    // would be cut off.
    EXPECT_LE(r.contentBottom(), r.height);
  }
}

// Passes a parameter block to buildRollouts this time, so the controls carry the text of their
// current values. The terrain is new, so the texts expected here are those of the defaults.
TEST(TerrainRollouts, ControlPlacementAndShownValues) {
  auto* t = new TerrainObject();
  INode* node = theScene().CreateObjectNode(t, "Shown");
  const std::vector<Rollout> rollouts = buildRollouts(terrainParamBlockDesc(), t->pblock, 0);
  // Spinner row: label at 10 (100 wide), edit field at 112 (80), arrows at 193 (7).
  const Rollout& terrain = rollouts[0];
  // A spinner row has two entries under one parameter id, the label and the edit field, and each
  // has its own lookup.
  const RolloutControl* sizeLabel = terrain.labelOf(terrain_param::kSize);
  const RolloutControl* sizeEdit = terrain.controlOf(terrain_param::kSize);
  // Both pointers are dereferenced from here on, so a missing one has to end the test.
  ASSERT_TRUE(sizeLabel && sizeEdit);
  // The label ends at 10 + 100 = 110, two units before the edit field at 112. The field ends at
  // 112 + 80 = 192, one unit before the arrows at 193.
  EXPECT_EQ(sizeLabel->x, 10);
  EXPECT_EQ(sizeLabel->width, 100);
  EXPECT_EQ(sizeEdit->x, 112);
  EXPECT_EQ(sizeEdit->width, 80);
  // A world-unit value is shown with a decimal even when it is whole, while the integer grid below
  // reads "512" without one.
  EXPECT_EQ(sizeEdit->value, "1000.0");
  // Rows are 14 units apart.
  EXPECT_EQ(terrain.controlOf(terrain_param::kResolution)->y - sizeEdit->y, 14);
  EXPECT_EQ(terrain.controlOf(terrain_param::kResolution)->value, "512");
  // Drop-down: label 60 wide, control at 72 (128 wide), showing the chosen entry.
  const RolloutControl* type = terrain.controlOf(terrain_param::kType);
  EXPECT_EQ(type->kind, RolloutControlKind::kDropDown);
  EXPECT_EQ(terrain.labelOf(terrain_param::kType)->width, 60);
  EXPECT_EQ(type->x, 72);
  // The list ends at 72 + 128 = 200. Spinner arrows (193 + 7) and check boxes (10 + 190) end there
  // too, so the rows share one right edge.
  EXPECT_EQ(type->width, 128);
  // The stored value is 0; the control shows the entry at that index, not the number.
  EXPECT_EQ(type->value, "Alpine mountains");
  // The river pick button shows "None" when empty; check boxes span 190 from x 10.
  const RolloutControl* pick = rollouts[2].controlOf(terrain_param::kRiverNode);
  EXPECT_EQ(pick->kind, RolloutControlKind::kPickButton);
  EXPECT_EQ(pick->value, "None");
  const RolloutControl* gpu = rollouts[3].controlOf(terrain_param::kUseGpu);
  EXPECT_EQ(gpu->kind, RolloutControlKind::kCheckBox);
  EXPECT_EQ(gpu->x, 10);
  EXPECT_EQ(gpu->width, 190);
  // The state of a check box is given as text. The GPU box defaults to 1 and so reads "on".
  EXPECT_EQ(gpu->value, "on");
  EXPECT_EQ(rollouts[3].controlOf(terrain_param::kDispMap)->value, "None");
  theScene().DeleteNode(node);
}

// Starts at a value that is no parameter id, as those run from 0 to 72. A hook that is never
// called therefore cannot pass the first check.
ParamId gRedrawn = -2;
// Stands in for the user interface. A plain function captures nothing, so it leaves the id in
// gRedrawn for the test to read.
void noteRedraw(const ParamBlockDesc2&, ParamId id) {
  gRedrawn = id;
}

// Changes one integer and one float parameter. The second has a different id, so the test also
// fails if only the first change reaches the hook.
TEST(TerrainRollouts, AChangeRedrawsTheControlOfItsParameter) {
  auto* t = new TerrainObject();
  INode* node = theScene().CreateObjectNode(t, "Redraw");
  // Installed after the terrain exists, so the id recorded below comes from SetValue and not from
  // setting up the block.
  ParamBlockDesc2::setUiRedrawHook(&noteRedraw);
  t->pblock->SetValue(terrain_param::kOctaves, 0, 4);
  EXPECT_EQ(gRedrawn, terrain_param::kOctaves);
  t->pblock->SetValue(terrain_param::kSnowLine, 0, 0.3f);
  EXPECT_EQ(gRedrawn, terrain_param::kSnowLine);
  // The hook is static and belongs to no single block. Left in place, it would go on being called
  // for changes in later tests.
  ParamBlockDesc2::setUiRedrawHook(nullptr);
  theScene().DeleteNode(node);
}

// Tries the validator by itself on the four kinds of input, then through the block, where a
// refusal must also leave the stored value alone.
TEST(RiverValidator, AcceptsNothingAndShapesRefusesOtherNodes) {
  auto* t = new TerrainObject();
  INode* terrainNode = theScene().CreateObjectNode(t, "ValidatorTerrain");
  auto* spline = new SplineShape();
  spline->addCurve(makePolyline({{0, 0, 0}, {10, 0, 0}}));
  INode* splineNode = theScene().CreateObjectNode(spline, "ValidatorSpline");
  // A node that carries no object. It differs from having no node at all: the empty reference is
  // accepted and this one is refused.
  INode* emptyNode = theScene().CreateObjectNode(nullptr, "ValidatorEmpty");

  RiverValidator v;
  // Left as constructed, with no node set. It has to be accepted, or the river could never be
  // cleared again.
  PB2Value none;
  EXPECT_TRUE(v.Validate(none));
  PB2Value shape;
  shape.node = splineNode;
  EXPECT_TRUE(v.Validate(shape));
  PB2Value geom;
  // This node does have an object, but a terrain is not a shape.
  geom.node = terrainNode;
  EXPECT_FALSE(v.Validate(geom));
  PB2Value empty;
  empty.node = emptyNode;
  EXPECT_FALSE(v.Validate(empty));

  // Through the block: the spline is taken, a non-shape is refused and the value stays.
  EXPECT_EQ(terrainParamBlockDesc().GetParamDef(terrain_param::kRiverNode)->prompt, "riverNode");
  EXPECT_TRUE(t->pblock->SetValue(terrain_param::kRiverNode, 0, splineNode));
  // Comes after the spline has been stored. Finding the spline on the next line then shows that
  // the refused call neither replaced nor emptied the value.
  EXPECT_FALSE(t->pblock->SetValue(terrain_param::kRiverNode, 0, terrainNode));
  EXPECT_EQ(t->pblock->GetINode(terrain_param::kRiverNode), splineNode);
  // The cast gives the null the type INode*, which selects the SetValue overload for nodes.
  EXPECT_TRUE(t->pblock->SetValue(terrain_param::kRiverNode, 0, static_cast<INode*>(nullptr)));
  EXPECT_EQ(t->pblock->GetINode(terrain_param::kRiverNode), nullptr);

  // The river parameter is already empty here, so the terrain no longer points to the spline node
  // when it is deleted.
  theScene().DeleteNode(emptyNode);
  theScene().DeleteNode(splineNode);
  theScene().DeleteNode(terrainNode);
}

}  // namespace
