// The terrain's rebuild: parameters into SolveSettings, the solve skipped while its key (solveKey
// XOR useGPU) is unchanged, masks and mesh always rebuilt. The river is a picked spline sampled at
// 257 points of its first curve in the terrain's local space, then in grid coordinates.
#include "terrain/terrain_object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string_view>
#include <type_traits>

#include "common/trace_log.h"
#include "host/allocation_note.h"
#include "host/class_desc.h"
#include "host/core.h"
#include "host/node.h"
#include "host/shape.h"
#include "host/texmap.h"
#include "solver/solve.h"
#include "solver/solve_key.h"
#include "terrain/mark_item.h"
#include "terrain/paint_resample.h"
#include "terrain/status_line.h"
#include "terrain/terrain_create.h"
#include "terrain/terrain_desc.h"
#include "terrain/terrain_mesh.h"
#include "terrain/terrain_params.h"
#include "terrain/tools_rollout_state.h"

using namespace terrain_param;

namespace {

// The index in kParams of the parameter name, -1 for none. An index, not a pointer: GCC's
// undefined-behaviour sanitizer makes a pointer's comparison with null no constant expression.
constexpr int paramIndexNamed(std::string_view name) {
  for (size_t i = 0; i < std::size(kParams); ++i)
    if (name == kParams[i].name) return int(i);
  return -1;
}

// A settings field and the parameter that fills it agree in type, default, range and whether the
// value is a choice from a list, so a record built from any parameter block clamps unchanged.
template <class T>
constexpr bool fieldMatchesParameter(const trn::SolveField<T>& row) {
  // Runs at compile time over constexpr tables. A field whose name has no row in kParams fails the
  // check, so a renamed parameter cannot slip through.
  const int i = paramIndexNamed(row.name);
  if (i < 0) return false;
  const ParamRow<TerrainEffect>* p = &kParams[i];
  // A field that is neither float nor bool is held to an integer parameter.
  const ParamType type = std::is_same_v<T, float>  ? ParamType::kFloat
                         : std::is_same_v<T, bool> ? ParamType::kBool
                                                   : ParamType::kInt;
  if (p->type != type || p->def != float(row.def)) return false;
  // A field with no clamp has no range to compare, so type and default are enough.
  if (row.clamp == trn::SolveClamp::kNone) return true;
  // The last test works both ways: a choice field needs a drop-down, and a drop-down needs a
  // choice field.
  return p->lo == float(row.lo) && p->hi == float(row.hi) &&
         (row.clamp == trn::SolveClamp::kChoice) == (p->control == ControlKind::kDropDown);
}

// The parameter id of each settings field in declaration order (-1 for the caller's fields).
constexpr auto kSettingParams = [] {
  std::array<ParamId, trn::kSolveFieldCount> ids{};
  int k = 0;
  trn::forEachSolveField([&](const auto& row) {
    const int i = paramIndexNamed(row.name);
    // The slot is used up for the caller's fields too, so position k here is the same field as
    // position k in the loop of buildSolveSettings.
    ids[k++] = row.source == trn::SolveSource::kParameter && i >= 0 ? kParams[i].id : ParamId(-1);
  });
  return ids;
}();

constexpr bool everyFieldMatchesItsParameter() {
  bool all = true;
  trn::forEachSolveField([&](const auto& row) {
    if (row.source == trn::SolveSource::kParameter) all = all && fieldMatchesParameter(row);
  });
  return all;
}
static_assert(everyFieldMatchesItsParameter(),
              "a GEOLUME_SOLVE_FIELDS row differs from the terrain parameter of its name");

}  // namespace

TerrainObject::TerrainObject() {
  terrainParamBlockDesc();  // the descriptor must be attached before the blocks are made
  terrainDesc()->MakeAutoParamBlocks(this);
}

