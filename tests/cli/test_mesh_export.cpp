// Mesh writers of the geolume program: smoothing normals and unwelding, OBJ, PLY and GLB
// contents read back, the Khronos validator on a written .glb, and safe file replacement.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/mesh_export.h"
#include "terrain/terrain_mesh.h"
#include "tests/cli/cli_run.h"

namespace {

namespace fs = std::filesystem;
using cli::readText;
using geolume::FlatMesh;

// A flat 4 x 4 terrain of size 30 at height 0 with its cap 2 units deep and all six channels.
Mesh cappedTerrain(int n = 4) {
  SolveResult r;
  r.resolution = n;
  r.height.assign(n * n, 0.0f);
  r.waterSum.assign(n * n, 0.0f);
  r.heightChange.assign(n * n, 0.0f);
  r.riverMask.assign(n * n, 0.0f);
  SolveSettings s;
  s.resolution = n;
  s.size = 30.0f;
  Mesh m;
  buildTerrainMesh(m, r, s, true, 2.0f, 0.72f, {});
  return m;
}

void expectNear(const Point3& a, const Point3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(MeshExport, FormatFromExtension) {
  const struct {
    const char* path;
    bool ok;
    geolume::MeshFormat format;
  } cases[] = {{"a.obj", true, geolume::MeshFormat::kObj},
               {"dir/x.PLY", true, geolume::MeshFormat::kPly},
               {"/t/m.Glb", true, geolume::MeshFormat::kGlb},
               {"mesh.gltf", false, {}},
               {"dir.obj/mesh", false, {}},
               {"obj", false, {}}};
  for (const auto& c : cases) {
    geolume::MeshFormat f{};
    EXPECT_EQ(geolume::meshFormatFromPath(c.path, f), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(f, c.format) << c.path;
    }
  }
}

// A roof: two faces meeting at a ridge along x, at 90 degrees.
TEST(MeshExport, NormalsFollowSmoothingGroups) {
  Mesh m;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {0, 2, 0}, {1, 2, 0}};
  m.faces.resize(4);
  const float s = std::sqrt(0.5f);
  // Each ridge vertex has two faces (equal areas) on one side and one on the other, so the
  // area-weighted sum is 2·(0, -1, 1) + (0, 1, 1) at vertex 3 and the mirror at vertex 2.
  const float t = std::sqrt(10.0f);
  const Point3 down(0, -1 / t, 3 / t), up(0, 1 / t, 3 / t);
  const struct {
    uint32_t a, b;
    const char* what;
    Point3 ridge0, ridge2;  // normals of the ridge corners of the first and third face
  } cases[] = {
      {1, 1, "shared group: averaged", down, up},
      {1, 2, "different groups: faceted", Point3(0, -s, s), Point3(0, s, s)},
      {0, 0, "no group: faceted", Point3(0, -s, s), Point3(0, s, s)},
      {3, 2, "one shared bit: averaged", down, up},
  };
  for (const auto& c : cases) {
    m.faces[0].set(0, 1, 3, kEdgeVisibleAll, c.a, 0);
    m.faces[1].set(0, 3, 2, kEdgeVisibleAll, c.a, 0);
    m.faces[2].set(2, 3, 5, kEdgeVisibleAll, c.b, 0);
    m.faces[3].set(2, 5, 4, kEdgeVisibleAll, c.b, 0);
    const std::vector<Point3> n = geolume::cornerNormals(m);
    expectNear(n[0 * 3 + 2], c.ridge0, 1e-6f, c.what);          // face 0 at vertex 3
    expectNear(n[2 * 3 + 0], c.ridge2, 1e-6f, c.what);          // face 2 at vertex 2
    expectNear(n[0 * 3 + 0], Point3(0, -s, s), 1e-6f, c.what);  // vertex 0 is on face 0's side
  }
}

TEST(MeshExport, FlattenSplitsCapRimsAndKeepsTheTopWelded) {
  const Mesh m = cappedTerrain();
  const FlatMesh flat = geolume::flattenMesh(m);
  // 16 grid vertices, a second copy of each of the 12 rim vertices for the walls (smoothing 2,
  // UV -1), 12 base vertices twice (walls and bottom) and the centre once.
  EXPECT_EQ(flat.positions.size(), 16u + 12u + 24u + 1u);
  ASSERT_EQ(flat.indices.size(), m.faces.size() * 3);
  ASSERT_EQ(flat.uvs.size(), flat.positions.size());
  ASSERT_EQ(flat.colours.size(), flat.positions.size());
  const int top = 18;
  for (size_t f = 0; f < m.faces.size(); ++f)
    for (int k = 0; k < 3; ++k) {
      const uint32_t o = flat.indices[f * 3 + k];
      const uint32_t v = m.faces[f].v[k];
      EXPECT_EQ(flat.positions[o], m.verts[v]);
      EXPECT_EQ(flat.materials[f], m.faces[f].material);
      if (static_cast<int>(f) < top) {
        expectNear(flat.normals[o], Point3(0, 0, 1), 1e-6f, "top normal");
        expectNear(flat.uvs[o], Point3((v % 4) / 3.0f, (v / 4) / 3.0f, 0), 1e-6f, "top uv");
      } else {
        expectNear(flat.uvs[o], Point3(-1, -1, 0), 0.0f, "cap uv");
      }
    }
  // Top corners of one grid vertex share one output vertex.
  std::map<uint32_t, uint32_t> topOut;
  for (int f = 0; f < top; ++f)
    for (int k = 0; k < 3; ++k) {
      const auto [it, fresh] = topOut.emplace(m.faces[f].v[k], flat.indices[f * 3 + k]);
      EXPECT_EQ(it->second, flat.indices[f * 3 + k]);
    }
  // The first row's walls face -y away from the corners (face 21: ring 1 -> 2, its base corner
  // is the copy of vertex 1); the bottom faces down.
  expectNear(flat.normals[flat.indices[21 * 3 + 1]], Point3(0, -1, 0), 1e-6f, "wall");
  expectNear(flat.normals[flat.indices[20 * 3 + 1]], Point3(0, 0, -1), 1e-6f, "bottom");
}

TEST(MeshExport, ObjGroupsSmoothingAndUvs) {
  const Mesh m = cappedTerrain();
  std::ostringstream out;
  geolume::writeObj(m, out);
  std::istringstream in(out.str());
  std::string line;
  size_t v = 0, vt = 0, f = 0;
  std::vector<std::string> groups, smoothing;
  std::vector<std::pair<float, float>> uvs;
  std::string group;
  size_t capFacesWithOffUv = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "v") ++v;
    if (tag == "vt") {
      float a, b;
      ls >> a >> b;
      uvs.emplace_back(a, b);
      ++vt;
    }
    if (tag == "g") {
      ls >> group;
      groups.push_back(group);
    }
    if (tag == "s") smoothing.push_back(line.substr(2));
    if (tag == "f") {
      ++f;
      bool off = true;
      std::string corner;
      while (ls >> corner) {
        const size_t slash = corner.find('/');
        ASSERT_NE(slash, std::string::npos);
        const int t = std::stoi(corner.substr(slash + 1));
        ASSERT_GE(t, 1);
        ASSERT_LE(static_cast<size_t>(t), uvs.size());
        off = off && uvs[t - 1].first == -1.0f && uvs[t - 1].second == -1.0f;
      }
      if (group == "matid2")
        capFacesWithOffUv += off;
      else
        EXPECT_FALSE(off);
    }
  }
  EXPECT_EQ(v, m.verts.size());
  EXPECT_EQ(vt, m.mapChannel(kChannelUv).verts.size());
  EXPECT_EQ(f, m.faces.size());
  EXPECT_EQ(groups, (std::vector<std::string>{"matid1", "matid2"}));
  // Top group 1; the cap alternates walls (2) and bottom (4) in face order.
  ASSERT_GE(smoothing.size(), 3u);
  EXPECT_EQ(smoothing[0], "1");
  EXPECT_EQ(smoothing[1], "2");
  EXPECT_EQ(smoothing[2], "4");
  EXPECT_EQ(capFacesWithOffUv, 36u);
}

