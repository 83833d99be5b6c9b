// The scatter object: parameter block, host operations and the build behind its meshes. A build
// places own objects, then rocks (after the terrain made its render-detail grids in a render
// build), generates the rock shapes, copies the sources' meshes relative to their pivots, picks
// the shown instances under the face cap and merges them.
#include "scatter/terrain_scatter.h"

#include <algorithm>
#include <memory>
#include <new>

#include "host/allocation_note.h"
#include "host/class_desc.h"
#include "host/node.h"
#include "host/triobj.h"
#include "scatter/rock_mesh.h"
#include "scatter/scatter_desc.h"
#include "scatter/scatter_mesh.h"
#include "scatter/scatter_params.h"
#include "scatter/scatter_progress.h"
#include "scatter/scatter_status.h"
#include "scatter/status_rollout.h"
#include "terrain/render_conversion.h"
#include "terrain/terrain_object.h"

using namespace scatter_param;

namespace {

// One click at the world origin creates the scatter.
class ScatterCreateCB : public CreateMouseCallBack {
 public:
  CreateResult proc(CreateMouseMsg msg, int point, const Point3&, INode* node) override {
    if (msg == CreateMouseMsg::kAbort) return CreateResult::kAbort;
    if (msg == CreateMouseMsg::kPoint && point == 0) {
      if (node) node->SetNodeTM(0, Matrix3());
      return CreateResult::kStop;
    }
    return CreateResult::kContinue;
  }
};

// The triangle mesh of a source's evaluated object: a triangle object's own, or a procedural
// object's converted one (copied into out). False when it cannot become triangles.
bool sourceMesh(Object* obj, TimeValue t, Mesh& out) {
  if (auto* tri = dynamic_cast<TriObject*>(obj)) {
    out = tri->mesh;
    return true;
  }
  auto* simple = dynamic_cast<SimpleObject2*>(obj);
  if (!simple || !simple->CanConvertToType(triObjectClassID)) return false;
  Object* converted = simple->ConvertToType(t, triObjectClassID);
  auto* convertedTri = dynamic_cast<TriObject*>(converted);
  if (convertedTri) out = convertedTri->mesh;
  if (converted != obj) delete converted;
  return convertedTri != nullptr;
}

// The own-object rules at t.
scatter::ObjectRules objectRules(const IParamBlock2& b, TimeValue t, Interval& valid) {
  auto f = [&](ParamId id) { return b.GetFloat(id, t, &valid); };
  scatter::ObjectRules r;
  r.count = b.GetInt(kCount, t, &valid);
  r.seed = b.GetInt(kSeed, t, &valid);
  r.minSpacing = f(kMinSpacing);
  r.slopeMin = f(kSlopeMin);
  r.slopeMax = f(kSlopeMax);
  r.heightMin = f(kHeightMin);
  r.heightMax = f(kHeightMax);
  r.avoidRiver = f(kAvoidRiver);
  r.mask = b.GetInt(kMask, t, &valid);
  r.maskInvert = b.GetBool(kMaskInvert, t, &valid);
  r.scaleMin = f(kScaleMin);
  r.scaleMax = f(kScaleMax);
  r.rotRandom = f(kRotRandom);
  r.tilt = f(kTilt);
  r.alignNormal = f(kAlignNormal);
  r.sink = f(kSink);
  return r;
}

}  // namespace

TerrainScatter::TerrainScatter() {
  scatterParamBlockDesc();  // the descriptor must be attached before the blocks are made
  scatterDesc()->MakeAutoParamBlocks(this);
}

TerrainScatter::~TerrainScatter() {
  scatter::forgetEditedScatter(this);
  DeleteAllRefs();
}

IParamBlock2* TerrainScatter::GetParamBlockByID(int16_t id) {
  return pblock && pblock->ID() == id ? pblock : nullptr;
}

void TerrainScatter::SetReference(int i, ReferenceTarget* target) {
  if (i == 0) pblock = dynamic_cast<IParamBlock2*>(target);
}

