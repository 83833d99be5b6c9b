// Writers that turn a host Mesh into interchange files for `geolume mesh --out`: Wavefront OBJ
// (UVs of channel 1, smoothing groups, material ids as groups), binary PLY and binary glTF
// (.glb: positions, smoothing-group normals, UVs of channel 1, vertex colours of channel 0).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/mesh.h"

namespace geolume {

enum class MeshFormat { kObj, kPly, kGlb };

// The format named by the file's extension (.obj, .ply, .glb, any letter case); false for others.
bool meshFormatFromPath(const std::string& path, MeshFormat& format);

// The mesh unwelded for formats with one index per corner: a corner's output vertex is shared
// by the corners with the same geometry vertex, the same smoothing normal and the same map
// vertices of channels 1 and 0. Vertices come out in geometry vertex order.
struct FlatMesh {
  std::vector<Point3> positions;
  std::vector<Point3> normals;      // unit; averaged over faces sharing a smoothing group bit
  std::vector<Point3> uvs;          // channel 1 (u, v, w) per vertex; empty when it is off
  std::vector<Point3> colours;      // channel 0 per vertex; empty when it is off
  std::vector<uint32_t> indices;    // three per face, in face order
  std::vector<uint16_t> materials;  // one per face
};

// Channels that are off, or whose faces or indices do not match the mesh, are left out. Throws
// std::runtime_error for a face that names a vertex the mesh does not have.
FlatMesh flattenMesh(const Mesh& mesh);

// Area-weighted smoothing normal of every face corner (three per face, in face order).
std::vector<Point3> cornerNormals(const Mesh& mesh);

void writeObj(const Mesh& mesh, std::ostream& out);
void writePly(const FlatMesh& flat, std::ostream& out);
// Throws std::runtime_error when the writer fails.
void writeGlb(const FlatMesh& flat, std::ostream& out);

// Writes mesh to path in the format its extension names, through a temporary file in the same
// folder that is renamed over path only when complete. Throws std::runtime_error with a one-line
// reason (unknown extension, unwritable folder, write failure).
void writeMeshFile(const Mesh& mesh, const std::string& path);

}  // namespace geolume
