// The plug-in's published interface for what no host call gives of a scatter: its placed
// instances (for pipelines that instance the sources in an engine instead of merging them), and
// the progress of its builds. A host application finds it among the core interfaces by id and
// calls its virtual operations; it needs no plug-in code of its own for that.
#pragma once

#include <vector>

#include "host/function_publish.h"

class INode;
class Mesh;
class View;

constexpr Interface_ID kScatterDataId{0x5c2a7e94, 0x1e64b0d9};
constexpr const char* kScatterDataName = "OrvashelScatterData";

// One placed instance: the index of its mesh in the build's list (source slots first, then the
// rock shapes), what it is, and its transform from that mesh's space into the scatter's (rows
// 0..2 the images of the axes, row 3 the position).
struct ScatterInstanceRecord {
  int mesh = 0;
  int rockClass = -1;  // -1 for an own object; 0 boulder, 1 stone, 2 gravel
  int slot = 0;        // an own object's source slot, or a rock's shape within its class
  int faces = 0;       // faces of its mesh: what it adds to the render mesh, in instance order
  float tm[4][3] = {};
};

class ScatterDataInterface : public FPInterface {
 public:
  using FPInterface::FPInterface;

  // The instances a render build of the scatter on node through view places at time 0 (every
  // one, own objects first; a render build first has the terrain make its render-detail grids,
  // which the rocks follow and later builds' own objects too). False when node holds no scatter.
  virtual bool instances(INode* node, View& view, std::vector<ScatterInstanceRecord>& out) = 0;

  // The rock shapes of the scatter on node at time 0, in the order instances number them after
  // the source slots (mesh = slots + class·shapes + shape): 3·shapes meshes in the rock's own
  // space. False when node holds no scatter.
  virtual bool rockMeshes(INode* node, std::vector<Mesh>& out) = 0;

  // Every scatter build from now on reports its stages to report(user, stage, done, total) on
  // the calling thread; null stops it. The results do not depend on it.
  virtual void setBuildProgress(void (*report)(void* user, const char* stage, int done, int total),
                                void* user) = 0;
};

// The interface when the plug-in is loaded, else null.
inline ScatterDataInterface* scatterDataInterface() {
  return static_cast<ScatterDataInterface*>(GetCOREInterface(kScatterDataId));
}
