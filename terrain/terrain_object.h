// TerrainObject, the procedural terrain geometry object (script class OrvashelTerrain). Its
// parameters live in one parameter block (reference 0). A rebuild fills SolveSettings from the
// block, solves only when the solve key changed, derives the mask grids and builds the mesh. It
// owns every result other parts of the plug-in read through its node (the published fields).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/class_ids.h"
#include "host/create_callback.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/simple_object.h"
#include "solver/settings.h"
#include "terrain/camera_grid.h"
#include "terrain/mask_queries.h"

class Texmap;
class TerrainMarkItem;

// The UV rectangle painted since the material last refreshed its viewport texture, and the flag
// that everything changed (set at start, on load, and when paint is resampled or cleared).
struct PaintedRegion {
  float minU = 1.0f, minV = 1.0f, maxU = 0.0f, maxV = 0.0f;
  bool everything = true;
  // The rectangle holds every paint change made after this paint revision of the terrain: a
  // viewport texture drawn at another revision (another material linked to the same terrain took
  // the rectangle since) must draw everything.
  int32_t sincePaintRevision = 0;

  // Widens the rectangle to hold (u0, v0)..(u1, v1).
  void include(float u0, float v0, float u1, float v1) {
    minU = u0 < minU ? u0 : minU;
    minV = v0 < minV ? v0 : minV;
    maxU = u1 > maxU ? u1 : maxU;
    maxV = v1 > maxV ? v1 : maxV;
  }
};

// The close-up and displacement settings read at the last rebuild (render-time build and
// close-up queries read them).
struct CloseupSettings {
  float closeupSize = 40.0f;   // at least 0.01
  float closeupHeight = 6.0f;  // at least 0 when the render-time build reads it
  Texmap* detailMap = nullptr;
  bool closeupOn = false;
  float cameraDistance = 0.0f;
  int detailStyle = 0;
  int detailSeed = 0;
  Texmap* dispMap = nullptr;
  float dispAmount = 0.0f;
  float dispTile = 20.0f;  // at least 0.01
  TimeValue mapTime = 0;
};

// Side of the sculpt grid, and its cell count.
constexpr int kSculptResolution = 1024;
constexpr size_t kSculptCells = size_t(kSculptResolution) * kSculptResolution;
// Bytes per painted texel: one weight per painted layer 1 to 8.
constexpr int kPaintBytesPerTexel = 8;

// Painted texels saved for undo, by 64 x 64 tile (key tx + 65536·ty), in ascending key order.
using PaintTileMap = std::map<uint32_t, std::vector<uint8_t>>;

class TerrainObject : public SimpleObject2 {
 public:
  TerrainObject();
  ~TerrainObject() override;

