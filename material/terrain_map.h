// TerrainMap, the terrain material texture map (script class OrvashelTerrainMap). Its parameters
// live in one block (reference 0); Update copies them into MapSettings, which every evaluation
// reads, so evaluation itself only reads and is safe from many threads once the map is updated.
// It colours the terrain being shaded (the shade context's node) or its linked terrain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/class_ids.h"
#include "common/layer_weights.h"
#include "common/material_output.h"
#include "host/param_block.h"
#include "host/texmap.h"
#include "material/layer_shading.h"
#include "material/layer_weights.h"
#include "material/terrain_map_param_table.h"
#include "terrain/closeup_queries.h"
#include "terrain/mask_queries.h"

class INode;
class TerrainObject;

// A layer's look: swatch colour, tile size (scene units) and sub-map.
struct LayerLook {
  Color colour{};
  float tile = 200.0f;
  Texmap* map = nullptr;
};

// The copy of the parameters the shading reads, refreshed by Update.
struct MapSettings {
  LayerLook material[mat::kMaterialLayerCount];  // grass, rock, sand, snow, riverbed
  LayerLook painted[mat::kPaintedLayerCount];
  bool ownLook[mat::kPaintedLayerCount] = {};
  float rockStart = 30.0f, rockEnd = 42.0f, sandAmount = 1.0f, snowLine = 0.72f,
        snowFeather = 0.06f, snowSlope = 50.0f, wetDarken = 0.35f, noiseBreak = 0.5f,
        flowAmount = 1.0f, cavityDarken = 0.5f, edgeLighten = 0.3f, strataContrast = 0.35f;
  int strataBands = 40;
  float detailColor = 0.5f, heightBlend = 0.5f;
  int triplanar = 1;
  int output = 0;
  int vpRes = 1;
  INode* terrainNode = nullptr;  // resolved from terrainHandle
};

// The exporter's forced output for roughness (no drop-down entry).
constexpr int kRoughnessOutput = 100;

class TerrainMap : public Texmap, public LayerWeightProvider, public MaterialOutputOverride {
 public:
  TerrainMap();
  ~TerrainMap() override;

  Class_ID ClassID() override { return kTerrainMapClassId; }
  std::string GetClassName() override { return kTerrainMapClassName; }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  std::string SubAnimName(int i) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(int16_t id) override;
  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int i) override;
  void SetReference(int i, ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, ReferenceTarget* target, PartID& part,
                             RefMessage message) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Sub-map slots 0..12 (grass, rock, sand, snow, riverbed, painted 1 to 8), through the block at
  // time 0; other slots read none, have no name and ignore writes.
  int NumSubTexmaps() override { return map_param::kSlotCount; }
  Texmap* GetSubTexmap(int slot) override;
  void SetSubTexmap(int slot, Texmap* map) override;
  std::string GetSubTexmapSlotName(int slot) override;

  void Update(TimeValue t, Interval& valid) override;
  Interval Validity(TimeValue t) override;
  void Reset() override { validity_.SetEmpty(); }

  AColor EvalColor(ShadeContext& sc) override;
  // The colours EvalColor gives through BakeSC::texel(t, j, row, size) for j = 0 .. size - 1, bit
  // for bit, into out[0 .. size - 1]: a row of a bake grid shaded mat::kLanes texels side by side.
  // Updates the map first; like EvalColor, safe from many threads once the map was updated.
  void evalRow(TimeValue t, int row, int size, AColor* out);
  // The same for the columns first .. first + count - 1 of the row only, into out[0 .. count - 1].
  void evalRowSpan(TimeValue t, int row, int size, int first, int count, AColor* out);

  // Viewport display: the texels of a square texture of the map's look kept between redraws,
  // redrawn only where the linked terrain was painted when nothing else changed.
  ViewportDib* GetVPDisplayDIB(TimeValue t, TexHandleMaker& maker, Interval& valid, bool mono,
                               int forceWidth, int forceHeight) override;
  TexHandle GetActiveTexHandle(TimeValue t, TexHandleMaker& maker) override;
  void ActivateTexDisplay(bool on) override;

  // The terrain a shading point belongs to: the context's node's terrain, else the linked one.
  TerrainObject* findTerrain(ShadeContext& sc) const;
  // Layer weights of terrain at (u, v) with the point's wetness and mask sample; false when there
  // is no terrain or its masks cannot be sampled. Reads MapSettings: update the map first.
  bool layerWeights(const TerrainObject* terrain, float u, float v, mat::LayerWeights& out,
                    float& wetness, MaskSample& sample) const;
  bool layerWeightsAt(const TerrainObject& terrain, float u, float v,
                      mat::LayerWeights& out) const override;

  void setOutputOverride(int output) override { outputOverride = output; }

  // Shading of a sample the caller built rather than one read from the terrain's grids (the
  // tiles of a world): the layer weights of sample s at terrain coordinates (u, v), and what
  // EvalColor gives there for output (0 colour, kRoughnessOutput, 15 close-up detail) with
  // footprint fw (scene units) and grid normal n, sub-maps aside. Update the map first; for
  // maps whose layers have no sub-map (hasSubMaps false).
  mat::LayerWeights sampleWeights(const TerrainObject& terrain, const MaskSample& s, float u,
                                  float v) const;
  mat::Rgb shadeSample(const TerrainObject& terrain, const MaskSample& s,
                       const mat::LayerWeights& lw, float u, float v, float fw, const Point3& n,
                       int output) const;
  bool hasSubMaps() const;

  const MapSettings& settings() const { return settings_; }
  int revision() const { return revision_; }

  IParamBlock2* pblock = nullptr;
  // Output forced by the exporter; -1 lets `output` apply.
  int outputOverride = -1;

 private:
  // Outputs that give a colour: 0 and every value outside 1 .. 100.
  static bool colourOutput(int output);
  // What the shading reads of a terrain.
  static mat::TerrainLook lookOf(const TerrainObject& t);
  void readLook(IParamBlock2& b, ParamId colour, ParamId tile, ParamId map, TimeValue t,
                Interval& valid, LayerLook& look);

  MapSettings settings_;
  // The rules and looks in the form the per-point code takes, made with the settings.
  mat::LayerRules rules_;
  mat::ShadingRules shading_;
  Interval validity_ = Interval::Never();
  int revision_ = 1;

  // The viewport texture: its handle and how long it holds, the kept texels (cached size squared,
  // row 0 at the maximum-Y edge), the terrain key and the revision they were drawn for.
  TexHandle texHandle_ = 0;
  Interval texValidity_ = Interval::Never();
  std::vector<BitmapPixel> vpTexels_;
  int vpSize_ = 0;
  uint64_t vpTerrainKey_ = 0;
  int vpRevision_ = 0;
  int32_t vpPaintRevision_ = -1;  // the terrain's paint revision at the last drawing
};
