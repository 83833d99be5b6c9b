// The session's scatter: created through the class directory from the loaded module and driven
// through its parameter block by internal name. Sources come from OBJ files read with
// tinyobjloader into host triangle objects (faces triangulated; texture coordinates, when the file
// has them for every corner, as map channel 1).
#include "app/scatter_session.h"

#include <tiny_obj_loader.h>

#include <filesystem>
#include <sstream>

#include "app/obj_limits.h"
#include "common/class_ids.h"
#include "host/class_directory.h"
#include "host/input_file.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/scene.h"
#include "host/triobj.h"

namespace geolume {

namespace {

Object* scatterObjectOf(INode* node) {
  Object* base = node ? node->GetBaseObject() : nullptr;
  if (!base || base->ClassID() != kScatterClassId || base->SuperClassID() != kGeomObjectClassId)
    return nullptr;
  return base;
}

// Far above any object scattered (a million-triangle source is about 60 MB of text).
constexpr size_t kMaxObjBytes = size_t(512) << 20;

ParamId paramId(IParamBlock2& block, const char* name, ParamType type) {
  const ParamDef* def = block.GetDesc()->FindParam(name);
  if (!def || def->type != type)
    throw CommandError(std::string("the scatter has no parameter '") + name + "'");
  return def->id;
}

// The mesh of an OBJ file's faces: every shape's triangles in file order.
void readObj(const std::string& path, Mesh& mesh) {
  const std::string where = "--source '" + path + "'";
  std::string text, reason;
  if (!host::readInputFile(path, kMaxObjBytes, text, reason))
    throw InputError(where + ": cannot be read (" + reason + ")");
  checkObjLimits(text, where);
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  // Materials are not read: the scatter's material comes from the multi-material workflow.
  tinyobj::MaterialReader* noMaterials = nullptr;
  std::istringstream in(std::move(text));
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, noMaterials, true))
    throw InputError(where + ": not a readable OBJ file" +
                     (err.empty() ? std::string() : ": " + err.substr(0, err.find('\n'))));
  const size_t vertexCount = attrib.vertices.size() / 3;
  const size_t uvCount = attrib.texcoords.size() / 2;
  bool textured = uvCount > 0;
  std::vector<MapFace> uvFaces;
  for (const tinyobj::shape_t& shape : shapes) {
    const std::vector<tinyobj::index_t>& idx = shape.mesh.indices;
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
      if (shape.mesh.num_face_vertices[f] != 3)
        throw InputError(where + ": a face could not be made triangles");
      MeshFace face;
      MapFace uv;
      for (int c = 0; c < 3; ++c) {
        const tinyobj::index_t& i = idx[3 * f + size_t(c)];
        if (i.vertex_index < 0 || size_t(i.vertex_index) >= vertexCount)
          throw InputError(where + ": a face names a vertex the file lacks");
        face.v[c] = uint32_t(i.vertex_index);
        if (i.texcoord_index < 0 || size_t(i.texcoord_index) >= uvCount)
          textured = false;
        else
          uv.v[c] = uint32_t(i.texcoord_index);
      }
      face.edgeVisible = kEdgeVisibleAll;
      face.smoothing = 1;
      mesh.faces.push_back(face);
      uvFaces.push_back(uv);
    }
  }
  if (mesh.faces.empty()) throw InputError(where + ": no faces (not an OBJ mesh)");
  mesh.verts.resize(vertexCount);
  for (size_t i = 0; i < vertexCount; ++i)
    mesh.verts[i] =
        Point3(attrib.vertices[3 * i], attrib.vertices[3 * i + 1], attrib.vertices[3 * i + 2]);
  if (textured) {
    mesh.setNumMapChannels(2);
    mesh.enableMapChannel(1, true);
    MapChannel& ch = mesh.mapChannel(1);
    ch.verts.resize(uvCount);
    for (size_t i = 0; i < uvCount; ++i)
      ch.verts[i] = Point3(attrib.texcoords[2 * i], attrib.texcoords[2 * i + 1], 0.0f);
    ch.faces = std::move(uvFaces);
  }
  mesh.invalidateGeometry();
  mesh.invalidateTopology();
}

// Fills s.scatterParams and picks s's terrain in the scatter s.scatter.
void linkScatter(TerrainSession& s) {
  s.scatterParams = s.scatter->GetParamBlock(0);
  if (!s.scatterParams) throw CommandError("the scatter has no parameter block");
  if (!s.scatterParams->SetValue(paramId(*s.scatterParams, "terrainNode", ParamType::kNode), 0,
                                 s.node))
    throw CommandError("the scatter refused the terrain");
}

}  // namespace

void openTerrainScatter(TerrainSession& s) {
  // The scatter on this terrain, else one on no terrain: a scatter on another terrain stays
  // that terrain's.
  for (const bool mine : {true, false})
    for (INode* node : theScene().nodes()) {
      Object* obj = scatterObjectOf(node);
      if (!obj || s.scatter) continue;
      IParamBlock2* block = obj->GetParamBlock(0);
      INode* on =
          block ? block->GetINode(paramId(*block, "terrainNode", ParamType::kNode), 0) : nullptr;
      if (mine ? on == s.node : on == nullptr) {
        s.scatterNode = node;
        s.scatter = obj;
      }
    }
  if (!s.scatter) {
    makeTerrainScatter(s, s.node->GetName() + " scatter");
    return;
  }
  linkScatter(s);
}

void makeTerrainScatter(TerrainSession& s, const std::string& nodeName) {
  auto* obj =
      dynamic_cast<Object*>(theClassDirectory().create(kGeomObjectClassId, kScatterClassId));
  if (!obj) throw CommandError("the plug-in module offers no scatter class");
  s.scatterNode = theScene().CreateObjectNode(obj, nodeName);
  s.scatter = scatterObjectOf(s.scatterNode);
  if (!s.scatter) throw CommandError("the plug-in's scatter class made another object");
  linkScatter(s);
}

void addScatterSource(const TerrainSession& s, const std::string& path) {
  TriObject* tri = CreateNewTriObject();
  try {
    readObj(path, tri->mesh);
  } catch (...) {
    delete tri;
    throw;
  }
  INode* node = theScene().CreateObjectNode(tri, std::filesystem::path(path).stem().string());
  if (!s.scatterParams->Append(paramId(*s.scatterParams, "sources", ParamType::kNodeList), node))
    throw CommandError("the scatter refused the source '" + path + "'");
}

void clearScatterSources(const TerrainSession& s) {
  IParamBlock2& block = *s.scatterParams;
  const ParamId id = paramId(block, "sources", ParamType::kNodeList);
  std::vector<INode*> nodes;
  for (int i = 0; i < block.Count(id); ++i)
    if (INode* n = block.GetINode(id, 0, nullptr, i)) nodes.push_back(n);
  block.SetCount(id, 0);
  for (INode* n : nodes) {
    auto* tri = dynamic_cast<TriObject*>(n->GetObjectRef());
    if (tri) theScene().DeleteNode(n);
  }
}

}  // namespace geolume
