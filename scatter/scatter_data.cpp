// The published scatter data interface: one static instance registered with the host's core
// interfaces while the plug-in is loaded, and the progress sink of scatter builds.
#include <new>

#include "common/class_ids.h"
#include "common/scatter_data_api.h"
#include "host/allocation_note.h"
#include "host/mesh.h"
#include "host/node.h"
#include "scatter/rock_mesh.h"
#include "scatter/scatter_param_table.h"
#include "scatter/scatter_progress.h"
#include "scatter/terrain_scatter.h"

namespace scatter {

namespace {
const ScatterProgress* gProgress = nullptr;
}

void setScatterProgressSink(const ScatterProgress* progress) {
  gProgress = progress;
}

const ScatterProgress* scatterProgressSink() {
  return gProgress;
}

}  // namespace scatter

namespace {

TerrainScatter* scatterOfNode(INode* node) {
  Object* base = node ? node->GetBaseObject() : nullptr;
  if (!base || base->ClassID() != kScatterClassId || base->SuperClassID() != kGeomObjectClassId)
    return nullptr;
  return static_cast<TerrainScatter*>(base);
}

class ScatterData : public ScatterDataInterface {
 public:
  ScatterData() : ScatterDataInterface(kScatterDataId, kScatterDataName) {}

  const std::vector<FPFunctionDef>& functions() const override {
    static const std::vector<FPFunctionDef> none;
    return none;
  }
  FPValue invoke(int, const std::vector<FPValue>&) override { return {}; }

  bool instances(INode* node, View& view, std::vector<ScatterInstanceRecord>& out) override {
    TerrainScatter* s = scatterOfNode(node);
    if (!s) return false;
    try {
      Interval valid;
      s->renderView = &view;
      const ScatterPlacement p = s->place(0, valid);
      s->renderView = nullptr;
      std::vector<Mesh> meshes;
      std::vector<Box3> boxes;
      s->meshList(0, p, valid, meshes, boxes);
      out.resize(p.instances.size());
      for (size_t i = 0; i < p.instances.size(); ++i) {
        const scatter::ScatterInstance& inst = p.instances[i];
        ScatterInstanceRecord& r = out[i];
        r.mesh = inst.mesh;
        r.faces = meshes[size_t(inst.mesh)].numFaces();
        if (inst.mesh < p.slotCount) {
          r.slot = inst.mesh;
        } else {
          r.rockClass = (inst.mesh - p.slotCount) / p.shapes;
          r.slot = (inst.mesh - p.slotCount) % p.shapes;
        }
        for (int row = 0; row < 4; ++row) {
          const Point3 v = inst.tm.GetRow(row);
          r.tm[row][0] = v.x;
          r.tm[row][1] = v.y;
          r.tm[row][2] = v.z;
        }
      }
      return true;
    } catch (const std::bad_alloc&) {
      host::noteAllocationFailure("the scatter's instances");
      s->renderView = nullptr;
      out.clear();
      return false;
    }
  }

  bool rockMeshes(INode* node, std::vector<Mesh>& out) override {
    TerrainScatter* s = scatterOfNode(node);
    if (!s || !s->pblock) return false;
    try {
      const int shapes = scatter::rockShapeCount(s->pblock->GetInt(scatter_param::kRockVariety, 0));
      out.assign(size_t(scatter::kRockClassCount * shapes), Mesh());
      std::vector<Box3> boxes(out.size());
      scatter::makeRockMeshes(shapes, out, boxes, 0);
      return true;
    } catch (const std::bad_alloc&) {
      out.clear();
      return false;
    }
  }

  void setBuildProgress(void (*report)(void*, const char*, int, int), void* user) override {
    progress_.report = report;
    progress_.user = user;
    scatter::setScatterProgressSink(report ? &progress_ : nullptr);
  }

 private:
  scatter::ScatterProgress progress_;
};

ScatterData& scatterData() {
  static ScatterData data;
  return data;
}

struct ScatterDataRegistrar {
  ScatterDataRegistrar() { registerCoreInterface(&scatterData()); }
  ~ScatterDataRegistrar() { unregisterCoreInterface(&scatterData()); }
};

const ScatterDataRegistrar kRegistrar;

}  // namespace
