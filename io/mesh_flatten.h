// A host Mesh prepared for interchange formats: smoothing-group normals per face corner, and the
// mesh unwelded into one index per corner for formats without separate attribute indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/mesh.h"

namespace geolume::io {

// Mapping channels writers read, by the host's convention.
constexpr int kColourChannel = 0;  // vertex colours, linear 0..1
constexpr int kUvChannel = 1;      // texture coordinates, V up

// The mesh unwelded for formats with one index per corner: a corner's output vertex is shared
// by the corners with the same geometry vertex, the same smoothing normal and the same map
// vertices of channels 1 and 0. Vertices come out in geometry vertex order. Host axes (Z up).
struct FlatMesh {
  std::vector<Point3> positions;
  std::vector<Point3> normals;      // unit; averaged over faces sharing a smoothing group bit
  std::vector<Point3> uvs;          // channel 1 (u, v, w) per vertex; empty when it is off
  std::vector<Point3> colours;      // channel 0 per vertex (linear); empty when it is off
  std::vector<uint32_t> indices;    // three per face, in face order
  std::vector<uint16_t> materials;  // one per face
};

// Channels that are off, or whose faces or indices do not match the mesh, are left out. Throws
// std::runtime_error for a face that names a vertex the mesh does not have.
FlatMesh flattenMesh(const Mesh& mesh);

// Area-weighted smoothing normal of every face corner (three per face, in face order). Throws
// like flattenMesh.
std::vector<Point3> cornerNormals(const Mesh& mesh);

// The distinct smoothing normals of a mesh: one per vertex and smoothing class (a group mask, or
// the face itself for mask 0), in vertex order, with the normal index of every corner.
struct IndexedNormals {
  std::vector<Point3> normals;
  std::vector<uint32_t> ofCorner;  // three per face, in face order
};
IndexedNormals indexedNormals(const Mesh& mesh);

// A mapping channel a writer may use: on, one map face per face, every index inside its
// vertices; null otherwise.
const MapChannel* usableChannel(const Mesh& mesh, int channel);

// Face order grouped by material id (ascending), face order kept within a material.
std::vector<uint32_t> facesByMaterial(const std::vector<uint16_t>& materials);

// The name a material id has in every file format: "matid" and the id the user sees (id + 1).
std::string materialName(uint16_t id);

}  // namespace geolume::io
