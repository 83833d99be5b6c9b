// Table of the terrain's parameters by internal name with their value types; the solver ones
// point at their SolveSettings field.
#include "app/terrain_sets.h"

#include <cstring>
#include <string>

namespace geolume {

namespace {

enum class Kind { Float, Int, Bool, Node, Map };

struct TerrainParam {
  const char* name;
  Kind kind;
  float SolveSettings::*f = nullptr;
  int SolveSettings::*i = nullptr;
  bool SolveSettings::*b = nullptr;
};

constexpr TerrainParam F(const char* n, float SolveSettings::*m) {
  return {n, Kind::Float, m};
}
constexpr TerrainParam I(const char* n, int SolveSettings::*m) {
  return {n, Kind::Int, nullptr, m};
}
constexpr TerrainParam B(const char* n, bool SolveSettings::*m) {
  return {n, Kind::Bool, nullptr, nullptr, m};
}
constexpr TerrainParam Other(const char* n, Kind k) {
  return {n, k};
}

const TerrainParam kTerrainParams[] = {
    F("size", &SolveSettings::size),
    I("resolution", &SolveSettings::resolution),
    F("height", &SolveSettings::height),
    F("featureSize", &SolveSettings::featureSize),
    I("seed", &SolveSettings::seed),
    I("octaves", &SolveSettings::octaves),
    F("ridge", &SolveSettings::ridge),
    F("warp", &SolveSettings::warp),
    F("offsetX", &SolveSettings::offsetX),
    F("offsetY", &SolveSettings::offsetY),
    I("erosionIters", &SolveSettings::erosionIters),
    F("rain", &SolveSettings::rain),
    F("capacity", &SolveSettings::capacity),
    F("erodeRate", &SolveSettings::erodeRate),
    F("depositRate", &SolveSettings::depositRate),
    F("evaporation", &SolveSettings::evaporation),
    I("thermalIters", &SolveSettings::thermalIters),
    F("talus", &SolveSettings::talus),
    Other("riverNode", Kind::Node),
    F("riverWidth", &SolveSettings::riverWidth),
    F("riverDepth", &SolveSettings::riverDepth),
    Other("snowLine", Kind::Float),
    B("useGPU", &SolveSettings::useGPU),
    I("type", &SolveSettings::type),
    F("heightCurve", &SolveSettings::heightCurve),
    I("terraces", &SolveSettings::terraces),
    F("terraceSharp", &SolveSettings::terraceSharp),
    F("plateau", &SolveSettings::plateau),
    F("island", &SolveSettings::island),
    I("strata", &SolveSettings::strata),
    F("strataHardness", &SolveSettings::strataHardness),
    Other("renderDetail", Kind::Bool),
    Other("renderCell", Kind::Float),
    F("detailAmount", &SolveSettings::detailAmount),
    I("detailErosion", &SolveSettings::detailErosion),
    Other("cap", Kind::Bool),
    Other("capDepth", Kind::Float),
    Other("brushMode", Kind::Int),
    Other("brushRadius", Kind::Float),
    Other("brushStrength", Kind::Float),
    Other("brushLayer", Kind::Int),
    I("smoothIters", &SolveSettings::smoothIters),
    I("droplets", &SolveSettings::droplets),
    I("dropRadius", &SolveSettings::dropRadius),
    F("dropErode", &SolveSettings::dropErode),
    F("dropDeposit", &SolveSettings::dropDeposit),
    F("dropInertia", &SolveSettings::dropInertia),
    F("dropCapacity", &SolveSettings::dropCapacity),
    F("terraceTilt", &SolveSettings::terraceTilt),
    F("terraceDir", &SolveSettings::terraceDir),
    F("terraceNoise", &SolveSettings::terraceNoise),
    Other("adaptive", Kind::Bool),
    Other("adaptiveGrid", Kind::Int),
    Other("closeupHeight", Kind::Float),
    Other("closeupSize", Kind::Float),
    Other("detailStyle", Kind::Int),
    Other("detailSeed", Kind::Int),
    Other("dispMap", Kind::Map),
    Other("dispAmount", Kind::Float),
    Other("dispTile", Kind::Float),
    Other("paintRes", Kind::Int),
    Other("brushHardness", Kind::Float),
    Other("brushNoise", Kind::Float),
    Other("exportRes", Kind::Int),
    Other("exportColor", Kind::Bool),
    Other("exportNormal", Kind::Bool),
    Other("exportAO", Kind::Bool),
    Other("exportHeight", Kind::Bool),
    Other("exportRough", Kind::Bool),
    Other("exportLayers", Kind::Bool),
    Other("exportMasks", Kind::Bool),
    Other("exportApply", Kind::Bool),
    Other("aoReach", Kind::Float),
};
static_assert(sizeof(kTerrainParams) / sizeof(kTerrainParams[0]) == 73);

const TerrainParam* findParam(const std::string& name) {
  for (const TerrainParam& p : kTerrainParams)
    if (name == p.name) return &p;
  return nullptr;
}

[[noreturn]] void badValue(const SetAssignment& a, const char* expected) {
  throw InputError("--set " + a.key() + "='" + a.value + "': expected " + expected);
}

}  // namespace

void applyTerrainSets(SolveSettings& settings, const std::vector<SetAssignment>& sets) {
  for (const SetAssignment& a : sets) {
    if (a.group != "terrain")
      throw InputError("--set " + a.key() + ": " + a.group + " parameters are not supported yet");
    const TerrainParam* p = findParam(a.name);
    if (!p) throw InputError("--set " + a.key() + ": unknown terrain parameter '" + a.name + "'");
    switch (p->kind) {
      case Kind::Float: {
        float v;
        if (!parseFloat(a.value, v)) badValue(a, "a finite number");
        if (p->f) settings.*(p->f) = v;
        break;
      }
      case Kind::Int: {
        int v;
        if (!parseInt(a.value, v)) badValue(a, "an integer");
        if (p->i) settings.*(p->i) = v;
        break;
      }
      case Kind::Bool: {
        bool v;
        if (!parseBool(a.value, v)) badValue(a, "true, false, on, off, 1 or 0");
        if (p->b) settings.*(p->b) = v;
        break;
      }
      case Kind::Node:
      case Kind::Map:
        throw InputError("--set " + a.key() + ": node and map parameters have their own options");
    }
  }
}

}  // namespace geolume
