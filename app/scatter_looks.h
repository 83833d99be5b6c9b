// The materials of a scatter's .glb: one per source slot, named after its object, and one per
// rock class ("Boulders", "Stones", "Gravel"), each with a plausible base colour, so the merged
// mesh does not arrive white; the mesh and its node carry the scatter's name.
#pragma once

#include <string>
#include <vector>

#include "common/scatter_data_api.h"
#include "io/glb_writer.h"

class Mesh;

namespace geolume {

// The looks of mesh, a render build of a scatter with one name per source slot (empty for an
// empty slot) whose instances (in build order) are instances. The build gives every rock the one
// material id past the slots; where the instances' faces account for every face of mesh, the
// rock faces get the ids of their classes (slots, slots + 1, slots + 2 for boulders, stones and
// gravel) and so their own materials; otherwise (a face cap cut the build short) every rock
// keeps the one id, as "Rocks".
io::GlbLooks scatterLooks(const std::string& scatterName, const std::vector<std::string>& slots,
                          const std::vector<ScatterInstanceRecord>& instances, Mesh& mesh);

}  // namespace geolume