// Results are handed over first, while the arrays still exist, and the pointers to this object
// held elsewhere are withdrawn before it goes.
TerrainObject::~TerrainObject() {
  handOverViewResult();
  forgetMaterialRefresh(this);
  forgetEditedTerrain(this);
  forgetBrushTarget(this);
  if (markItem) {
    // A viewport may still hold the item: it must find no terrain behind it.
    markItem->terrain = nullptr;
    // Gives back the reference taken by AddRef in UpdatePerNodeItems; the item itself may live on
    // in a viewport.
    markItem->Release();
  }
  // Has to run in this destructor: once it ends, virtual calls to GetReference and SetReference no
  // longer reach this class and pblock.
  DeleteAllRefs();
}

Animatable* TerrainObject::SubAnim(int i) {
  return i == 0 ? pblock : nullptr;
}

std::string TerrainObject::SubAnimName(int i) {
  return i == 0 ? "Parameters" : std::string();
}

int TerrainObject::RenderBegin(TimeValue, uint32_t) {
  traceLine("terrain RenderBegin");
  return 0;
}

int TerrainObject::RenderEnd(TimeValue) {
  traceLine("terrain RenderEnd");
  return 0;
}

IParamBlock2* TerrainObject::GetParamBlock(int i) {
  return i == 0 ? pblock : nullptr;
}

IParamBlock2* TerrainObject::GetParamBlockByID(int16_t id) {
  return pblock && pblock->ID() == id ? pblock : nullptr;
}

ReferenceTarget* TerrainObject::GetReference(int i) {
  return i == 0 ? pblock : nullptr;
}

void TerrainObject::SetReference(int i, ReferenceTarget* target) {
  // The cast gives null for a null target or one of another type, so pblock can be null at any
  // time and its users test it first.
  if (i == 0) pblock = dynamic_cast<IParamBlock2*>(target);
}

ReferenceTarget* TerrainObject::Clone(RemapDir& remap) {
  auto* copy = new TerrainObject();
  // The constructor has already made a parameter block for the copy; this replaces it with the
  // clone, or with none when the source has none.
  copy->ReplaceReference(0, pblock ? remap.CloneRef(pblock) : nullptr);
  copy->sculptGrid = sculptGrid;
  copy->paintTexels = paintTexels;
  copy->paintResolution = paintResolution;
  // One more than the source, so the copy's sculpt state does not carry the same revision number
  // as the original's.
  copy->sculptRevision = sculptRevision + 1;
  copy->deterministic = deterministic;
  BaseClone(this, copy, remap);
  return copy;
}

CreateMouseCallBack* TerrainObject::GetCreateMouseCallBack() {
  TerrainCreateCB& cb = terrainCreateCallBack();
  cb.setObject(this);
  return &cb;
}

void TerrainObject::InvalidateUI() {
  if (pblock) pblock->GetDesc()->InvalidateUI(pblock->LastNotifyParamID());
}

// Without a parameter block nothing is written, so callers must set cap, capDepth and snow
// beforehand. Each parameter read narrows valid to the time over which the value holds.
void TerrainObject::buildSolveSettings(TimeValue t, SolveSettings& s, Interval& valid, bool& cap,
                                       float& capDepth, float& snow) {
  if (!pblock) return;
  IParamBlock2& b = *pblock;
  // Each field the terrain fills comes from the parameter of the same name.
  int index = 0;
  trn::forEachSolveField([&](const auto& row) {
    // The index moves on before the early return below. If row 3 belongs to the caller, row 4 must
    // still read slot 4; stepping only for parameter rows would shift every later field.
    const ParamId id = kSettingParams[index++];
    if (row.source != trn::SolveSource::kParameter) return;
    using T = trn::SolveFieldType<decltype(row)>;
    if constexpr (std::is_same_v<T, float>)
      s.*row.field = b.GetFloat(id, t, &valid);
    else if constexpr (std::is_same_v<T, bool>)
      s.*row.field = b.GetInt(id, t, &valid) != 0;
    else
      s.*row.field = b.GetInt(id, t, &valid);
  });
  snow = b.GetFloat(kSnowLine, t, &valid);
  cap = b.GetInt(kCap, t, &valid) != 0;
  capDepth = b.GetFloat(kCapDepth, t, &valid);

  // Clamping comes after all the parameter reads, and before sampleRiverSpline divides by size and
  // scales by resolution.
  clampSolveSettings(s);
  s.renderResolution = 0;
  if (!sculptGrid.empty()) {
    // The settings borrow this array. Any copy of them, lastSettings included, may use the pointer
    // only while sculptGrid keeps its storage.
    s.sculptGrid = sculptGrid.data();
    s.sculptRes = kSculptResolution;
  } else {
    s.sculptGrid = nullptr;
    s.sculptRes = 0;
  }
  s.sculptRevision = sculptRevision;
  s.deterministic = deterministic;
  s.progress = solveProgressSink();
}

