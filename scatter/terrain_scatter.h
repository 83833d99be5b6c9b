// TerrainScatter, the scatter geometry object (script class OrvashelTerrainScatter). It keeps no
// instances: every mesh request reads its parameters, places own objects and rocks on the picked
// terrain, generates the rock shapes and merges everything into one mesh. Its parameters live in
// one parameter block (reference 0); the last build's status text and placed total are kept for
// the status rollout and the tools interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/class_ids.h"
#include "host/create_callback.h"
#include "host/param_block.h"
#include "host/simple_object.h"
#include "scatter/placement.h"

class View;

// What the placement of one build found: the instances (own objects first, then rocks) and the
// counts the status reports.
struct ScatterPlacement {
  std::vector<scatter::ScatterInstance> instances;
  bool terrain = false;  // a valid terrain is picked
  int slotCount = 0;     // C: source slots, empty ones included
  int sources = 0;       // S: non-empty slots
  int own = 0;           // U
  int64_t tries = 0;     // T
  int count = 0;         // the count asked for
  int shapes = 1;        // V: rock shapes per class
  bool rocks = false;    // autoMode >= 1: the mesh list holds rock shapes
};

class TerrainScatter : public SimpleObject2 {
 public:
  TerrainScatter();
  ~TerrainScatter() override;

  // Host operations.
  Class_ID ClassID() override { return kScatterClassId; }
  std::string GetClassName() override { return kScatterClassName; }
  std::string GetObjectName() override { return kScatterClassName; }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock : nullptr; }
  std::string SubAnimName(int i) override { return i == 0 ? "Parameters" : std::string(); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
  IParamBlock2* GetParamBlockByID(int16_t id) override;
  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, ReferenceTarget* target) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  CreateMouseCallBack* GetCreateMouseCallBack();
  void InvalidateUI() override;

  // The viewport mesh: every k-th instance (viewPercent), as boxes with viewBoxes.
  void BuildMesh(TimeValue t) override;
  // A new mesh with every instance at full detail, placed on the terrain's render surface.
  Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) override;
  // During a render a triangle object of the render mesh; the viewport mesh otherwise.
  Object* ConvertToType(TimeValue t, const Class_ID& type) override;

  // The panel: the parameter rollout and the status rollout.
  void BeginEditParams(CommandPanel& panel, uint32_t flags, Animatable* prev) override;
  void EndEditParams(CommandPanel& panel, uint32_t flags, Animatable* next) override;

  // The one build behind both meshes: fills mesh, placedTotal and statusText, narrowing valid.
  void buildScatter(TimeValue t, Mesh& out, bool render, Interval& valid);
  // The placement of a build at t (on the terrain's render surface while renderView is set).
  ScatterPlacement place(TimeValue t, Interval& valid);
  // The mesh list of a build of placement p: one entry per source slot (empty for an empty slot
  // or a source that gives no triangle mesh; relative to the source's pivot), then the rock
  // shapes, with their bounding boxes.
  void meshList(TimeValue t, const ScatterPlacement& p, Interval& valid, std::vector<Mesh>& meshes,
                std::vector<Box3>& boxes);

  IParamBlock2* pblock = nullptr;
  std::string statusText;
  int placedTotal = 0;
  View* renderView = nullptr;  // set only while a render mesh is built

 private:
  bool building_ = false;  // inside buildScatter
};

// The first node whose object is scatter, or null (the scatter's own node).
INode* ownNodeOf(TerrainScatter* scatter);
