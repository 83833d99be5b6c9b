// Finding and making the terrain material: the search goes through the node material's maps
// depth first (8 levels) and then its sub-materials (6 levels), as the terrain's material
// refresh does.
#include "app/material_session.h"

#include "common/class_ids.h"
#include "host/class_directory.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/physical_mtl.h"

namespace geolume {

namespace {

// Finds the terrain map in a node's material, or builds one and hangs it there. A map counts only
// when both its class and superclass ids match. Opening a session takes the first match of a deep
// search and falls back to making a new map; the workflow lookup sees direct sub-maps only.
// Opening and making both need s.node set, and they fill the session fields that the summary
// reads.
bool isTerrainMap(Texmap* map) {
  return map && map->ClassID() == kTerrainMapClassId && map->SuperClassID() == kTexmapClassId;
}

// The caller passes 1 for a material's direct sub-map, so a chain of eight maps is searched. The
// limit also ends the recursion should maps refer to each other in a ring.
Texmap* findInMap(Texmap* map, int depth) {
  if (!map || depth > 8) return nullptr;
  if (isTerrainMap(map)) return map;
  for (int i = 0; i < map->NumSubTexmaps(); ++i)
    if (Texmap* found = findInMap(map->GetSubTexmap(i), depth + 1)) return found;
  return nullptr;
}

Texmap* findInMtl(Mtl* mtl, int depth) {
  if (!mtl || depth > 6) return nullptr;
  // All maps of this material are tried before any sub-material, so a deeply nested map here wins
  // over a direct one further down.
  for (int i = 0; i < mtl->NumSubTexmaps(); ++i)
    if (Texmap* found = findInMap(mtl->GetSubTexmap(i), 1)) return found;
  for (int i = 0; i < mtl->NumSubMtls(); ++i)
    if (Texmap* found = findInMtl(mtl->GetSubMtl(i), depth + 1)) return found;
  return nullptr;
}

}  // namespace

void openTerrainMaterial(TerrainSession& s) {
  if (Texmap* map = findInMtl(s.node->GetMtl(), 0)) {
    s.material = map;
    s.materialParams = map->GetParamBlock(0);
    if (!s.materialParams) throw CommandError("the terrain material has no parameter block");
    return;
  }
  makeTerrainMaterial(s);
}

std::string materialSummary(const TerrainSession& s) {
  Mtl* mtl = s.node->GetMtl();
  return "material \"" + s.material->GetName() + "\" in \"" +
         (mtl ? mtl->GetName() : std::string()) + "\" on \"" + s.node->GetName() + "\"";
}

Texmap* workflowTerrainMap(INode* node) {
  // A node's material is a material here, never the map itself, so only its sub-maps can be.
  Mtl* mtl = node ? node->GetMtl() : nullptr;
  if (!mtl) return nullptr;
  Texmap* found = nullptr;
  // No early exit, so the last match stays: with terrain maps in slots 0 and 3 this returns slot
  // 3, while findInMtl returns slot 0.
  for (int i = 0; i < mtl->NumSubTexmaps(); ++i)
    if (isTerrainMap(mtl->GetSubTexmap(i))) found = mtl->GetSubTexmap(i);
  return found;
}

void makeTerrainMaterial(TerrainSession& s) {
  Texmap* map =
      dynamic_cast<Texmap*>(theClassDirectory().create(kTexmapClassId, kTerrainMapClassId));
  if (!map) throw CommandError("the plug-in module offers no terrain material");
  map->SetName(s.node->GetName() + " layers");
  IParamBlock2* block = map->GetParamBlock(0);
  const ParamDef* link = block ? block->GetDesc()->FindParam("terrainNode") : nullptr;
  if (!link || !block->SetValue(link->id, 0, s.node)) {
    // Nothing else holds the map yet, so it is deleted here; the node still has its former
    // material.
    delete map;
    throw CommandError("the terrain material could not be linked to the terrain");
  }
  auto* mtl = new PhysicalMtl();
  mtl->SetName(s.node->GetName() + " material");
  mtl->setBaseColorMap(map);
  mtl->roughness = 0.85f;
  s.node->SetMtl(mtl);
  s.material = map;
  s.materialParams = map->GetParamBlock(0);
  if (!s.materialParams) throw CommandError("the terrain material has no parameter block");
}

}  // namespace geolume