// Appends x, y pairs to riverSamples and needs size and resolution already filled in. Each early
// return leaves the list as it was.
bool TerrainObject::sampleRiverSpline(TimeValue t, SolveSettings& s, Interval& valid) {
  if (!pblock) return false;
  INode* river = pblock->GetINode(kRiverNode, t, &valid);
  if (!river) return false;
  Object* obj = river->EvalWorldState(t).obj;
  if (!obj || obj->SuperClassID() != kShapeClassId) return false;
  auto* shape = static_cast<ShapeObject*>(obj);
  if (shape->NumberOfCurves(t) < 1) return false;
  valid &= shape->ObjectValidity(t);

  Matrix3 m = river->GetObjTMAfterWSM(t, &valid);
  // Points are row vectors, so the product reads left to right: river space to world, then world
  // to terrain space. Both transforms narrow valid, so moving either node ends it. With no node
  // for the terrain, world positions serve as local ones.
  if (INode* own = firstNodeOf(this)) m = m * Inverse(own->GetObjTMAfterWSM(t, &valid));

  const int n = s.resolution;
  const float size = s.size;
  s.riverSamples.reserve(257 * 2);
  for (int i = 0; i <= 256; ++i) {
    const Point3 q = shape->InterpCurve3D(t, 0, float(i) / 256.0f) * m;
    // Maps local -size/2..size/2 to 0..n-1. With size 1000 and n 257, x = -500 gives 0, x = 0
    // gives 128 and x = 500 gives 256. A point outside the terrain is not clamped and falls
    // outside that range.
    s.riverSamples.push_back((size * 0.5f + q.x) * float(n - 1) / size);
    s.riverSamples.push_back((size * 0.5f + q.y) * float(n - 1) / size);
  }
  return true;
}

void TerrainObject::readDisplacementSettings(TimeValue t, Interval& valid) {
  if (!pblock) return;
  closeup.detailStyle = pblock->GetInt(kDetailStyle, t, &valid);
  closeup.detailSeed = pblock->GetInt(kDetailSeed, t, &valid);
  closeup.dispAmount = pblock->GetFloat(kDispAmount, t, &valid);
  closeup.dispTile = std::max(pblock->GetFloat(kDispTile, t, &valid), 0.01f);
  closeup.dispMap = pblock->GetTexmap(kDispMap, t, &valid);
  closeup.mapTime = t;
  if (closeup.dispMap) {
    closeup.dispMap->Update(t, valid);
    closeup.dispMap->LoadMapFiles(t);
  }
  // Reads closeupHeight, which readBuildSettings must have stored already. A map with amount 0
  // does not count, while a negative amount does.
  closeup.closeupOn =
      closeup.closeupHeight > 0.0f || (closeup.dispMap != nullptr && closeup.dispAmount != 0.0f);
}

