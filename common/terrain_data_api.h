// The plug-in's published interface for what no host call gives: the solve arrays and result
// record of a terrain, and its status line. A host application finds it among the core
// interfaces by id (as scripts find the tools interface) and calls it through its virtual
// operations; it needs no plug-in code of its own for that.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/function_publish.h"

class INode;

constexpr Interface_ID kTerrainDataId{0x5c2a7e92, 0x7a13c845};
constexpr const char* kTerrainDataName = "OrvashelTerrainData";

// One solve of a terrain: its record and its five N x N fields (index x + y·N, cell units). The
// arrays belong to the plug-in; owner, when set (solveHeld), keeps them as they are whatever the
// terrain does meanwhile (a new solve writes new arrays; the held ones go with the last owner).
struct TerrainSolveFields {
  std::shared_ptr<const void> owner;
  int resolution = 0;
  std::string device;
  int onGpu = 0;  // 1 when the GPU solved it
  double solveMs = 0.0;
  uint64_t solveKey = 0;  // the key of the settings solved, without useGPU folded in
  float size = 0.0f;      // scene units
  const float* height = nullptr;
  const float* waterSum = nullptr;
  const float* heightChange = nullptr;
  const float* riverMask = nullptr;
  const float* dropFlow = nullptr;
  // The six 0..1 mask grids derived from it, N x N like the fields.
  const float* wetness = nullptr;
  const float* deposition = nullptr;
  const float* flow = nullptr;
  const float* cavity = nullptr;
  const float* ridges = nullptr;
  const float* talus = nullptr;
};

// The mask sample of one point of a terrain (slope as sine and degrees, normalised height, the
// masks, painted layers 1 to 8), as the material and the scatter read it.
struct TerrainMaskValues {
  float slopeSin = 0.0f, slopeDeg = 0.0f, height = 0.0f, wetness = 0.0f, deposition = 0.0f,
        river = 0.0f, flow = 0.0f, cavity = 0.0f, ridges = 0.0f, talus = 0.0f;
  float painted[8] = {};
};

class Texmap;

// What a terrain publishes for its status, after a rebuild.
struct TerrainStatusFields {
  int resolution = 0;  // viewport grid N; 0 when it could not be allocated
  std::string device;  // "CPU", the GPU's name, or empty before the first solve
  int onGpu = 0;
  double solveMs = 0.0;
  float size = 0.0f;          // scene units
  double unitsPerCell = 0.0;  // size / (N - 1)
  float lowestZ = 0.0f;       // scene units
  float highestZ = 0.0f;      // scene units
  int riverSamples = 0;       // 0 when no river was carved
  int renderGrid = 0;         // vertices per side of the last render-time mesh, 0 when none
  double renderMs = 0.0;      // solve time of the last render-detail solve
  int paintResolution = 0;    // texels per side of the painted layers, 0 without paint
  bool sculpted = false;      // whether a sculpt grid is attached
  int sculptRevision = 0;
  uint64_t solveKey = 0;       // the viewport solve's key, without useGPU folded in
  bool deterministic = false;  // droplets give the same bytes on any thread count and run
};

// The solver back ends of this build of the plug-in.
struct BackendInfo {
  bool cudaBuilt = false;       // the CUDA back end is compiled in
  bool deviceAnswered = false;  // a CUDA device was found and usable
  std::string deviceName;       // its name when it answered
};

class TerrainDataInterface : public FPInterface {
 public:
  using FPInterface::FPInterface;

  // The terrain on node rebuilt at time 0 when its mesh is out of date. With renderResolution 0
  // its viewport solve, else its settings solved again refined to renderResolution cells a side
  // (as a render or export solve is). The arrays stay valid until the next call or until the
  // terrain changes or goes; out.owner stays empty. False when node holds no terrain or the grid
  // could not be allocated.
  virtual bool solveFields(INode* node, int renderResolution, TerrainSolveFields& out) = 0;

  // As solveFields, with out.owner set: the arrays stay as they are while it is held, even past
  // the terrain's next solve or its deletion (an array of a script holds it). The owner's code
  // is the module's: let it go before the module is unloaded.
  virtual bool solveHeld(INode* node, int renderResolution, TerrainSolveFields& out) = 0;

  // The status line of the terrain's Tools rollout after a rebuild; empty when node holds no
  // terrain.
  virtual std::string statusLine(INode* node) = 0;

  // The mask sample at terrain coordinates (u, v) of the terrain on node, rebuilt at time 0 when
  // out of date. False when node holds no terrain or the terrain cannot be sampled.
  virtual bool sampleMasks(INode* node, float u, float v, TerrainMaskValues& out) = 0;

  // Forces the output of a terrain material map (as the texture export does; -1 lets the map's
  // own output apply). False when map is no terrain material.
  virtual bool setMaterialOutput(Texmap* map, int output) = 0;

  // The terrain's published status values after a rebuild; false when node holds no terrain.
  virtual bool statusFields(INode* node, TerrainStatusFields& out) = 0;

  // What a change of parameter id of the plug-in class cls rebuilds ("new solve", "mesh only",
  // ...); empty for a class or parameter the plug-in does not know.
  virtual std::string parameterEffect(const Class_ID& cls, int id) = 0;

  // Reproducible droplets on or off for every later solve of the terrain on node (the same
  // bytes for the same inputs on any thread count and any run; off is the default, with results
  // as they always were). False when node holds no terrain.
  virtual bool setDeterministic(INode* node, bool on) = 0;

  // The solver back ends (probes the GPU once).
  virtual BackendInfo backend() = 0;

  // Every solve from now on reports its stage and steps to report(user, stage, done, total) on
  // the calling thread ("generate", "river", "hydraulic", "droplets", "thermal", "smooth",
  // "refine"); null stops it. The results do not depend on it.
  virtual void setSolveProgress(void (*report)(void* user, const char* stage, int done, int total),
                                void* user) = 0;
};

// The interface when the plug-in is loaded, else null.
inline TerrainDataInterface* terrainDataInterface() {
  return static_cast<TerrainDataInterface*>(GetCOREInterface(kTerrainDataId));
}
