// Picking the exported files from the list of paths an export wrote and building the baked-set
// material from them with host maps.
#include "app/baked_material.h"

#include <filesystem>

#include "host/bitmap_tex.h"
#include "host/node.h"
#include "host/normal_bump.h"
#include "host/physical_mtl.h"

namespace geolume {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A bitmap map of file (null when it cannot be read), opened with gamma.
Texmap* bitmapOf(const std::string& file, float gamma) {
  auto* map = new BitmapTex();
  if (!map->SetMapName(file)) {
    delete map;
    return nullptr;
  }
  map->gamma = gamma;
  return map;
}

}  // namespace

bool applyBakedSet(TerrainSession& s, const std::vector<std::string>& files) {
  std::string colour, roughness, normal;
  for (const std::string& line : files) {
    if (endsWith(line, "_color.png")) colour = line;
    if (endsWith(line, "_roughness.png")) roughness = line;
    if (endsWith(line, "_normal_detail.png")) normal = line;
  }
  std::error_code ec;
  auto present = [&ec](const std::string& f) {
    return !f.empty() && std::filesystem::exists(f, ec);
  };
  if (!present(colour)) return false;
  Texmap* base = bitmapOf(colour, 0.0f);
  if (!base) return false;
  auto* mtl = new PhysicalMtl();
  mtl->SetName(s.node->GetName() + " baked set");
  mtl->setBaseColorMap(base);
  if (present(roughness))
    if (Texmap* map = bitmapOf(roughness, 1.0f))
      mtl->SetSubTexmap(PhysicalMtl::kRoughnessSlot, map);
  if (present(normal))
    if (Texmap* map = bitmapOf(normal, 1.0f)) {
      auto* bump = new NormalBump();
      bump->setNormalMap(map);
      mtl->SetSubTexmap(PhysicalMtl::kBumpSlot, bump);
      mtl->bumpAmount = 1.0f;
    }
  s.node->SetMtl(mtl);
  return true;
}

bool applyBakedImage(TerrainSession& s, const std::string& file) {
  Texmap* base = bitmapOf(file, 0.0f);
  if (!base) return false;
  auto* mtl = new PhysicalMtl();
  mtl->SetName(s.node->GetName() + " baked");
  mtl->setBaseColorMap(base);
  mtl->roughness = 0.85f;
  s.node->SetMtl(mtl);
  return true;
}

}  // namespace geolume