ReferenceTarget* TerrainScatter::Clone(RemapDir& remap) {
  auto* copy = new TerrainScatter();
  copy->ReplaceReference(0, pblock ? remap.CloneRef(pblock) : nullptr);
  BaseClone(this, copy, remap);
  return copy;
}

CreateMouseCallBack* TerrainScatter::GetCreateMouseCallBack() {
  static ScatterCreateCB cb;
  return &cb;
}

void TerrainScatter::InvalidateUI() {
  if (pblock) pblock->GetDesc()->InvalidateUI(pblock->LastNotifyParamID());
}

void TerrainScatter::BeginEditParams(CommandPanel& panel, uint32_t flags, Animatable* prev) {
  SimpleObject2::BeginEditParams(panel, flags, prev);
  scatterDesc()->BeginEditParams(panel, this, flags, prev);
  scatter::openStatusRollout(panel, this);
}

void TerrainScatter::EndEditParams(CommandPanel& panel, uint32_t flags, Animatable* next) {
  scatter::closeStatusRollout(panel);
  SimpleObject2::EndEditParams(panel, flags, next);
  scatterDesc()->EndEditParams(panel, this, flags, next);
}

void TerrainScatter::BuildMesh(TimeValue t) {
  ivalid = Interval::Forever();
  try {
    buildScatter(t, mesh, false, ivalid);
  } catch (const std::bad_alloc&) {
    // No room for this build: nothing is shown until the next change.
    host::noteAllocationFailure("the scatter mesh");
    mesh.clear();
    mesh.invalidateGeometry();
    mesh.invalidateTopology();
  }
}

Mesh* TerrainScatter::GetRenderMesh(TimeValue t, INode*, View& view, bool& needDelete) {
  auto out = std::make_unique<Mesh>();
  Interval valid = Interval::Forever();
  renderView = &view;
  try {
    buildScatter(t, *out, true, valid);
  } catch (const std::bad_alloc&) {
    host::noteAllocationFailure("the scatter's render mesh");
    out->clear();
  }
  renderView = nullptr;
  needDelete = true;
  return out.release();
}

Object* TerrainScatter::ConvertToType(TimeValue t, const Class_ID& type) {
  if (Object* tri = renderTimeTriObject(*this, t, type, __builtin_return_address(0))) return tri;
  return SimpleObject2::ConvertToType(t, type);
}

INode* ownNodeOf(TerrainScatter* scatter) {
  return firstNodeOf(scatter);
}

ScatterPlacement TerrainScatter::place(TimeValue t, Interval& valid) {
  using namespace scatter;
  ScatterPlacement p;
  if (!pblock) return p;
  IParamBlock2& b = *pblock;
  const ScatterProgress* progress = scatterProgressSink();

  // Own objects.
  INode* terrainNode = b.GetINode(kTerrainNode, t, &valid);
  TerrainObject* terrain = terrainOfNode(terrainNode);
  p.terrain = terrain != nullptr;
  p.slotCount = b.Count(kSources);
  std::vector<int> slots;
  for (int i = 0; i < p.slotCount; ++i)
    if (b.GetINode(kSources, t, &valid, i)) slots.push_back(i);
  p.sources = int(slots.size());
  Matrix3 toScatter;
  if (terrain) {
    terrain->UpdateMesh(t);
    valid &= terrain->ObjectValidity(t);
    toScatter = terrainNode->GetObjectTM(t, &valid);
    if (INode* own = ownNodeOf(this)) toScatter = toScatter * Inverse(own->GetObjectTM(t, &valid));
  }
  const ObjectRules rules = objectRules(b, t, valid);
  p.count = rules.count;
  if (progress) progress->report(progress->user, "objects", 0, 1);
  if (terrain && !slots.empty())
    p.tries = placeObjects(*terrain, rules, slots, toScatter, p.instances);
  p.own = int(p.instances.size());

  // Rocks.
  p.shapes = rockShapeCount(b.GetInt(kRockVariety, t, &valid));
  RockRules rocks;
  rocks.autoMode = b.GetInt(kAutoMode, t, &valid);
  rocks.autoDensity = b.GetFloat(kAutoDensity, t, &valid);
  rocks.rockScale = b.GetFloat(kRockScale, t, &valid);
  rocks.seed = rules.seed;
  p.rocks = rocks.autoMode >= 1;
  if (terrain) {
    if (renderView) {
      // The terrain's render mesh makes its render-detail grids, which the rocks then follow.
      bool needDelete = false;
      Mesh* m = terrain->GetRenderMesh(t, terrainNode, *renderView, needDelete);
      if (needDelete) delete m;
    }
    if (progress) progress->report(progress->user, "rocks", 0, 1);
    placeRocks(*terrain, rocks, toScatter, p.slotCount, p.shapes, p.instances);
  }
  return p;
}

