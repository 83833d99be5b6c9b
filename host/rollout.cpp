// Lays out automatic rollouts: each registered group box takes its parameters' rows one below the
// other at a fixed pitch, group boxes stack with a small gap, and a parameter's row is built from
// its control kind (spinner, wide control, or check box) with the label the descriptor gives.
#include "host/rollout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "host/node.h"
#include "host/texmap.h"

namespace {

using Key = std::pair<const ParamBlockDesc2*, int>;

std::map<Key, std::vector<DialogGroup>>& layouts() {
  static std::map<Key, std::vector<DialogGroup>> table;
  return table;
}

// Decimals a float spinner shows: enough for its step, at least 1, at most 3.
int stepDecimals(float step) {
  int d = 0;
  double scaled = std::fabs(double(step));
  while (d < 3 && std::fabs(scaled - std::round(scaled)) > 1e-4) {
    scaled *= 10.0;
    ++d;
  }
  return std::max(d, 1);
}

// Appends the controls of one parameter row whose top is y.
void addRow(Rollout& r, const ParamDef& def, int y, int group, const IParamBlock2* block,
            TimeValue t) {
  using namespace rollout_layout;
  const std::string value = block ? controlValueText(def, *block, t) : std::string();
  auto add = [&](RolloutControlKind kind, int x, int w, std::string text, std::string v) {
    RolloutControl c;
    c.kind = kind;
    c.param = def.id;
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = kRowHeight;
    c.value = std::move(v);
    c.group = group;
    r.controls.push_back(std::move(c));
  };
  switch (def.ui.control) {
    case ControlKind::kSpinner:
      if (!def.ui.label.empty())
        add(RolloutControlKind::kLabel, kSpinLabelX, kSpinLabelW, def.ui.label, {});
      add(RolloutControlKind::kSpinEdit, kSpinEditX, kSpinEditW, {}, value);
      add(RolloutControlKind::kSpinArrows, kSpinArrowX, kSpinArrowW, {}, {});
      break;
    case ControlKind::kCheckBox:
      add(RolloutControlKind::kCheckBox, kCheckX, kCheckW, def.ui.label, value);
      break;
    case ControlKind::kDropDown:
    case ControlKind::kPickNode:
    case ControlKind::kMapButton:
    case ControlKind::kColorSwatch:
    case ControlKind::kNodeList: {
      if (!def.ui.label.empty())
        add(RolloutControlKind::kLabel, kWideLabelX, kWideLabelW, def.ui.label, {});
      RolloutControlKind kind = RolloutControlKind::kDropDown;
      if (def.ui.control == ControlKind::kPickNode) kind = RolloutControlKind::kPickButton;
      if (def.ui.control == ControlKind::kMapButton) kind = RolloutControlKind::kMapButton;
      if (def.ui.control == ControlKind::kColorSwatch) kind = RolloutControlKind::kColorSwatch;
      if (def.ui.control == ControlKind::kNodeList) kind = RolloutControlKind::kNodeList;
      add(kind, kWideControlX, kWideControlW, {}, value);
      break;
    }
    case ControlKind::kNone:
      break;
  }
}

}  // namespace

void setDialogLayout(const ParamBlockDesc2* desc, int map, std::vector<DialogGroup> groups) {
  layouts()[{desc, map}] = std::move(groups);
}

const std::vector<DialogGroup>& dialogLayout(const ParamBlockDesc2* desc, int map) {
  static const std::vector<DialogGroup> none;
  auto it = layouts().find({desc, map});
  return it == layouts().end() ? none : it->second;
}

std::string controlValueText(const ParamDef& def, const IParamBlock2& block, TimeValue t) {
  char text[64];
  switch (def.ui.control) {
    case ControlKind::kSpinner:
      if (def.type == ParamType::kInt) {
        std::snprintf(text, sizeof text, "%d", block.GetInt(def.id, t));
      } else {
        std::snprintf(text, sizeof text, "%.*f", stepDecimals(def.ui.step),
                      double(block.GetFloat(def.id, t)));
      }
      return text;
    case ControlKind::kCheckBox:
      return block.GetBool(def.id, t) ? "on" : "off";
    case ControlKind::kDropDown: {
      const int i = block.GetInt(def.id, t);
      if (i >= 0 && i < int(def.ui.items.size())) return def.ui.items[i];
      std::snprintf(text, sizeof text, "%d", i);
      return text;
    }
    case ControlKind::kPickNode: {
      INode* n = block.GetINode(def.id, t);
      return n ? n->GetName() : "None";
    }
    case ControlKind::kMapButton: {
      Texmap* m = block.GetTexmap(def.id, t);
      return m ? m->GetName() : "None";
    }
    case ControlKind::kColorSwatch: {
      const Color c = block.GetColor(def.id, t);
      std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f", double(c.r), double(c.g), double(c.b));
      return text;
    }
    case ControlKind::kNodeList:
      std::snprintf(text, sizeof text, "%d", block.Count(def.id));
      return text;
    case ControlKind::kNone:
      break;
  }
  return {};
}

