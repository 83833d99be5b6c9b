// Builds the terrain mesh from a solve result: grid vertices and faces, the cap (a ring of base
// vertices under the perimeter, walls and a fan bottom around a base centre) and the mapping
// channels, whose per-vertex values are filled row-parallel.
#include "terrain/terrain_mesh.h"

#include <algorithm>
#include <vector>

#include "solver/row_pass.h"

namespace {

// Perimeter grid vertices counter-clockwise seen from above, from the corner (-half, -half):
// first row, last column, last row backwards, first column backwards.
std::vector<uint32_t> perimeterRing(int n) {
  std::vector<uint32_t> ring;
  ring.reserve(4 * n - 4);
  const auto at = [n](int j, int i) { return static_cast<uint32_t>(j + i * n); };
  for (int j = 0; j <= n - 2; ++j) ring.push_back(at(j, 0));
  for (int i = 0; i <= n - 2; ++i) ring.push_back(at(n - 1, i));
  for (int j = n - 1; j >= 1; --j) ring.push_back(at(j, n - 1));
  for (int i = n - 1; i >= 1; --i) ring.push_back(at(0, i));
  return ring;
}

void setPoint(Point3& p, const float* c) {
  p = Point3(c[0], c[1], c[2]);
}

}  // namespace

void buildTerrainMesh(Mesh& mesh, const SolveResult& result, const SolveSettings& settings,
                      bool cap, float capDepth, float snowLine, const PaintLayers& paint,
                      const float* xs, const float* ys, const MaskGrids* masks) {
  const int n = result.resolution;
  const size_t count = n > 0 ? static_cast<size_t>(n) * n : 0;
  mesh.setNumMapChannels(std::max(mesh.numMapChannels(), kTerrainChannels));
  if (n < 2 || result.height.size() != count) {
    mesh.verts.clear();
    mesh.faces.clear();
    for (int c = 0; c < kTerrainChannels; ++c) mesh.enableMapChannel(c, false);
    mesh.invalidateGeometry();
    mesh.invalidateTopology();
    return;
  }

  const float size = settings.size;
  const float cell = size / static_cast<float>(n - 1);
  const float half = size * 0.5f;
  const float* h = result.height.data();
  const int nv = terrainMeshVertexCount(n, cap);
  const int nf = terrainMeshFaceCount(n, cap);
  const int ringCount = 4 * n - 4;

  float lowest, highest;
  heightRange(h, count, lowest, highest);

  // Wetness and deposition of this result: the caller's masks when they match, else computed here.
  std::vector<float> ownWet, ownDep;
  const float* wet;
  const float* dep;
  if (masks && masks->wetness.size() == count && masks->deposition.size() == count) {
    wet = masks->wetness.data();
    dep = masks->deposition.data();
  } else {
    ownWet.assign(count, 0.0f);
    ownDep.assign(count, 0.0f);
    if (result.waterSum.size() == count) fillWetness(result.waterSum.data(), count, ownWet.data());
    if (result.heightChange.size() == count)
      fillDeposition(result.heightChange.data(), count, ownDep.data());
    wet = ownWet.data();
    dep = ownDep.data();
  }

  // Grid vertices. Vertices and faces are all written below, so storage of a mesh rebuilt in
  // place is reused as it is.
  mesh.verts.resize(nv);
  Point3* vp = mesh.verts.data();
  trn::rowPass(n, [&](int i) {
    const float y = ys ? ys[i] : static_cast<float>(i) * cell - half;
    for (int j = 0; j < n; ++j) {
      const float x = xs ? xs[j] : static_cast<float>(j) * cell - half;
      const size_t k = static_cast<size_t>(i) * n + j;
      vp[k] = Point3(x, y, cell * h[k]);
    }
  });

  // Top faces: two per grid square, counter-clockwise from above, the diagonal hidden.
  mesh.faces.resize(nf);
  MeshFace* fp = mesh.faces.data();
  trn::rowPass(n - 1, [&](int i) {
    for (int j = 0; j < n - 1; ++j) {
      const uint32_t o = static_cast<uint32_t>(j + i * n);
      const uint32_t un = static_cast<uint32_t>(n);
      MeshFace* f = fp + 2 * (static_cast<size_t>(i) * (n - 1) + j);
      f[0].set(o, o + 1, o + un + 1, kEdgeVisible0 | kEdgeVisible1, 1, 0);
      f[1].set(o, o + un + 1, o + un, kEdgeVisible1 | kEdgeVisible2, 1, 0);
    }
  });

  std::vector<uint32_t> ring;
  const uint32_t base = static_cast<uint32_t>(count);
  const uint32_t centre = base + static_cast<uint32_t>(ringCount);
  const size_t topFaces = 2 * static_cast<size_t>(n - 1) * (n - 1);
  if (cap) {
    ring = perimeterRing(n);
    const float baseZ = cell * lowest - std::max(capDepth, 0.0f);
    for (int k = 0; k < ringCount; ++k) {
      const Point3& top = vp[ring[k]];
      vp[base + k] = Point3(top.x, top.y, baseZ);
    }
    vp[centre] = Point3(0.0f, 0.0f, baseZ);
    for (int k = 0; k < ringCount; ++k) {
      const int k1 = (k + 1) % ringCount;
      const uint32_t a = base + k, b = base + k1;
      MeshFace* f = fp + topFaces + 3 * static_cast<size_t>(k);
      f[0].set(ring[k], a, ring[k1], kEdgeVisible0 | kEdgeVisible2, 2, kCapMaterial);
      f[1].set(ring[k1], a, b, kEdgeVisible1 | kEdgeVisible2, 2, kCapMaterial);
      f[2].set(a, centre, b, kEdgeVisible2, 4, kCapMaterial);
    }
  }

  // Channels: each listed one gets a map vertex per mesh vertex and the geometry's faces, the
  // others are switched off. The map faces share the geometry's and are not stored, except the
  // cap faces of the UV channel, whose corners move to map vertices of their own. Every entry of
  // a listed channel is written below, so a channel that is already on is refilled in place
  // rather than emptied first.
  bool listed[kTerrainChannels];
  for (int c = 0; c < kTerrainChannels; ++c) {
    listed[c] = terrainChannelListed(c, n, settings.resolution);
    if (!listed[c]) {
      mesh.enableMapChannel(c, false);
      continue;
    }
    if (!mesh.mapChannelEnabled(c)) mesh.enableMapChannel(c, true);
    MapChannel& ch = mesh.mapChannel(c);
    ch.verts.resize(nv);
    const size_t shared = cap && c == kChannelUv ? topFaces : static_cast<size_t>(nf);
    mesh.shareGeometryFaces(c, shared);
    ch.faces.resize(nf - shared);
    for (size_t f = shared; f < static_cast<size_t>(nf); ++f) ch.faces[f - shared].v = fp[f].v;
  }
  Point3* chv[kTerrainChannels];
  for (int c = 0; c < kTerrainChannels; ++c)
    chv[c] = listed[c] ? mesh.mapChannel(c).verts.data() : nullptr;

  TerrainVertexInput in;
  in.height = h;
  in.wetness = wet;
  in.deposition = dep;
  in.river = result.riverMask.size() == count ? result.riverMask.data() : nullptr;
  in.n = n;
  in.lowest = lowest;
  in.range = std::max(highest - lowest, 0.000001f);
  in.snowLine = snowLine;
  in.paint = paint;
  in.shading = listed[kChannelColour] || listed[kChannelSurface];
  const bool values = listed[kChannelColour] || listed[kChannelSurface] || listed[kChannelWater] ||
                      listed[kChannelPaintA] || listed[kChannelPaintB];
  const float steps = static_cast<float>(n - 1);
  trn::rowPass(n, [&](int i) {
    const float v = ys ? (ys[i] + half) / size : static_cast<float>(i) / steps;
    for (int j = 0; j < n; ++j) {
      const float u = xs ? (xs[j] + half) / size : static_cast<float>(j) / steps;
      const size_t k = static_cast<size_t>(i) * n + j;
      if (chv[kChannelUv]) chv[kChannelUv][k] = Point3(u, v, 0.0f);
      if (!values) continue;  // next cell of the row
      TerrainVertexValues r;
      terrainVertexValues(in, j, i, u, v, r);
      if (chv[kChannelColour]) setPoint(chv[kChannelColour][k], r.colour);
      if (chv[kChannelSurface]) setPoint(chv[kChannelSurface][k], r.surface);
      if (chv[kChannelWater]) setPoint(chv[kChannelWater][k], r.water);
      if (chv[kChannelPaintA]) setPoint(chv[kChannelPaintA][k], r.paintA);
      if (chv[kChannelPaintB]) setPoint(chv[kChannelPaintB][k], r.paintB);
    }
  });

  if (cap) {
    // Base copies carry the values of their rim vertex; the centre those of the first.
    for (int c = 0; c < kTerrainChannels; ++c) {
      if (!chv[c]) continue;
      for (int k = 0; k < ringCount; ++k) chv[c][base + k] = chv[c][ring[k]];
      chv[c][centre] = chv[c][ring[0]];
    }
    if (chv[kChannelUv]) {
      // Walls and bottom read (-1, -1) everywhere: their rim corners move to extra map vertices,
      // so the top keeps its own UVs along the rim.
      MapChannel& uv = mesh.mapChannel(kChannelUv);
      const Point3 off(-1.0f, -1.0f, 0.0f);
      for (int k = 0; k <= ringCount; ++k) uv.verts[base + k] = off;
      uv.verts.resize(static_cast<size_t>(nv) + ringCount, off);
      for (int k = 0; k < ringCount; ++k) {
        const uint32_t slot = static_cast<uint32_t>(nv + k);
        const uint32_t slot1 = static_cast<uint32_t>(nv + (k + 1) % ringCount);
        MapFace* f = uv.faces.data() + 3 * static_cast<size_t>(k);  // after the shared top
        f[0].v[0] = slot;
        f[0].v[2] = slot1;
        f[1].v[0] = slot1;
      }
    }
    if (chv[kChannelColour]) {
      Point3* col = chv[kChannelColour];
      const Point3 soil(terrain_colour::kSoil[0], terrain_colour::kSoil[1],
                        terrain_colour::kSoil[2]);
      for (int k = 0; k <= ringCount; ++k) col[base + k] = soil;
      for (int k = 0; k < ringCount; ++k) {
        Point3& c = col[ring[k]];
        c = Point3(c.x * 0.5f + 0.15f, c.y * 0.5f + 0.13f, c.z * 0.5f + 0.11f);
      }
    }
  }
  mesh.invalidateGeometry();
  mesh.invalidateTopology();
}
