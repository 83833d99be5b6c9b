// The brush values of the commands that paint or sculpt (paint, sculpt, stroke, viewport
// --paint), checked one way for all of them: a radius and a strength within the ranges of the
// terrain's brushRadius and brushStrength parameters, a painted layer 0 (erase) .. 8.
#pragma once

#include <string>

class IParamBlock2;
struct ParamDef;

namespace geolume {

constexpr int kPaintLayers = 8;

// The definition of the terrain's parameter name. Throws CommandError when it has none.
const ParamDef& brushParam(const IParamBlock2& block, const char* name);

// text as a brush radius (scene units) or strength within the terrain's own range. Throws
// InputError "<arg> '<text>' must be a number in A .. B".
float parseBrushRadius(const IParamBlock2& block, const std::string& text, const char* arg);
float parseBrushStrength(const IParamBlock2& block, const std::string& text, const char* arg);

// text as a painted layer: 0 erases, 1 .. 8 paint. Throws InputError "<arg> '<text>' must be
// ...".
int parseBrushLayer(const std::string& text, const char* arg);

}  // namespace geolume
