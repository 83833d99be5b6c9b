// The ranges the solver clamps its settings to against the terrain's parameter table: every field
// filled from a parameter is kept in exactly that parameter's range and defaults to its default,
// so clamping never changes a value the artist could have set.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "solver/settings.h"
#include "terrain/terrain_params.h"

namespace {

// Settings fields that no terrain parameter fills.
const std::set<std::string> kNotParameters = {"renderResolution"};
// Number parameters of the terrain that are not solve settings (display, render-time mesh,
// brushes, export).
const std::set<std::string> kNotSettings = {
    "snowLine",      "renderCell", "capDepth",     "brushMode",     "brushRadius",
    "brushStrength", "brushLayer", "adaptiveGrid", "closeupHeight", "closeupSize",
    "detailStyle",   "detailSeed", "dispAmount",   "dispTile",      "paintRes",
    "brushHardness", "brushNoise", "exportRes",    "aoReach"};

TEST(SolveRanges, AreThoseOfTheTerrainParameters) {
  const ParamBlockDesc2& desc = terrainParamBlockDesc();
  const SolveSettings defaults;
  std::set<std::string> ranged;
  for (const trn::FloatFieldRange& r : trn::floatFieldRanges()) {
    const ParamDef* p = desc.FindParam(r.name);
    ASSERT_NE(p, nullptr) << r.name;
    EXPECT_EQ(p->type, ParamType::kFloat) << r.name;
    EXPECT_EQ(r.lo, p->fmin) << r.name;
    EXPECT_EQ(r.hi, p->fmax) << r.name;
    EXPECT_EQ(defaults.*r.field, p->fdef) << r.name;
    ranged.insert(r.name);
  }
  for (const trn::IntFieldRange& r : trn::intFieldRanges()) {
    if (kNotParameters.count(r.name)) continue;
    const ParamDef* p = desc.FindParam(r.name);
    ASSERT_NE(p, nullptr) << r.name;
    EXPECT_EQ(p->type, ParamType::kInt) << r.name;
    EXPECT_EQ(r.lo, p->imin) << r.name;
    EXPECT_EQ(r.hi, p->imax) << r.name;
    EXPECT_EQ(defaults.*r.field, p->idef) << r.name;
    // Only a drop-down's value outside its list falls back to the default.
    EXPECT_EQ(r.outsideToDefault, p->ui.control == ControlKind::kDropDown) << r.name;
    ranged.insert(r.name);
  }
  // Every number parameter that fills a setting has its range in the solver's tables.
  for (int k = 0; k < desc.Count(); ++k) {
    const ParamDef& p = desc.ParamByIndex(k);
    if (p.type != ParamType::kFloat && p.type != ParamType::kInt) continue;
    if (kNotSettings.count(p.name)) continue;
    EXPECT_TRUE(ranged.count(p.name)) << p.name << " has no range in the solver";
  }
}

}  // namespace
