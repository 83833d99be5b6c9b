// Headless rollouts from a small descriptor: group boxes frame their parameters in the order
// the layout names them, parameters no group names follow unframed in id order, closed rollouts
// stay closed, and every control shows its block's value as text.
#include <gtest/gtest.h>

#include "host/param_block.h"
#include "host/rollout.h"

namespace {

ParamDef param(ParamId id, const char* name, ParamType type, ControlKind control, int map,
               const char* label) {
  ParamDef d;
  d.id = id;
  d.name = name;
  d.type = type;
  d.ui.map = map;
  d.ui.control = control;
  d.ui.label = label;
  return d;
}

const ParamBlockDesc2& smallDesc() {
  static const ParamBlockDesc2 desc = [] {
    ParamDef width = param(0, "width", ParamType::kFloat, ControlKind::kSpinner, 0, "Width:");
    width.fdef = 2.5f;
    width.ui.step = 0.05f;
    ParamDef count = param(1, "count", ParamType::kInt, ControlKind::kSpinner, 0, "Count:");
    count.idef = 7;
    count.ui.spinner = SpinnerKind::kInt;
    ParamDef on = param(2, "on", ParamType::kBool, ControlKind::kCheckBox, 0, "Enabled");
    on.idef = 1;
    ParamDef mode = param(3, "mode", ParamType::kInt, ControlKind::kDropDown, 0, "Mode:");
    mode.ui.items = {"First", "Second"};
    ParamDef hidden = param(4, "hidden", ParamType::kFloat, ControlKind::kNone, 0, "");
    ParamDef other = param(5, "other", ParamType::kFloat, ControlKind::kSpinner, 1, "Other:");
    other.ui.step = 1.0f;
    std::vector<RolloutDef> rollouts = {{0, "Main", 217, 100, true, 1},
                                        {1, "More", 217, 40, false, 2}};
    return ParamBlockDesc2(0, "params", nullptr, kBlockAutoConstruct | kBlockAutoUi, 0, rollouts,
                           {width, count, on, mode, hidden, other});
  }();
  return desc;
}

TEST(Rollout, GroupsFrameTheirRowsAndTheRestFollowsInIdOrder) {
  const ParamBlockDesc2& desc = smallDesc();
  setDialogLayout(&desc, 0, {{"Switches", {2, 0}}});
  const std::vector<Rollout> r = buildRollouts(desc);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].title, "Main");
  EXPECT_TRUE(r[0].open);
  EXPECT_FALSE(r[1].open);
  EXPECT_EQ(r[0].groupTitles(), std::vector<std::string>{"Switches"});
  EXPECT_EQ(r[0].paramsInGroup(0), (std::vector<ParamId>{2, 0}));
  EXPECT_EQ(r[0].paramsInGroup(-1), (std::vector<ParamId>{2, 0, 1, 3}));  // no row for "hidden"
  EXPECT_EQ(r[0].controlOf(1)->group, -1);
  // Rows go down the dialog in that order; the group box encloses its rows only.
  const RolloutControl& box = r[0].controls[0];
  ASSERT_EQ(box.kind, RolloutControlKind::kGroupBox);
  const int y2 = r[0].controlOf(2)->y, y0 = r[0].controlOf(0)->y;
  const int y1 = r[0].controlOf(1)->y, y3 = r[0].controlOf(3)->y;
  EXPECT_LT(y2, y0);
  EXPECT_LT(y0, y1);
  EXPECT_LT(y1, y3);
  EXPECT_GT(y2, box.y);
  EXPECT_LE(y0 + r[0].controlOf(0)->height, box.y + box.height);
  EXPECT_GE(y1, box.y + box.height);
  EXPECT_EQ(r[1].paramsInGroup(-1), std::vector<ParamId>{5});
  EXPECT_EQ(r[1].controlOf(5)->value, "");  // no block given
}

TEST(Rollout, ControlsShowTheBlocksValues) {
  const ParamBlockDesc2& desc = smallDesc();
  IParamBlock2 block(&desc);
  std::vector<Rollout> r = buildRollouts(desc, &block, 0);
  EXPECT_EQ(r[0].controlOf(0)->value, "2.50");
  EXPECT_EQ(r[0].controlOf(1)->value, "7");
  EXPECT_EQ(r[0].controlOf(2)->value, "on");
  EXPECT_EQ(r[0].controlOf(3)->value, "First");
  EXPECT_EQ(r[1].controlOf(5)->value, "0.0");
  block.SetValue(0, 0, 0.126f);
  block.SetValue(2, 0, 0);
  block.SetValue(3, 0, 5);  // outside the list: shown as the index
  r = buildRollouts(desc, &block, 0);
  EXPECT_EQ(r[0].controlOf(0)->value, "0.13");
  EXPECT_EQ(r[0].controlOf(2)->value, "off");
  EXPECT_EQ(r[0].controlOf(3)->value, "5");
  EXPECT_EQ(r[0].labelOf(3)->text, "Mode:");
  EXPECT_EQ(r[0].labelOf(2), nullptr);  // a check box carries its own text
  EXPECT_EQ(r[0].controlOf(2)->text, "Enabled");
}

}  // namespace
