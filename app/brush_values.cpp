// Ranges come from the parameter block's definitions, so the commands refuse exactly what the
// terrain's own brush settings would not hold.
#include "app/brush_values.h"

#include <cstdio>

#include "app/cli_common.h"
#include "host/param_block.h"

namespace geolume {

namespace {

// Shared by the radius and strength parsers, which differ only in the parameter they name. The
// limits in the check and in the message come from the same definition, so the two cannot
// disagree.
float parseInRange(const IParamBlock2& block, const char* param, const std::string& text,
                   const char* arg) {
  const ParamDef& def = brushParam(block, param);
  float v;
  // The parse must come first: parseFloat leaves v unset when it fails, and the short-circuit
  // keeps inRange from reading it.
  if (!parseFloat(text, v) || !def.inRange(v)) {
    char range[96];
    std::snprintf(range, sizeof range, "%g .. %g", double(def.fmin), double(def.fmax));
    throw InputError(std::string(arg) + " '" + text + "' must be a number in " + range);
  }
  return v;
}

}  // namespace

const ParamDef& brushParam(const IParamBlock2& block, const char* name) {
  // The caller gets a reference to the descriptor's own definition, not a copy.
  const ParamDef* def = block.GetDesc()->FindParam(name);
  if (!def) throw CommandError(std::string("the terrain has no parameter ") + name);
  return *def;
}

float parseBrushRadius(const IParamBlock2& block, const std::string& text, const char* arg) {
  return parseInRange(block, "brushRadius", text, arg);
}

float parseBrushStrength(const IParamBlock2& block, const std::string& text, const char* arg) {
  return parseInRange(block, "brushStrength", text, arg);
}

int parseBrushLayer(const std::string& text, const char* arg) {
  int layer;
  // Layer is read only once parseInt has set it. "+3" gives 3, while "9" and "-1" fail the range
  // and "3.0" fails the parse.
  if (!parseInt(text, layer) || layer < 0 || layer > kPaintLayers)
    throw InputError(std::string(arg) + " '" + text +
                     "' must be 0 (erase) or a painted layer 1 .. 8");
  return layer;
}

}  // namespace geolume
