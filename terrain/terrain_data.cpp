// The published terrain data interface: one static instance registered with the host's core
// interfaces while the plug-in is loaded. It offers no script functions; host applications call
// its operations directly.
#include <cstring>
#include <memory>
#include <new>

#include "common/material_output.h"
#include "common/param_effects.h"
#include "common/terrain_data_api.h"
#include "host/allocation_note.h"
#include "host/texmap.h"
#include "solver/gpu/gpu_probe.h"
#include "solver/solve.h"
#include "solver/solve_key.h"
#include "terrain/status_line.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_param_table.h"

namespace {

void describe(const SolveSettings& s, const SolveResult& r, const MaskGrids& m,
              TerrainSolveFields& out) {
  out.resolution = r.resolution;
  out.device.assign(r.device, strnlen(r.device, sizeof r.device));
  out.onGpu = r.onGpu;
  out.solveMs = r.solveMs;
  out.solveKey = solveKey(s);
  out.size = s.size;
  out.height = r.height.data();
  out.waterSum = r.waterSum.data();
  out.heightChange = r.heightChange.data();
  out.riverMask = r.riverMask.data();
  out.dropFlow = r.dropFlow.data();
  out.wetness = m.wetness.data();
  out.deposition = m.deposition.data();
  out.flow = m.flow.data();
  out.cavity = m.cavity.data();
  out.ridges = m.ridges.data();
  out.talus = m.talus.data();
}

class TerrainData : public TerrainDataInterface {
 public:
  TerrainData() : TerrainDataInterface(kTerrainDataId, kTerrainDataName) {}

  const std::vector<FPFunctionDef>& functions() const override {
    static const std::vector<FPFunctionDef> none;
    return none;
  }
  FPValue invoke(int, const std::vector<FPValue>&) override { return {}; }

  bool solveFields(INode* node, int renderResolution, TerrainSolveFields& out) override {
    return solve(node, renderResolution, false, out);
  }

  bool solveHeld(INode* node, int renderResolution, TerrainSolveFields& out) override {
    return solve(node, renderResolution, true, out);
  }

  bool sampleMasks(INode* node, float u, float v, TerrainMaskValues& out) override {
    TerrainObject* t = terrainOfNode(node);
    if (!t) return false;
    try {
      t->UpdateMesh(0);
    } catch (const std::bad_alloc&) {
      host::noteAllocationFailure("the terrain's viewport grids and mesh");
      return false;
    }
    MaskSample s;
    if (!::sampleMasks(t->query(), u, v, s)) return false;
    out.slopeSin = s.slopeSine;
    out.slopeDeg = s.slopeDegrees;
    out.height = s.height;
    out.wetness = s.wetness;
    out.deposition = s.deposition;
    out.river = s.river;
    out.flow = s.flow;
    out.cavity = s.cavity;
    out.ridges = s.ridges;
    out.talus = s.talus;
    for (int i = 0; i < 8; ++i) out.painted[i] = s.painted[i];
    return true;
  }

  bool setMaterialOutput(Texmap* map, int output) override {
    auto* target = dynamic_cast<MaterialOutputOverride*>(map);
    if (!target) return false;
    target->setOutputOverride(output);
    return true;
  }

  std::string statusLine(INode* node) override {
    TerrainObject* t = terrainOfNode(node);
    if (!t) return {};
    t->UpdateMesh(0);
    return terrainStatusText(*t);
  }

  bool statusFields(INode* node, TerrainStatusFields& out) override {
    TerrainObject* t = terrainOfNode(node);
    if (!t) return false;
    t->UpdateMesh(0);
    const SolveResult& r = t->viewResult;
    out.resolution = r.resolution;
    out.device.assign(r.device, strnlen(r.device, sizeof r.device));
    out.onGpu = r.onGpu;
    out.solveMs = r.solveMs;
    out.size = t->size;
    out.unitsPerCell = r.resolution >= 2 ? double(t->size) / double(r.resolution - 1) : 0.0;
    out.lowestZ = t->lowestZ;
    out.highestZ = t->highestZ;
    out.riverSamples = t->riverSampleCount;
    out.renderGrid = t->lastRenderGrid;
    out.renderMs = t->lastRenderMs;
    out.paintResolution = t->paintTexels.empty() ? 0 : t->paintResolution;
    out.sculpted = !t->sculptGrid.empty();
    out.sculptRevision = t->sculptRevision;
    out.solveKey = solveKey(t->lastSettings);
    out.deterministic = t->lastSettings.deterministic;
    return true;
  }

  bool setDeterministic(INode* node, bool on) override {
    TerrainObject* t = terrainOfNode(node);
    if (!t) return false;
    t->setDeterministic(on);
    return true;
  }

  std::string parameterEffect(const Class_ID& cls, int id) override {
    if (cls == kTerrainClassId && id >= 0 && id < terrain_param::kCount)
      return terrain_param::effectText(terrain_param::kParams[id].effect);
    return paramEffectText(cls, id);
  }

  void setSolveProgress(void (*report)(void*, const char*, int, int), void* user) override {
    progress_.report = report;
    progress_.user = user;
    setSolveProgressSink(report ? &progress_ : nullptr);
  }

  BackendInfo backend() override {
    BackendInfo info;
    info.cudaBuilt = gpuBackendBuilt();
    info.deviceAnswered = gpuDeviceAnswers(info.deviceName);
    return info;
  }

 private:
  // A refined solve: its settings, result and masks.
  struct Refined {
    SolveSettings settings;
    SolveResult result;
    MaskGrids masks;
  };

  bool solve(INode* node, int renderResolution, bool hold, TerrainSolveFields& out) {
    TerrainObject* t = terrainOfNode(node);
    if (!t) return false;
    try {
      t->UpdateMesh(0);
      if (t->viewResult.resolution == 0) return false;
      if (renderResolution <= 0) {
        describe(t->lastSettings, t->viewResult, t->viewMasks, out);
        if (hold) out.owner = t->holdViewResult();
        return true;
      }
      // Held, a refined solve belongs to its owners alone; else it is kept until the next call.
      refined_.reset();
      auto refined = std::make_shared<Refined>();
      refined->settings = t->lastSettings;
      refined->settings.renderResolution = renderResolution;
      t->solveRefined(refined->settings, refined->result);
      if (refined->result.resolution == 0) return false;
      deriveMaskGrids(refined->result, refined->settings.size, refined->masks);
      describe(refined->settings, refined->result, refined->masks, out);
      if (hold)
        out.owner = std::move(refined);
      else
        refined_ = std::move(refined);
      return true;
    } catch (const std::bad_alloc&) {
      host::noteAllocationFailure("the render-detail solve");
      refined_.reset();
      return false;
    }
  }

  SolveProgress progress_;
  std::shared_ptr<Refined> refined_;
};

TerrainData& terrainData() {
  static TerrainData data;
  return data;
}

struct TerrainDataRegistrar {
  TerrainDataRegistrar() { registerCoreInterface(&terrainData()); }
  ~TerrainDataRegistrar() { unregisterCoreInterface(&terrainData()); }
};

const TerrainDataRegistrar kRegistrar;

}  // namespace
