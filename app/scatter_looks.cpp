// A render build writes every instance in order, each with all the faces of its mesh, so the
// instances' face counts cut the merged mesh's faces into instances and their classes. Colours
// are linear: rock greys and browns from dark boulders to light gravel around the colour of the
// scatter's own "Auto rocks" material; source slots take bark, foliage, moss and dry-grass tones
// in turn, since the program knows nothing else of what they are.
#include "app/scatter_looks.h"

#include <cstddef>

#include "host/mesh.h"

namespace geolume {

namespace {

constexpr float kRockRoughness = 0.85f, kSourceRoughness = 0.8f;

const io::MaterialLook kRockClassLooks[3] = {
    {"Boulders", {0.13f, 0.11f, 0.09f}, kRockRoughness},
    {"Stones", {0.19f, 0.16f, 0.13f}, kRockRoughness},
    {"Gravel", {0.28f, 0.25f, 0.21f}, kRockRoughness},
};
// The scatter's "Auto rocks" colour (118, 104, 92 in sRGB), linear.
const io::MaterialLook kAllRocksLook = {"Rocks", {0.181f, 0.138f, 0.107f}, kRockRoughness};

const float kSourceColours[4][3] = {
    {0.15f, 0.09f, 0.05f},  // bark
    {0.07f, 0.15f, 0.04f},  // foliage
    {0.10f, 0.14f, 0.05f},  // moss
    {0.40f, 0.33f, 0.17f},  // dry grass
};

// The rock class of every face of mesh from the instances' face counts; empty when they do not
// add up to the mesh's faces.
std::vector<int> faceClasses(const std::vector<ScatterInstanceRecord>& instances,
                             const Mesh& mesh) {
  size_t total = 0;
  for (const ScatterInstanceRecord& r : instances) total += size_t(r.faces);
  if (total != size_t(mesh.numFaces())) return {};
  std::vector<int> classes;
  classes.reserve(total);
  for (const ScatterInstanceRecord& r : instances)
    classes.insert(classes.end(), r.faces, r.rockClass);
  return classes;
}

}  // namespace

io::GlbLooks scatterLooks(const std::string& scatterName, const std::vector<std::string>& slots,
                          const std::vector<ScatterInstanceRecord>& instances, Mesh& mesh) {
  io::GlbLooks looks;
  looks.meshName = scatterName;
  for (size_t i = 0; i < slots.size(); ++i) {
    io::MaterialLook look;
    look.name = slots[i].empty() ? "Slot " + std::to_string(i + 1) : slots[i];
    for (int c = 0; c < 3; ++c) look.colour[c] = kSourceColours[i % 4][c];
    look.roughness = kSourceRoughness;
    looks.materials.push_back(look);
  }
  const std::vector<int> classes = faceClasses(instances, mesh);
  if (classes.empty()) {
    looks.materials.push_back(kAllRocksLook);
    return looks;
  }
  const uint16_t rocks = static_cast<uint16_t>(slots.size());
  for (size_t f = 0; f < classes.size(); ++f)
    if (classes[f] >= 0) mesh.faces[f].material = static_cast<uint16_t>(rocks + classes[f]);
  for (const io::MaterialLook& look : kRockClassLooks) looks.materials.push_back(look);
  return looks;
}

}  // namespace geolume
