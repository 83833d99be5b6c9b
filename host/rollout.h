// Headless rollouts: the host lays out a parameter block's rollouts from the block descriptor's
// tables (rollout titles, sizes, controls and labels) and the dialog layout a class registers
// (group boxes and the parameters framed by each, in order). Nothing is drawn; the result is a
// list of controls with positions in dialog units that tests and the command line read.
#pragma once

#include <string>
#include <vector>

#include "host/api.h"
#include "host/param_block.h"

// Placement rules of the automatic rollouts, dialog units. Spinner rows: label, edit field and
// arrows; drop-down, pick and map rows: a narrower label and a wide control; check boxes span the
// row. Rows are kRowPitch apart inside their group box.
namespace rollout_layout {
constexpr int kMarginTop = 2;
constexpr int kMarginBottom = 2;
constexpr int kGroupX = 4;
constexpr int kGroupWidth = 209;
constexpr int kGroupFirstRow = 11;  // from the group box's top to its first row
constexpr int kGroupBelowRows = 3;  // below the last row's pitch
constexpr int kGroupGap = 2;
constexpr int kRowPitch = 14;
constexpr int kRowHeight = 10;
constexpr int kSpinLabelX = 10, kSpinLabelW = 100;
constexpr int kSpinEditX = 112, kSpinEditW = 80;
constexpr int kSpinArrowX = 193, kSpinArrowW = 7;
constexpr int kWideLabelX = 10, kWideLabelW = 60;
constexpr int kWideControlX = 72, kWideControlW = 128;
constexpr int kCheckX = 10, kCheckW = 190;
}  // namespace rollout_layout

// One group box of a rollout's dialog and the parameters it frames, top to bottom.
struct DialogGroup {
  std::string title;
  std::vector<ParamId> params;
};

// Registers the dialog layout of rollout map of desc (replacing an earlier one). Parameters of
// the map that no group names are placed after the groups, in id order, without a frame.
GEOLUME_HOST_API void setDialogLayout(const ParamBlockDesc2* desc, int map,
                                      std::vector<DialogGroup> groups);
// The layout registered for desc and map; empty when none.
GEOLUME_HOST_API const std::vector<DialogGroup>& dialogLayout(const ParamBlockDesc2* desc, int map);

enum class RolloutControlKind {
  kGroupBox,
  kLabel,       // static text left of a control
  kSpinEdit,    // the edit field of a spinner
  kSpinArrows,  // the spinner's arrows
  kCheckBox,
  kDropDown,
  kPickButton,
  kMapButton,
  kColorSwatch,
  kNodeList
};

struct RolloutControl {
  RolloutControlKind kind = RolloutControlKind::kLabel;
  ParamId param = -1;  // -1 for group boxes
  std::string text;    // group title, label or check box text
  int x = 0, y = 0, width = 0, height = 0;
  // What the control shows for the block given to buildRollouts: the number of a spinner, "on"
  // or "off", the chosen entry of a drop-down, the node's or map's name or "None". Empty when no
  // block was given and for group boxes and labels.
  std::string value;
  int group = -1;  // index of the group box framing the control, -1 for none
};

struct Rollout {
  int map = 0;
  std::string title;
  int width = 0, height = 0;  // dialog units, from the descriptor
  bool open = true;
  std::vector<RolloutControl> controls;  // top to bottom; a row's label comes first

  // Group box titles in order.
  std::vector<std::string> groupTitles() const;
  // Parameters with a control in group g (or all of them for -1), top to bottom.
  std::vector<ParamId> paramsInGroup(int g) const;
  // The main control of a parameter (not its label or arrows), or null.
  const RolloutControl* controlOf(ParamId id) const;
  // The label standing left of a parameter's control, or null.
  const RolloutControl* labelOf(ParamId id) const;
  // Bottom of the lowest control or group box.
  int contentBottom() const;
};

// The rollouts of a block descriptor in map order, laid out from its tables and the registered
// dialog layouts. With block, every control's value shows the block's value at t.
GEOLUME_HOST_API std::vector<Rollout> buildRollouts(const ParamBlockDesc2& desc,
                                                    const IParamBlock2* block = nullptr,
                                                    TimeValue t = 0);

// A control's value as a rollout shows it: spinners with the step's decimals (at most 3, world
// and float spinners), integers plainly, check boxes "on"/"off", drop-downs their entry (the
// index when out of the list), nodes and maps their name or "None".
GEOLUME_HOST_API std::string controlValueText(const ParamDef& def, const IParamBlock2& block,
                                              TimeValue t);