void TerrainObject::BuildMesh(TimeValue t) {
  // Nothing may throw to the host: when memory runs out part way (paint, masks or mesh of a
  // large grid), the terrain shows no mesh and its status line says the grid did not fit.
  try {
    rebuild(t);
  } catch (const std::bad_alloc&) {
    host::noteAllocationFailure("the terrain's viewport grids and mesh");
    // Anyone holding the current result keeps its arrays; only then are the members emptied.
    handOverViewResult();
    viewResult = SolveResult();
    viewMasks = MaskGrids();
    mesh.clear();
    refreshStatus();
  }
}

// Shared by rebuild and publishSettings, so both see the same values. The order matters: the solve
// settings come first because the river sampling uses them.
void TerrainObject::readBuildSettings(TimeValue t, SolveSettings& settings, Interval& valid,
                                      bool& cap, float& capDepth, float& snow) {
  buildSolveSettings(t, settings, valid, cap, capDepth, snow);

  if (pblock) {
    closeup.closeupSize = std::max(pblock->GetFloat(kCloseupSize, t, &valid), 0.01f);
    closeup.closeupHeight = pblock->GetFloat(kCloseupHeight, t, &valid);
  }
  readDisplacementSettings(t, valid);

  if (!paintTexels.empty() && pblock) {
    // Read at time 0 and without valid, so the paint resolution never shortens the interval. An
    // unpainted terrain skips this and gets no texels.
    const int wanted = paintResolutionFor(pblock->GetInt(kPaintRes, 0));
    if (wanted != paintResolution) ensurePaint(*this);
  }

  // Starting from an empty list makes the count below either 257 (514 floats in pairs) or 0 when
  // there is no usable river.
  settings.riverSamples.clear();
  sampleRiverSpline(t, settings, valid);
  riverSampleCount = int32_t(settings.riverSamples.size() / 2);
}

// Refreshes the stored settings without solving or meshing. The interval is local and dropped, so
// ivalid still describes the last built mesh.
void TerrainObject::publishSettings(TimeValue t) {
  SolveSettings settings;
  bool cap = true;
  float capDepth = 20.0f;
  float snow = 0.72f;
  Interval valid = Interval::Forever();
  readBuildSettings(t, settings, valid, cap, capDepth, snow);
  lastSettings = settings;
  snowLine = snow;
  size = settings.size;
}

void TerrainObject::rebuild(TimeValue t) {
  ivalid = Interval::Forever();

  SolveSettings settings;
  bool cap = true;
  float capDepth = 20.0f;
  float snow = 0.72f;
  readBuildSettings(t, settings, ivalid, cap, capDepth, snow);

  // Switching useGPU flips the lowest bit, so the same settings solve again on the other path.
  const uint64_t key = solveKey(settings) ^ uint64_t(settings.useGPU ? 1 : 0);
  // The resolution test also catches a failed solve: its empty result has resolution 0, so the
  // next rebuild tries again although the key matches.
  if (key != viewKey || viewResult.resolution != settings.resolution) {
    // Must precede the solve, which writes into viewResult and would overwrite arrays that a
    // holder is still reading.
    handOverViewResult();
    solveWithFallback(settings, viewResult);
    viewKey = key;
    ++viewSolveCount;
    // The solver gives an empty result (it does not throw) when its arrays do not fit.
    if (viewResult.resolution == 0) host::noteAllocationFailure("the viewport solve's grids");
  }

  lastSettings = settings;
  snowLine = snow;
  size = settings.size;

  deriveMaskGrids(viewResult, settings.size, viewMasks);
  lowestZ = viewMasks.lowestZ;
  highestZ = viewMasks.highestZ;

  buildTerrainMesh(mesh, viewResult, settings, cap, capDepth, snowLine,
                   paintLayersOf(paintTexels, paintResolution), nullptr, nullptr, &viewMasks);

  // The revision sits in the bits from 40 up, so revision 1 flips bit 40. The cast to unsigned
  // stops sign extension, and only the low 24 bits of the revision survive the shift.
  const uint64_t k = (uint64_t(uint32_t(paintRevision)) << 40) ^ viewKey;
  if (k != refreshKey) {
    // A refreshKey of 0 means no earlier build, so the first one only records its key.
    if (refreshKey != 0) queueMaterialRefresh(this);
    refreshKey = k;
  }
  refreshStatus();
}

