// A class's parameter table: one row per parameter with everything about it (id, internal name,
// type, default, range, step, control, label, rollout and group box, what a change rebuilds).
// The host's block descriptor, the rollout group layouts and every listing of the parameters are
// derived from the rows, so each fact is written once.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "host/param_block.h"
#include "host/rollout.h"

// A group box of a rollout; a class lists its groups in dialog order, top to bottom per rollout.
struct ParamGroupRow {
  const char* title;
  int rollout;  // map index
};

// Effect is the class's own list of what a change of the parameter rebuilds.
template <class Effect>
struct ParamRow {
  ParamId id;
  const char* name;  // internal name: also the display and script property name
  ParamType type;
  ControlKind control;
  SpinnerKind spinner;  // spinners only
  float def, lo, hi;    // floats; ints, drop-downs and booleans (0 / 1) as whole numbers
  float step;           // spinners only
  Color cdef;           // colours only
  const char* label;    // text left of the control, or a check box's own text
  int rollout;          // map index
  int group;            // index into the class's group table; -1 outside every group
  Effect effect;
  std::span<const char* const> items;  // drop-down entries
};

namespace param_rows {

template <class E>
constexpr ParamRow<E> spinner(ParamId id, const char* name, const char* label, ParamType type,
                              SpinnerKind kind, float def, float lo, float hi, float step,
                              int rollout, int group, E effect) {
  return {
      id,    name,   type, ControlKind::kSpinner, kind, def, lo, hi, step, Color{}, label, rollout,
      group, effect, {}};
}

// Spinner in scene units.
template <class E>
constexpr ParamRow<E> world(ParamId id, const char* name, const char* label, float def, float lo,
                            float hi, float step, int rollout, int group, E effect) {
  return spinner(id, name, label, ParamType::kFloat, SpinnerKind::kWorld, def, lo, hi, step,
                 rollout, group, effect);
}

// Plain float spinner.
template <class E>
constexpr ParamRow<E> real(ParamId id, const char* name, const char* label, float def, float lo,
                           float hi, float step, int rollout, int group, E effect) {
  return spinner(id, name, label, ParamType::kFloat, SpinnerKind::kFloat, def, lo, hi, step,
                 rollout, group, effect);
}

// Integer spinner.
template <class E>
constexpr ParamRow<E> integer(ParamId id, const char* name, const char* label, int def, int lo,
                              int hi, float step, int rollout, int group, E effect) {
  return spinner(id, name, label, ParamType::kInt, SpinnerKind::kInt, float(def), float(lo),
                 float(hi), step, rollout, group, effect);
}

// Drop-down over items: an int 0 .. count - 1.
template <class E>
constexpr ParamRow<E> dropDown(ParamId id, const char* name, const char* label, int def,
                               std::span<const char* const> items, int rollout, int group,
                               E effect) {
  return {id,
          name,
          ParamType::kInt,
          ControlKind::kDropDown,
          SpinnerKind::kFloat,
          float(def),
          0.0f,
          float(items.size()) - 1.0f,
          0.0f,
          Color{},
          label,
          rollout,
          group,
          effect,
          items};
}

template <class E>
constexpr ParamRow<E> checkBox(ParamId id, const char* name, const char* label, bool def,
                               int rollout, int group, E effect) {
  return {id,
          name,
          ParamType::kBool,
          ControlKind::kCheckBox,
          SpinnerKind::kFloat,
          def ? 1.0f : 0.0f,
          0.0f,
          1.0f,
          0.0f,
          Color{},
          label,
          rollout,
          group,
          effect,
          {}};
}

template <class E>
constexpr ParamRow<E> color(ParamId id, const char* name, const char* label, Color def, int rollout,
                            int group, E effect) {
  return {id,
          name,
          ParamType::kColor,
          ControlKind::kColorSwatch,
          SpinnerKind::kFloat,
          0,
          0,
          0,
          0,
          def,
          label,
          rollout,
          group,
          effect,
          {}};
}

// A node picked with a button, or a texture map on a map button.
template <class E>
constexpr ParamRow<E> reference(ParamId id, const char* name, const char* label, ParamType type,
                                int rollout, int group, E effect) {
  const ControlKind control = type == ParamType::kNode     ? ControlKind::kPickNode
                              : type == ParamType::kTexmap ? ControlKind::kMapButton
                                                           : ControlKind::kNodeList;
  return {id,      name,  type,   control, SpinnerKind::kFloat, 0, 0, 0, 0, Color{}, label,
          rollout, group, effect, {}};
}

}  // namespace param_rows

// The host's definition of one row. Float and colour parameters are animatable, the others not.
template <class E>
ParamDef paramDefOf(const ParamRow<E>& row) {
  ParamDef d;
  d.id = row.id;
  d.name = row.name;
  d.type = row.type;
  d.ui.map = row.rollout;
  d.ui.control = row.control;
  d.ui.label = row.label;
  switch (row.type) {
    case ParamType::kFloat:
      d.flags = kParamAnimatable;
      d.fdef = row.def;
      d.fmin = row.lo;
      d.fmax = row.hi;
      break;
    case ParamType::kInt:
    case ParamType::kBool:
      d.idef = int(row.def);
      d.imin = int(row.lo);
      d.imax = int(row.hi);
      break;
    case ParamType::kColor:
      d.flags = kParamAnimatable;
      d.cdef = row.cdef;
      break;
    case ParamType::kNode:
    case ParamType::kNodeList:
    case ParamType::kTexmap:
      break;
  }
  if (row.control == ControlKind::kSpinner) {
    d.ui.spinner = row.spinner;
    d.ui.step = row.step;
  }
  d.ui.items.assign(row.items.begin(), row.items.end());
  return d;
}

template <class E>
std::vector<ParamDef> paramDefsOf(std::span<const ParamRow<E>> rows) {
  std::vector<ParamDef> defs;
  defs.reserve(rows.size());
  for (const ParamRow<E>& r : rows) defs.push_back(paramDefOf(r));
  return defs;
}

// The group boxes of one rollout in dialog order, each framing its parameters in id order.
template <class E>
std::vector<DialogGroup> dialogGroupsOf(std::span<const ParamRow<E>> rows,
                                        std::span<const ParamGroupRow> groups, int rollout) {
  std::vector<DialogGroup> out;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].rollout != rollout) continue;
    DialogGroup box{groups[g].title, {}};
    for (const ParamRow<E>& r : rows)
      if (r.group == int(g)) box.params.push_back(r.id);
    out.push_back(std::move(box));
  }
  return out;
}

// Rows are listed by id, 0 .. N-1, each in a group of its own rollout (or none).
template <class E, size_t N, size_t G>
constexpr bool rowsWellFormed(const ParamRow<E> (&rows)[N], const ParamGroupRow (&groups)[G]) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].id != ParamId(i)) return false;
    if (rows[i].group >= int(G)) return false;
    if (rows[i].group >= 0 && groups[rows[i].group].rollout != rows[i].rollout) return false;
    if (rows[i].lo > rows[i].hi) return false;
    if (rows[i].type != ParamType::kColor && rows[i].control != ControlKind::kPickNode &&
        rows[i].control != ControlKind::kMapButton &&
        (rows[i].def < rows[i].lo || rows[i].def > rows[i].hi))
      return false;
  }
  return true;
}