std::vector<Rollout> buildRollouts(const ParamBlockDesc2& desc, const IParamBlock2* block,
                                   TimeValue t) {
  using namespace rollout_layout;
  std::vector<Rollout> out;
  for (const RolloutDef& rd : desc.Rollouts()) {
    Rollout r;
    r.map = rd.map;
    r.title = rd.title;
    r.width = rd.width;
    r.height = rd.height;
    r.open = rd.open;
    const std::vector<DialogGroup>& groups = dialogLayout(&desc, rd.map);
    std::vector<bool> placed(desc.Count(), false);
    int y = kMarginTop;
    int groupIndex = 0;
    for (const DialogGroup& g : groups) {
      RolloutControl box;
      box.kind = RolloutControlKind::kGroupBox;
      box.text = g.title;
      box.x = kGroupX;
      box.y = y;
      box.width = kGroupWidth;
      const size_t boxAt = r.controls.size();
      r.controls.push_back(box);
      int row = y + kGroupFirstRow;
      for (ParamId id : g.params) {
        const int index = desc.IndexOf(id);
        if (index < 0) continue;
        const ParamDef& def = desc.ParamByIndex(index);
        if (def.ui.map != rd.map || def.ui.control == ControlKind::kNone) continue;
        addRow(r, def, row, groupIndex, block, t);
        placed[index] = true;
        row += kRowPitch;
      }
      r.controls[boxAt].height = row - y + kGroupBelowRows;
      r.controls[boxAt].group = groupIndex;
      y += r.controls[boxAt].height + kGroupGap;
      ++groupIndex;
    }
    // Parameters of this rollout that no group names, in id order.
    std::vector<int> rest;
    for (int i = 0; i < desc.Count(); ++i) {
      const ParamDef& def = desc.ParamByIndex(i);
      if (!placed[i] && def.ui.map == rd.map && def.ui.control != ControlKind::kNone)
        rest.push_back(i);
    }
    std::sort(rest.begin(), rest.end(),
              [&](int a, int b) { return desc.ParamByIndex(a).id < desc.ParamByIndex(b).id; });
    for (int i : rest) {
      addRow(r, desc.ParamByIndex(i), y, -1, block, t);
      y += kRowPitch;
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> Rollout::groupTitles() const {
  std::vector<std::string> titles;
  for (const RolloutControl& c : controls)
    if (c.kind == RolloutControlKind::kGroupBox) titles.push_back(c.text);
  return titles;
}

std::vector<ParamId> Rollout::paramsInGroup(int g) const {
  std::vector<ParamId> ids;
  for (const RolloutControl& c : controls) {
    if (c.param < 0 || (g >= 0 && c.group != g)) continue;
    if (c.kind == RolloutControlKind::kLabel || c.kind == RolloutControlKind::kSpinArrows) continue;
    ids.push_back(c.param);
  }
  return ids;
}

const RolloutControl* Rollout::controlOf(ParamId id) const {
  for (const RolloutControl& c : controls)
    if (c.param == id && c.kind != RolloutControlKind::kLabel &&
        c.kind != RolloutControlKind::kSpinArrows && c.kind != RolloutControlKind::kGroupBox)
      return &c;
  return nullptr;
}

const RolloutControl* Rollout::labelOf(ParamId id) const {
  for (const RolloutControl& c : controls)
    if (c.param == id && c.kind == RolloutControlKind::kLabel) return &c;
  return nullptr;
}

int Rollout::contentBottom() const {
  int bottom = 0;
  for (const RolloutControl& c : controls) bottom = std::max(bottom, c.y + c.height);
  return bottom;
}
