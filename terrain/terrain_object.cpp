// The terrain's rebuild: parameters into SolveSettings, the solve skipped while its key (solveKey
// XOR useGPU) is unchanged, masks and mesh always rebuilt. The river is a picked spline sampled at
// 257 points of its first curve in the terrain's local space, then in grid coordinates.
#include "terrain/terrain_object.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/trace_log.h"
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

TerrainObject::TerrainObject() {
  terrainParamBlockDesc();  // the descriptor must be attached before the blocks are made
  terrainDesc()->MakeAutoParamBlocks(this);
}

TerrainObject::~TerrainObject() {
  handOverViewResult();
  forgetMaterialRefresh(this);
  forgetEditedTerrain(this);
  forgetBrushTarget(this);
  if (markItem) {
    // A viewport may still hold the item: it must find no terrain behind it.
    markItem->terrain = nullptr;
    markItem->Release();
  }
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
  if (i == 0) pblock = dynamic_cast<IParamBlock2*>(target);
}

ReferenceTarget* TerrainObject::Clone(RemapDir& remap) {
  auto* copy = new TerrainObject();
  copy->ReplaceReference(0, pblock ? remap.CloneRef(pblock) : nullptr);
  copy->sculptGrid = sculptGrid;
  copy->paintTexels = paintTexels;
  copy->paintResolution = paintResolution;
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

void TerrainObject::buildSolveSettings(TimeValue t, SolveSettings& s, Interval& valid, bool& cap,
                                       float& capDepth, float& snow) {
  if (!pblock) return;
  IParamBlock2& b = *pblock;
  auto f = [&](ParamId id) { return b.GetFloat(id, t, &valid); };
  auto i = [&](ParamId id) { return b.GetInt(id, t, &valid); };
  s.size = f(kSize);
  s.resolution = i(kResolution);
  s.height = f(kHeight);
  s.featureSize = f(kFeatureSize);
  s.seed = i(kSeed);
  s.octaves = i(kOctaves);
  s.ridge = f(kRidge);
  s.warp = f(kWarp);
  s.offsetX = f(kOffsetX);
  s.offsetY = f(kOffsetY);
  s.erosionIters = i(kErosionIters);
  s.rain = f(kRain);
  s.capacity = f(kCapacity);
  s.erodeRate = f(kErodeRate);
  s.depositRate = f(kDepositRate);
  s.evaporation = f(kEvaporation);
  s.thermalIters = i(kThermalIters);
  s.talus = f(kTalus);
  s.riverWidth = f(kRiverWidth);
  s.riverDepth = f(kRiverDepth);
  s.useGPU = i(kUseGpu) != 0;
  s.type = i(kType);
  s.heightCurve = f(kHeightCurve);
  s.terraces = i(kTerraces);
  s.terraceSharp = f(kTerraceSharp);
  s.plateau = f(kPlateau);
  s.island = f(kIsland);
  s.strata = i(kStrata);
  s.strataHardness = f(kStrataHardness);
  s.smoothIters = i(kSmoothIters);
  s.droplets = i(kDroplets);
  s.dropRadius = i(kDropRadius);
  s.dropErode = f(kDropErode);
  s.dropDeposit = f(kDropDeposit);
  s.dropInertia = f(kDropInertia);
  s.dropCapacity = f(kDropCapacity);
  s.terraceTilt = f(kTerraceTilt);
  s.terraceDir = f(kTerraceDir);
  s.terraceNoise = f(kTerraceNoise);
  s.detailAmount = f(kDetailAmount);
  s.detailErosion = i(kDetailErosion);
  snow = f(kSnowLine);
  cap = i(kCap) != 0;
  capDepth = f(kCapDepth);

  clampSolveSettings(s);
  s.renderResolution = 0;
  if (!sculptGrid.empty()) {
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
  if (INode* own = firstNodeOf(this)) m = m * Inverse(own->GetObjTMAfterWSM(t, &valid));

  const int n = s.resolution;
  const float size = s.size;
  s.riverSamples.reserve(257 * 2);
  for (int i = 0; i <= 256; ++i) {
    const Point3 q = shape->InterpCurve3D(t, 0, float(i) / 256.0f) * m;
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
  closeup.closeupOn =
      closeup.closeupHeight > 0.0f || (closeup.dispMap != nullptr && closeup.dispAmount != 0.0f);
}

void TerrainObject::BuildMesh(TimeValue t) {
  // Nothing may throw to the host: when memory runs out part way (paint, masks or mesh of a
  // large grid), the terrain shows no mesh and its status line says the grid did not fit.
  try {
    rebuild(t);
  } catch (const std::bad_alloc&) {
    handOverViewResult();
    viewResult = SolveResult();
    viewMasks = MaskGrids();
    mesh.clear();
    refreshStatus();
  }
}

void TerrainObject::rebuild(TimeValue t) {
  ivalid = Interval::Forever();

  SolveSettings settings;
  bool cap = true;
  float capDepth = 20.0f;
  float snow = 0.72f;
  buildSolveSettings(t, settings, ivalid, cap, capDepth, snow);

  if (pblock) {
    closeup.closeupSize = std::max(pblock->GetFloat(kCloseupSize, t, &ivalid), 0.01f);
    closeup.closeupHeight = pblock->GetFloat(kCloseupHeight, t, &ivalid);
  }
  readDisplacementSettings(t, ivalid);

  if (!paintTexels.empty() && pblock) {
    const int wanted = paintResolutionFor(pblock->GetInt(kPaintRes, 0));
    if (wanted != paintResolution) ensurePaint(*this);
  }

  settings.riverSamples.clear();
  sampleRiverSpline(t, settings, ivalid);
  riverSampleCount = int32_t(settings.riverSamples.size() / 2);

  const uint64_t key = solveKey(settings) ^ uint64_t(settings.useGPU ? 1 : 0);
  if (key != viewKey || viewResult.resolution != settings.resolution) {
    handOverViewResult();
    solveWithFallback(settings, viewResult);
    viewKey = key;
    ++viewSolveCount;
  }

  lastSettings = settings;
  snowLine = snow;
  size = settings.size;

  deriveMaskGrids(viewResult, settings.size, viewMasks);
  lowestZ = viewMasks.lowestZ;
  highestZ = viewMasks.highestZ;

  buildTerrainMesh(mesh, viewResult, settings, cap, capDepth, snowLine,
                   paintLayersOf(paintTexels, paintResolution), nullptr, nullptr, &viewMasks);

  const uint64_t k = (uint64_t(uint32_t(paintRevision)) << 40) ^ viewKey;
  if (k != refreshKey) {
    if (refreshKey != 0) queueMaterialRefresh(this);
    refreshKey = k;
  }
  refreshStatus();
}

std::vector<float>& TerrainObject::sculptGridForEdit() {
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
  InvalidateMesh();
  NotifyDependents(Interval::Forever(), kPartAll, RefMessage::kChange);
}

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
  viewHolder.reset();
}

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
const SolveProgress* gSolveProgress = nullptr;
}

void setSolveProgressSink(const SolveProgress* progress) {
  gSolveProgress = progress;
}

const SolveProgress* solveProgressSink() {
  return gSolveProgress;
}