TEST(MeshExport, PlyHeaderAndSize) {
  const Mesh m = cappedTerrain();
  const FlatMesh flat = geolume::flattenMesh(m);
  std::ostringstream out;
  geolume::writePly(flat, out);
  const std::string s = out.str();
  const size_t end = s.find("end_header\n");
  ASSERT_NE(end, std::string::npos);
  const std::string header = s.substr(0, end);
  EXPECT_NE(header.find("format binary_little_endian 1.0"), std::string::npos);
  EXPECT_NE(header.find("element vertex 53\n"), std::string::npos);
  EXPECT_NE(header.find("element face 54\n"), std::string::npos);
  const size_t body = s.size() - end - 11;
  EXPECT_EQ(body, 53 * (6 * 4 + 2 * 4 + 3) + 54 * (1 + 3 * 4 + 2));
  // First face record: count 3 and the indices of face 0.
  const char* rec = s.data() + end + 11 + 53 * 35;
  EXPECT_EQ(rec[0], 3);
  uint32_t idx[3];
  std::memcpy(idx, rec + 1, sizeof idx);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(idx[k], flat.indices[k]);
}

TEST(MeshExport, GlbReadsBackAndPassesTheValidator) {
  Mesh m = cappedTerrain(6);
  // Lift one vertex so the positions are not all at one height.
  m.verts[7].z = 4.0f;
  const cli::TempFolder dir("mesh-export");
  const fs::path file = dir.path() / "terrain.glb";
  geolume::writeMeshFile(m, file.string());

  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &err, &warn, file.string())) << err;
  ASSERT_EQ(model.meshes.size(), 1u);
  const auto& prims = model.meshes[0].primitives;
  ASSERT_EQ(prims.size(), 2u);  // top and cap
  EXPECT_EQ(model.materials[prims[0].material].name, "matid1");
  EXPECT_EQ(model.materials[prims[1].material].name, "matid2");
  EXPECT_EQ(model.accessors[prims[0].indices].count, 3u * 50);
  EXPECT_EQ(model.accessors[prims[1].indices].count, 3u * 60);
  for (const char* a : {"POSITION", "NORMAL", "TEXCOORD_0", "COLOR_0"})
    EXPECT_TRUE(prims[0].attributes.count(a)) << a;

  // Grid vertex 7 (column 1, row 1) as a top face sees it: the host's (x, y, z) is (x, z, -y)
  // and V is flipped.
  const FlatMesh flat = geolume::flattenMesh(m);
  uint32_t out7 = 0;
  for (size_t c = 0; c < 3 * 50; ++c)
    if (m.faces[c / 3].v[c % 3] == 7) out7 = flat.indices[c];
  const auto attribute = [&](const char* name, size_t i, int comps) {
    const tinygltf::Accessor& acc = model.accessors[prims[0].attributes.at(name)];
    const tinygltf::BufferView& view = model.bufferViews[acc.bufferView];
    const float* p = reinterpret_cast<const float*>(model.buffers[0].data.data() + view.byteOffset +
                                                    acc.byteOffset);
    return std::vector<float>(p + i * comps, p + i * comps + comps);
  };
  const Point3 host = m.verts[7];
  EXPECT_EQ(attribute("POSITION", out7, 3), (std::vector<float>{host.x, host.z, -host.y}));
  const std::vector<float> uv = attribute("TEXCOORD_0", out7, 2);
  EXPECT_NEAR(uv[0], 0.2f, 1e-6f);
  EXPECT_NEAR(uv[1], 0.8f, 1e-6f);

  const std::string cmd = cli::gltfValidateCommand(file);
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(MeshExport, FilesAreReplacedWholeOrNotAtAll) {
  const Mesh m = cappedTerrain();
  const cli::TempFolder folder("mesh-export");
  const fs::path& dir = folder.path();
  const fs::path file = dir / "keep.obj";
  { std::ofstream(file) << "old contents"; }
  EXPECT_THROW(geolume::writeMeshFile(m, (dir / "mesh.stl").string()), std::runtime_error);
  EXPECT_THROW(geolume::writeMeshFile(m, (dir / "missing" / "mesh.obj").string()),
               std::runtime_error);
  // A face naming a vertex that does not exist fails before the old file is touched.
  Mesh broken = m;
  broken.faces[3].v[1] = 9999;
  EXPECT_THROW(geolume::writeMeshFile(broken, file.string()), std::runtime_error);
  EXPECT_EQ(readText(file), "old contents");
  geolume::writeMeshFile(m, file.string());
  EXPECT_EQ(readText(file).rfind("# Orvashel Geolume mesh", 0), 0u);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