void TerrainScatter::meshList(TimeValue t, const ScatterPlacement& p, Interval& valid,
                              std::vector<Mesh>& meshes, std::vector<Box3>& boxes) {
  using namespace scatter;
  IParamBlock2& b = *pblock;
  const int rockMeshes = p.rocks ? kRockClassCount * p.shapes : 0;
  meshes.assign(size_t(p.slotCount + rockMeshes), Mesh());
  boxes.assign(meshes.size(), Box3());
  if (rockMeshes > 0) makeRockMeshes(p.shapes, meshes, boxes, size_t(p.slotCount));
  for (int i = 0; i < p.slotCount; ++i) {
    INode* node = b.GetINode(kSources, t, &valid, i);
    if (!node) continue;
    ObjectState os = node->EvalWorldState(t);
    if (!os.obj) continue;
    valid &= os.obj->ObjectValidity(t);
    Mesh& e = meshes[i];
    if (!sourceMesh(os.obj, t, e)) continue;
    // Relative to the node's pivot: the object offset.
    const Matrix3 offset = node->GetObjectTM(t) * Inverse(node->GetNodeTM(t));
    for (Point3& v : e.verts) v = offset.PointTransform(v);
    e.invalidateGeometry();
    boxes[i] = e.boundingBox();
  }
}

void TerrainScatter::buildScatter(TimeValue t, Mesh& out, bool render, Interval& valid) {
  using namespace scatter;
  out.clear();
  // A scatter among its own sources (directly or through another scatter) would build itself
  // without end: inside its own build it gives no mesh.
  if (!pblock || building_) return;
  struct Building {
    bool& flag;
    explicit Building(bool& f) : flag(f) { flag = true; }
    ~Building() { flag = false; }
  } building(building_);
  IParamBlock2& b = *pblock;
  const ScatterProgress* progress = scatterProgressSink();
  const ScatterPlacement p = place(t, valid);
  placedTotal = int(p.instances.size());

  const float viewPercent = b.GetFloat(kViewPercent, t, &valid);
  const bool asBoxes = !render && b.GetBool(kViewBoxes, t, &valid);

  if (progress) progress->report(progress->user, "meshes", 0, 1);
  std::vector<Mesh> meshes;
  std::vector<Box3> boxes;
  meshList(t, p, valid, meshes, boxes);

  if (progress) progress->report(progress->user, "merge", 0, 1);
  std::vector<int> shown = shownInstances(placedTotal, render, viewPercent);
  const bool capped = capShown(shown, p.instances, meshes, asBoxes);
  assembleScatterMesh(p.instances, shown, meshes, boxes, asBoxes, p.slotCount, out);
  if (progress) progress->report(progress->user, "done", 1, 1);

  ScatterTally tally;
  tally.terrain = p.terrain;
  tally.own = p.own;
  tally.sources = p.sources;
  tally.tries = p.tries;
  tally.placed = placedTotal;
  tally.shown = render ? placedTotal : int(shown.size());
  tally.count = p.count;
  tally.capped = capped;
  statusText = scatterStatusText(tally);
  if (editedScatter() == this) refreshStatusRollout();
}