std::vector<float>& TerrainObject::sculptGridForEdit() {
  // The first edit gets a flat grid of zeros; later calls return the same cells with their edits.
  // Callers report changes through sculptChanged.
  if (sculptGrid.size() != kSculptCells) sculptGrid.assign(kSculptCells, 0.0f);
  return sculptGrid;
}

std::vector<uint8_t>& TerrainObject::paintTexelsForEdit() {
  ensurePaint(*this);
  return paintTexels;
}

void TerrainObject::sculptChanged(bool notify) {
  ++sculptRevision;
  if (notify) notifyEdit();
}

void TerrainObject::paintChanged(float u0, float v0, float u1, float v1, bool notify) {
  // This revision goes into refreshKey and not into the solve settings.
  ++paintRevision;
  paintedRegion.include(u0, v0, u1, v1);
  if (notify) notifyEdit();
}

void TerrainObject::paintChangedEverywhere(bool notify) {
  ++paintRevision;
  paintedRegion.everything = true;
  if (notify) notifyEdit();
}

void TerrainObject::editFinished() {
  queueMaterialRefresh(this);
}

void TerrainObject::setDeterministic(bool on) {
  if (deterministic == on) return;
  deterministic = on;
  notifyEdit();
}

void TerrainObject::notifyEdit() {
  // The mesh is marked stale before the message goes out, so a dependent that evaluates the
  // terrain in response does not get the old one.
  InvalidateMesh();
  NotifyDependents(Interval::Forever(), kPartAll, RefMessage::kChange);
}

// The returned holding is empty at first: the result stays in the members until handOverViewResult
// moves it in. Only a weak pointer is kept here, so the holding lives as long as its callers do,
// and they all share one per result.
std::shared_ptr<const void> TerrainObject::holdViewResult() {
  std::shared_ptr<ViewHolding> held = viewHolder.lock();
  if (!held) {
    held = std::make_shared<ViewHolding>();
    viewHolder = held;
  }
  return held;
}

void TerrainObject::handOverViewResult() {
  // Moving a vector keeps its storage, so the arrays handed out stay where they are.
  if (std::shared_ptr<ViewHolding> held = viewHolder.lock()) {
    held->result = std::move(viewResult);
    held->masks = std::move(viewMasks);
    viewResult = SolveResult();
    viewMasks = MaskGrids();
  }
  // The next holdViewResult call must start a new holding, since this one now belongs to the old
  // result.
  viewHolder.reset();
}

// The query points into this object's members and copies none of the grids. A rebuild can replace
// the viewport grids behind it; holdViewResult keeps those arrays alive, but does not cover the
// render ones.
TerrainQuery TerrainObject::query() const {
  TerrainQuery q;
  q.viewResult = &viewResult;
  q.viewMasks = &viewMasks;
  q.lowestZ = lowestZ;
  q.highestZ = highestZ;
  q.viewKey = viewKey;
  q.renderResult = &renderResult;
  q.renderMasks = &renderMasks;
  q.renderLowestZ = renderLowestZ;
  q.renderHighestZ = renderHighestZ;
  q.renderViewKey = renderViewKey;
  q.size = size;
  q.paint = paintLayersOf(paintTexels, paintResolution);
  return q;
}

namespace {
// One sink for all terrains, borrowed and not owned. buildSolveSettings copies the pointer into
// each settings record, so the sink must outlive the solves that use it; null means none is set.
const SolveProgress* gSolveProgress = nullptr;
}

void setSolveProgressSink(const SolveProgress* progress) {
  gSolveProgress = progress;
}

const SolveProgress* solveProgressSink() {
  return gSolveProgress;
}
