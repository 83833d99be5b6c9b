// Builds the parameter reference from the host's block descriptor and rollout layouts, and
// formats it.
#include "app/param_listing.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "common/class_ids.h"
#include "common/terrain_data_api.h"
#include "host/class_desc.h"
#include "host/class_directory.h"
#include "host/param_block.h"
#include "host/rollout.h"

namespace geolume {

namespace {

std::string number(float v) {
  char text[48];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

std::string typeOf(const ParamDef& d) {
  switch (d.type) {
    case ParamType::kFloat:
      return "float";
    case ParamType::kInt:
      return d.ui.control == ControlKind::kDropDown ? "choice" : "int";
    case ParamType::kBool:
      return "bool";
    case ParamType::kColor:
      return "colour";
    case ParamType::kNode:
      return "node";
    case ParamType::kNodeList:
      return "node list";
    case ParamType::kTexmap:
      return "map";
  }
  return "?";
}

std::string defaultOf(const ParamDef& d) {
  switch (d.type) {
    case ParamType::kFloat:
      return number(d.fdef);
    case ParamType::kInt:
      return std::to_string(d.idef);
    case ParamType::kBool:
      return d.idef ? "on" : "off";
    case ParamType::kColor:
      return number(d.cdef.r) + "," + number(d.cdef.g) + "," + number(d.cdef.b);
    default:
      return "none";
  }
}

std::string rangeOf(const ParamDef& d) {
  switch (d.type) {
    case ParamType::kFloat:
      return number(d.fmin) + " .. " + number(d.fmax);
    case ParamType::kInt:
      return std::to_string(d.imin) + " .. " + std::to_string(d.imax);
    case ParamType::kBool:
      return "off, on";
    case ParamType::kColor:
      return "r,g,b in 0 .. 1";
    default:
      return "";
  }
}

// The double nearest the shortest decimal of f (printed as that decimal).
double shortestDecimal(float f) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, f);
  return std::strtod(std::string(text, r.ptr).c_str(), nullptr);
}

// Fixed-width text column.
std::string pad(const std::string& s, size_t width) {
  return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

std::string markdownCell(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

const std::vector<ParamClass>& paramClasses() {
  static const std::vector<ParamClass> classes = {
      {"terrain", kTerrainClassId, kGeomObjectClassId},
      {"material", kTerrainMapClassId, kTexmapClassId},
      {"scatter", kScatterClassId, kGeomObjectClassId},
  };
  return classes;
}

std::vector<ParamListing> listParameters(const ParamClass& cls) {
  std::vector<ParamListing> out;
  ClassDesc2* cd = theClassDirectory().find(cls.superClass, cls.classId);
  if (!cd || cd->NumParamBlockDescs() == 0) return out;
  const ParamBlockDesc2& desc = *cd->GetParamBlockDesc(0);
  TerrainDataInterface* data = terrainDataInterface();
  for (int i = 0; i < desc.Count(); ++i) {
    const ParamDef& d = desc.ParamByIndex(i);
    ParamListing p;
    p.id = d.id;
    p.name = d.name;
    p.type = typeOf(d);
    p.defaultText = defaultOf(d);
    p.rangeText = rangeOf(d);
    if (d.ui.control == ControlKind::kSpinner) p.stepText = number(d.ui.step);
    p.step = d.ui.control == ControlKind::kSpinner ? d.ui.step : 0.0;
    if (d.type == ParamType::kFloat) {
      p.numeric = true;
      p.defaultValue = d.fdef;
      p.minValue = d.fmin;
      p.maxValue = d.fmax;
    } else if (d.type == ParamType::kInt || d.type == ParamType::kBool) {
      p.numeric = true;
      p.defaultValue = d.idef;
      p.minValue = d.imin;
      p.maxValue = d.imax;
    }
    p.choices = d.ui.items;
    if (d.ui.control == ControlKind::kDropDown && d.idef >= 0 && d.idef < int(d.ui.items.size()))
      p.defaultText += " (" + d.ui.items[d.idef] + ")";
    p.label = d.ui.label;
    for (const RolloutDef& r : desc.Rollouts())
      if (r.map == d.ui.map) p.rollout = r.title;
    for (const DialogGroup& g : dialogLayout(&desc, d.ui.map))
      if (std::find(g.params.begin(), g.params.end(), d.id) != g.params.end()) p.group = g.title;
    if (data) p.effect = data->parameterEffect(cls.classId, d.id);
    out.push_back(std::move(p));
  }
  return out;
}

std::string listingText(const ParamClass& cls, const std::vector<ParamListing>& rows) {
  std::string out = std::string(cls.group) + ": " + std::to_string(rows.size()) +
                    " parameters, set with --set " + cls.group + ".NAME=VALUE\n";
  // Columns as wide as their longest entry.
  std::vector<std::vector<std::string>> table = {
      {"NAME", "TYPE", "DEFAULT", "RANGE", "STEP", "CHANGE", "SHOWN AS"}};
  for (const ParamListing& p : rows) {
    std::string shown = p.label.empty() ? "" : "\"" + p.label + "\" ";
    shown += "(" + (p.rollout.empty() ? std::string("not shown") : p.rollout);
    if (!p.group.empty()) shown += " / " + p.group;
    shown += ")";
    table.push_back({p.name, p.type, p.defaultText, p.rangeText, p.stepText, p.effect, shown});
  }
  std::vector<size_t> width(table[0].size(), 0);
  for (const auto& row : table)
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size() + 2);
  for (size_t r = 0; r < table.size(); ++r) {
    std::string line;
    for (size_t c = 0; c + 1 < table[r].size(); ++c) line += pad(table[r][c], width[c]);
    out += line + table[r].back() + "\n";
    if (r > 0 && !rows[r - 1].choices.empty()) {
      out.append(width[0], ' ');
      out += "choices:";
      for (size_t i = 0; i < rows[r - 1].choices.size(); ++i) {
        out += ' ';
        out += std::to_string(i);
        out += " \"";
        out += rows[r - 1].choices[i];
        out += '"';
      }
      out += '\n';
    }
  }
  return out;
}

std::string listingJson(const ParamClass& cls, const std::vector<ParamListing>& rows) {
  nlohmann::ordered_json j;
  j["class"] = cls.group;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ParamListing& p : rows) {
    nlohmann::ordered_json r;
    r["id"] = p.id;
    r["name"] = p.name;
    r["key"] = std::string(cls.group) + "." + p.name;
    r["type"] = p.type;
    if (p.numeric) {
      // Floats as the shortest decimals that read back as the 32-bit values the block stores.
      auto value = [&](double v) {
        return p.type == "float" ? nlohmann::ordered_json(shortestDecimal(float(v)))
                                 : nlohmann::ordered_json(int64_t(v));
      };
      r["default"] = value(p.defaultValue);
      r["min"] = value(p.minValue);
      r["max"] = value(p.maxValue);
    } else {
      r["default"] = p.defaultText;
    }
    if (!p.stepText.empty()) r["step"] = shortestDecimal(float(p.step));
    r["choices"] = p.choices;
    r["label"] = p.label;
    r["rollout"] = p.rollout;
    r["group"] = p.group;
    r["change"] = p.effect;
    list.push_back(std::move(r));
  }
  j["parameters"] = std::move(list);
  return j.dump(2) + "\n";
}

std::string listingMarkdown(const ParamClass& cls, const std::vector<ParamListing>& rows) {
  if (rows.empty()) return "No `" + std::string(cls.group) + "` parameters in this build.\n";
  std::string out = "| `" + std::string(cls.group) +
                    ".NAME` | type | default | range | step | shown as | a change rebuilds |\n";
  out += "|---|---|---|---|---|---|---|\n";
  for (const ParamListing& p : rows) {
    std::string shown = p.rollout;
    if (!p.group.empty()) shown += " / " + p.group;
    if (!p.label.empty()) shown += ": \"" + p.label + "\"";
    std::string type = p.type;
    if (!p.choices.empty()) {
      type += ":";
      for (size_t i = 0; i < p.choices.size(); ++i)
        type += (i ? ", " : " ") + std::to_string(i) + " " + p.choices[i];
    }
    out += "| `" + p.name + "` | " + markdownCell(type) + " | " + markdownCell(p.defaultText) +
           " | " + markdownCell(p.rangeText) + " | " + p.stepText + " | " + markdownCell(shown) +
           " | " + p.effect + " |\n";
  }
  return out;
}

}  // namespace geolume