  // Host operations.
  Class_ID ClassID() override { return kTerrainClassId; }
  std::string GetClassName() override { return kTerrainClassName; }
  std::string GetObjectName() override { return kTerrainClassName; }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  std::string SubAnimName(int i) override;
  int RenderBegin(TimeValue t, uint32_t flags) override;
  int RenderEnd(TimeValue t) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(int16_t id) override;
  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int i) override;
  void SetReference(int i, ReferenceTarget* target) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  CreateMouseCallBack* GetCreateMouseCallBack();
  // The command panel: the parameter rollouts, then the Tools (open) and About (closed)
  // rollouts, with this terrain the edited one until EndEditParams, which also leaves the brush
  // mode. Defined with those rollouts (brush/tools_rollout.cpp).
  void BeginEditParams(CommandPanel& panel, uint32_t flags, Animatable* prev) override;
  void EndEditParams(CommandPanel& panel, uint32_t flags, Animatable* next) override;
  void BuildMesh(TimeValue t) override;
  // The rebuild behind BuildMesh; may throw std::bad_alloc, which BuildMesh absorbs.
  void rebuild(TimeValue t);
  void InvalidateUI() override;

  // Render-time build. With renderDetail on, a render gets the terrain solved again at
  // renderCell (renderSolve), meshed on the camera grid when adaptive is on and a camera is
  // found, with close-up relief; the viewport mesh otherwise. New meshes are flagged for
  // deletion; the viewport mesh never is.
  Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) override;
  // To a triangle object during a render: the render-time mesh; the viewport mesh otherwise.
  Object* ConvertToType(TimeValue t, const Class_ID& type) override;
  // The render-detail solve at min(asked, 4096) cells a side into renderResult (solved only when
  // its key or resolution changed), with its masks; false when the viewport grid is not coarser.
  bool renderSolve(TimeValue t, int asked);
  // A refined solve of settings (render resolution set) into out, timed: only the refinement
  // when viewResult holds the same coarse stages (viewKey equals the key of settings without
  // their render resolution), the whole solve otherwise. out must not be viewResult.
  void solveRefined(const SolveSettings& settings, SolveResult& out);

  // Viewport display: the mesh items and the mark item, the hit test that also takes the mark's
  // rectangle, and bounding boxes that include the mark.
  bool UpdatePerNodeItems(const UpdateDisplayContext& display, UpdateNodeContext& node,
                          RenderItemContainer& items) override;
  int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, const IPoint2* p,
              ViewExp* vpt) override;
  void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
  void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
  // The mark's line list (two points per segment, local space), rebuilt only when the published
  // size or lowestZ changed since it was made; each rebuild raises markRevision.
  const std::vector<Point3>& markLines();

  // Fills settings from the block at t (narrowing valid) and returns cap, capDepth and snowLine.
  // Publishes what a rebuild reads of the parameters (lastSettings with the river samples,
  // snowLine, size, the close-up settings) without solving: for work that brings its own solve
  // (the tiles of a world, refined from a stored coarse solve).
  void publishSettings(TimeValue t);
  // The parameters of a rebuild at t: the solve settings with the river samples, the close-up
  // and displacement settings, the cap and the snow line.
  void readBuildSettings(TimeValue t, SolveSettings& settings, Interval& valid, bool& cap,
                         float& capDepth, float& snow);
  void buildSolveSettings(TimeValue t, SolveSettings& settings, Interval& valid, bool& cap,
                          float& capDepth, float& snowLine);
  // Fills the river samples of settings from riverNode; false when no river was sampled.
  bool sampleRiverSpline(TimeValue t, SolveSettings& settings, Interval& valid);
  // Reads the displacement settings at t into closeup (narrowing valid).
  void readDisplacementSettings(TimeValue t, Interval& valid);

  // What the mask queries read.
  TerrainQuery query() const;

  // An owner of the arrays of viewResult and viewMasks as they are now, for host applications
  // that keep them (the Python module's arrays): while any owner lives, the next solve or the
  // terrain's deletion hands the arrays over to it (handOverViewResult) instead of overwriting or
  // freeing them. A rebuild without a new solve derives the same mask values in place.
  std::shared_ptr<const void> holdViewResult();
  void handOverViewResult();
  struct ViewHolding {
    SolveResult result;
    MaskGrids masks;
  };

  // Hand edits (brush dabs, their undo and redo, the clear buttons, load, paint resampling) go
  // through these, which own the rules of a change: the revision that keys the next solve or
  // material refresh, the painted region the material redraws, and, with notify, the cached mesh
  // marked invalid and the dependents told that everything changed.
  //
  // The sculpt grid at its full kSculptCells (new offsets 0), ready for a dab.
  std::vector<float>& sculptGridForEdit();
  // The painted layers at the resolution paintRes asks for (made or resampled), ready for a dab.
  std::vector<uint8_t>& paintTexelsForEdit();
  // After the sculpt grid changed: sculptRevision rises.
  void sculptChanged(bool notify = true);
  // After the painted layers changed inside (u0, v0)..(u1, v1): paintRevision rises and the painted
  // region grows to hold the rectangle.
  void paintChanged(float u0, float v0, float u1, float v1, bool notify = true);
  // After any painted texel may have changed: paintRevision rises and the whole map counts as
  // painted.
  void paintChangedEverywhere(bool notify = true);
  // Turns reproducible droplets on or off; a change invalidates the mesh (the next rebuild solves
  // again: the mode is part of the key when on).
  void setDeterministic(bool on);
  // At the end of a stroke or stamp: the material redraws its viewport texture shortly.
  void editFinished();

  // Fields, in declaration order. Published fields are read directly by other parts.
  IParamBlock2* pblock = nullptr;
  int32_t markRevision = 0;
  std::vector<float> sculptGrid;     // published; empty or kSculptCells offsets, scene units
  std::vector<uint8_t> paintTexels;  // published; empty or R x R texels of 8 bytes
  int32_t paintResolution = 0;       // published; R
  PaintTileMap strokeTiles;          // tiles saved since tile recording was turned on
  bool tileRecording = false;        // from the start of a paint stroke until its record is made
  PaintedRegion paintedRegion;       // published
  int32_t sculptRevision = 1;        // published; part of the solve key
  // Reproducible droplets for every solve of this terrain (SolveSettings::deterministic); set by
  // host applications through the terrain data interface, not saved.
  bool deterministic = false;
  int32_t paintRevision = 0;
  uint64_t refreshKey = 0;                // paintRevision << 40 XOR viewKey of the last rebuild
  SolveResult viewResult;                 // published
  std::weak_ptr<ViewHolding> viewHolder;  // the owner holdViewResult gave out
  SolveSettings lastSettings;             // published; with the river samples
  uint64_t viewKey = 0;                   // solveKey XOR useGPU of viewResult
  int32_t riverSampleCount = 0;           // published
  float size = 1000.0f;                   // published
  float lowestZ = 0.0f, highestZ = 1.0f;  // published; scene units
  SolveResult renderResult;               // published
  uint64_t renderKey = 0;
  int32_t lastRenderGrid = 0;                         // published
  double lastRenderMs = 0.0;                          // published
  MaskGrids viewMasks;                                // published
  MaskGrids renderMasks;                              // published
  float snowLine = 0.72f;                             // published
  float renderLowestZ = 0.0f, renderHighestZ = 1.0f;  // published
  uint64_t renderViewKey = 0;
  CloseupSettings closeup;  // published
  CameraGrid cameraGrid;    // the render-time grid and its key
  // The mark: its render item (one reference held here), its line list and what it was built for.
  TerrainMarkItem* markItem = nullptr;
  std::vector<Point3> markPoints;
  float markBuiltSize = -1.0f;
  float markBuiltZ = 0.0f;

  // How many solves this object has run for its viewport result, and how many times it built
  // the camera grid (for tests and status).
  int viewSolveCount = 0;
  int cameraGridBuildCount = 0;
  // How many refined solves started from the held viewport result instead of solving again.
  int coarseReuseCount = 0;

 private:
  void notifyEdit();
  // GetRenderMesh's work: a new mesh, or null for the viewport mesh. May throw std::bad_alloc.
  Mesh* buildRenderMesh(TimeValue t, INode* inode, View& view);
};

// The terrain whose base object is on node, or null. Inline so hosts that load the plug-in
// as a module can use it on the objects it creates.
inline TerrainObject* terrainOfNode(INode* node) {
  if (!node) return nullptr;
  Object* base = node->GetBaseObject();
  if (!base || base->ClassID() != kTerrainClassId || base->SuperClassID() != kGeomObjectClassId)
    return nullptr;
  return static_cast<TerrainObject*>(base);
}

// Queues a material refresh of terrain: the terrain joins the pending set and, when no refresh
// timer runs, an 80 ms one-shot timer starts. When it fires every pending terrain's material map
// gets its mapRev raised once and the views are redrawn.
void queueMaterialRefresh(TerrainObject* terrain);
// Drops terrain from the pending set (its destructor calls this).
void forgetMaterialRefresh(TerrainObject* terrain);
// Whether terrain waits for a refresh, and the timer id (0 when none runs).
bool materialRefreshPending(const TerrainObject* terrain);
uint32_t materialRefreshTimer();

// Where every terrain's solves report their progress (null: nowhere). The plug-in's data
// interface sets it for a host application that shows progress; main thread only.
void setSolveProgressSink(const SolveProgress* progress);
const SolveProgress* solveProgressSink();
