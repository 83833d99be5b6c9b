// Reads each parameter through the block's typed getters at time 0 (the time the program
// works at) and prints assignments in the text forms setParameterFromText parses.
#include "app/param_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/cli_common.h"
#include "host/bitmap_tex.h"
#include "host/param_block.h"

namespace geolume {

namespace {

// The double that prints as f's shortest round-trip decimal.
double shortest(float f) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, f);
  return std::strtod(std::string(text, r.ptr).c_str(), nullptr);
}

// v as a float's shortest text; a value beyond float range keeps its own digits, so the
// parameter's check refuses it instead of taking infinity.
std::string floatText(double v) {
  char text[32];
  if (std::fabs(v) > double(std::numeric_limits<float>::max())) {
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
  }
  const auto r = std::to_chars(text, text + sizeof text, static_cast<float>(v));
  return std::string(text, r.ptr);
}

// Internal parameter names are letters, digits and underscores: anything else (an '=' or a '.')
// would make the joined "group.name=value" a different assignment.
bool isParameterName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

nlohmann::ordered_json parameterValues(const IParamBlock2& block) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  const ParamBlockDesc2& desc = *block.GetDesc();
  for (int i = 0; i < desc.Count(); ++i) {
    const ParamDef& d = desc.ParamByIndex(i);
    switch (d.type) {
      case ParamType::kFloat:
        out[d.name] = shortest(block.GetFloat(d.id));
        break;
      case ParamType::kInt:
        out[d.name] = block.GetInt(d.id);
        break;
      case ParamType::kBool:
        out[d.name] = block.GetBool(d.id);
        break;
      case ParamType::kColor: {
        const Color c = block.GetColor(d.id);
        out[d.name] = {shortest(c.r), shortest(c.g), shortest(c.b)};
        break;
      }
      case ParamType::kTexmap: {
        auto* bitmap = dynamic_cast<BitmapTex*>(block.GetTexmap(d.id));
        if (bitmap && !bitmap->GetMapName().empty())
          out[d.name] = bitmap->GetMapName();
        else
          out[d.name] = nullptr;
        break;
      }
      case ParamType::kNode:
      case ParamType::kNodeList:
        out[d.name] = nullptr;
        break;
    }
  }
  return out;
}

std::vector<std::string> assignmentsOf(const nlohmann::json& values, const std::string& group,
                                       const std::string& where) {
  std::vector<std::string> sets;
  if (values.is_null()) return sets;
  if (!values.is_object()) throw InputError(where + ": \"" + group + "\" is not an object");
  for (const auto& [name, v] : values.items()) {
    if (!isParameterName(name))
      throw InputError(where + ": \"" + group + "\" holds '" + printableText(name) +
                       "', which is no parameter name");
    const std::string key = group + "." + name;
    std::string text;
    if (v.is_null()) continue;
    if (v.is_boolean()) {
      text = v.get<bool>() ? "true" : "false";
    } else if (v.is_number_unsigned()) {
      text = std::to_string(v.get<unsigned long long>());
    } else if (v.is_number_integer()) {
      text = std::to_string(v.get<long long>());
    } else if (v.is_number_float()) {
      text = floatText(v.get<double>());
    } else if (v.is_string()) {
      text = v.get<std::string>();
      // No file name holds one, and every later message would end at it.
      if (text.find('\0') != std::string::npos)
        throw InputError(where + ": " + key + " holds a NUL character");
    } else if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() &&
               v[2].is_number()) {
      text = floatText(v[0].get<double>()) + "," + floatText(v[1].get<double>()) + "," +
             floatText(v[2].get<double>());
    } else {
      throw InputError(where + ": " + key + " has a value of no parameter type");
    }
    sets.push_back(key + "=" + text);
  }
  return sets;
}

}  // namespace geolume
