// Mesh files from a host Mesh. Corner normals average the area-weighted normals of the faces
// around a vertex that share a smoothing group bit with the corner's face; corners are then
// unwelded per vertex by (normal, UV vertex, colour vertex). glTF gets Y up and V down.
#include "app/mesh_export.h"

#include <tiny_gltf.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace geolume {

namespace {

// Turns a host mesh into OBJ, PLY or GLB bytes. OBJ is written straight from the mesh, because it
// indexes positions and UVs separately and states smoothing groups itself. PLY and GLB take one
// index per corner, so the mesh is first flattened: corners are grouped by vertex, given normals,
// then merged where their attributes agree. Face indices are checked before any of this, since the
// later steps index without tests. The file writer picks the path by extension and replaces the
// target only after a complete write.
static_assert(std::endian::native == std::endian::little,
              "PLY and GLB writers assume little-endian");

// Meshes smaller than this are handled on the calling thread: forking a team costs more.
constexpr int kParallelItems = 16384;

// Corners (face·3 + k) grouped by vertex: corners of vertex v are list[start[v] .. start[v+1]).
struct VertexCorners {
  // One entry more than there are vertices; the last equals list.size(), so start[v + 1] is valid
  // for the last vertex too.
  std::vector<uint32_t> start;
  std::vector<uint32_t> list;
};

void checkFaces(const Mesh& mesh) {
  const uint32_t nv = static_cast<uint32_t>(mesh.numVerts());
  for (const MeshFace& f : mesh.faces)
    for (uint32_t v : f.v)
      if (v >= nv) throw std::runtime_error("mesh face refers to a missing vertex");
}

VertexCorners cornersByVertex(const Mesh& mesh) {
  VertexCorners vc;
  const size_t nv = mesh.verts.size();
  vc.start.assign(nv + 1, 0);
  // A counting sort. Vertex v is counted in slot v + 1, so the running sum leaves its first
  // position in start[v]. Faces (0,1,2) and (0,2,3) give start 0,2,3,5,6 and list 0,3,1,2,4,5.
  for (const MeshFace& f : mesh.faces)
    for (uint32_t v : f.v) ++vc.start[v + 1];
  for (size_t v = 0; v < nv; ++v) vc.start[v + 1] += vc.start[v];
  vc.list.resize(mesh.faces.size() * 3);
  // A copy of the starts serves as write cursors, so start itself stays intact. Faces are visited
  // in order, which leaves each vertex's corners ascending.
  std::vector<uint32_t> fill(vc.start.begin(), vc.start.end() - 1);
  for (size_t f = 0; f < mesh.faces.size(); ++f)
    for (int k = 0; k < 3; ++k)
      vc.list[fill[mesh.faces[f].v[k]]++] = static_cast<uint32_t>(f * 3 + k);
  return vc;
}

Point3 unitOr(const Point3& p, const Point3& fallback) {
  const float l = Length(p);
  // A zero, infinite or NaN length takes the fallback, so no division yields a broken normal.
  return l > 0.0f && std::isfinite(l) ? p / l : fallback;
}

std::vector<Point3> faceNormals(const Mesh& mesh) {
  std::vector<Point3> n(mesh.faces.size());
  const int nf = mesh.numFaces();
#pragma omp parallel for schedule(static) if (nf >= kParallelItems)
  for (int f = 0; f < nf; ++f) {
    const MeshFace& face = mesh.faces[f];
    const Point3& p0 = mesh.verts[face.v[0]];
    // Left unnormalised on purpose of the sums: the length is twice the triangle's area, which
    // gives the area weighting, and a degenerate face adds nothing.
    n[f] = CrossProd(mesh.verts[face.v[1]] - p0, mesh.verts[face.v[2]] - p0);
  }
  return n;
}

std::vector<Point3> cornerNormalsOf(const Mesh& mesh, const VertexCorners& vc) {
  const std::vector<Point3> fn = faceNormals(mesh);
  std::vector<Point3> out(mesh.faces.size() * 3);
  const int nv = mesh.numVerts();
  // Per vertex, one sum per distinct smoothing mask among its faces (there are few).
#pragma omp parallel for schedule(dynamic, 1024) if (nv >= kParallelItems)
  for (int v = 0; v < nv; ++v) {
    // The sum at a vertex depends on the mask alone, so it is kept for reuse. Beyond eight
    // distinct masks it is simply computed again, with the same result.
    constexpr int kCache = 8;
    uint32_t masks[kCache];
    Point3 sums[kCache];
    int cached = 0;
    for (uint32_t i = vc.start[v]; i < vc.start[v + 1]; ++i) {
      const uint32_t corner = vc.list[i];
      const uint32_t face = corner / 3;
      const Point3 own = unitOr(fn[face], Point3(0, 0, 1));
      const uint32_t mask = mesh.faces[face].smoothing;
      // Mask 0 means no smoothing: the corner keeps its own face normal.
      if (mask == 0) {
        out[corner] = own;
        continue;
      }
      int slot = 0;
      while (slot < cached && masks[slot] != mask) ++slot;
      Point3 sum;
      if (slot < cached) {
        sum = sums[slot];
      } else {
        for (uint32_t j = vc.start[v]; j < vc.start[v + 1]; ++j) {
          const uint32_t g = vc.list[j] / 3;
          // Sharing one bit is enough, and it does not chain. With masks 1, 3 and 2 around a
          // vertex, mask 1 sums the first two faces, mask 3 all three, and mask 2 the last two.
          if (mesh.faces[g].smoothing & mask) sum += fn[g];
        }
        if (cached < kCache) {
          masks[cached] = mask;
          sums[cached++] = sum;
        }
      }
      // Faces that cancel out leave a zero sum; the corner then falls back to its own face's
      // normal.
      out[corner] = unitOr(sum, own);
    }
  }
  return out;
}

// A channel usable for export: on, one map face per face, every index inside its vertices.
const MapChannel* usableChannel(const Mesh& mesh, int channel) {
  if (!mesh.mapChannelEnabled(channel)) return nullptr;
  const MapChannel& ch = mesh.mapChannel(channel);
  // Map faces are looked up by mesh face number, so the counts must agree. A null return makes
  // callers drop the channel rather than fail.
  if (ch.faces.size() != mesh.faces.size()) return nullptr;
  for (const MapFace& f : ch.faces)
    for (uint32_t t : f.v)
      if (t >= ch.verts.size()) return nullptr;
  return &ch;
}

// Buffered text output with exact shortest float formatting.
class TextOut {
 public:
  // Every append is followed by spill(), so the buffer is below kFlush before each one; the extra
  // 256 bytes let a short append fit without reallocating.
  explicit TextOut(std::ostream& out) : out_(out) { buf_.reserve(kFlush + 256); }
  // The tail reaches the stream only here or through flush(), so the object must be gone before
  // the stream is closed. In writeObj it is a local, destroyed on return.
  ~TextOut() { flush(); }
  TextOut& operator<<(const char* s) {
    buf_.append(s);
    return spill();
  }
  TextOut& operator<<(float f) { return number(f); }
  // Callers cast 32-bit values to uint64_t, because an unsigned int would be ambiguous between
  // this overload and the float one.
  TextOut& operator<<(uint64_t u) { return number(u); }
  void flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

 private:
  static constexpr size_t kFlush = 1 << 16;
  template <class T>
  TextOut& number(T value) {
    char tmp[32];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, value);
    buf_.append(tmp, r.ptr);
    return spill();
  }
  TextOut& spill() {
    if (buf_.size() >= kFlush) flush();
    return *this;
  }
  std::ostream& out_;
  std::string buf_;
};

// Face order grouped by material id (ascending), face order kept within a material.
std::vector<uint32_t> facesByMaterial(const std::vector<uint16_t>& materials) {
  std::vector<uint32_t> order(materials.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return materials[a] < materials[b]; });
  return order;
}

std::string materialName(uint16_t id) {
  // Ids count from 0 and names from 1: id 0 is "matid1". The sum is an int, so 65535 gives
  // "matid65536" instead of wrapping.
  return "matid" + std::to_string(id + 1);
}

uint8_t toByte(float x) {
  // Clamped first, then rounded to nearest: 0.5 gives 128.
  return static_cast<uint8_t>(std::min(std::max(x, 0.0f), 1.0f) * 255.0f + 0.5f);
}

// Writes the object's bytes as they lie in memory, so the type of the argument decides the field's
// width in the file.
template <class T>
void putRaw(std::ostream& out, const T& value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

bool meshFormatFromPath(const std::string& path, MeshFormat& format) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "out.d/mesh" has no extension. On every false
  // return format is left unset.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "obj")
    format = MeshFormat::kObj;
  else if (ext == "ply")
    format = MeshFormat::kPly;
  else if (ext == "glb")
    format = MeshFormat::kGlb;
  else
    return false;
  return true;
}

std::vector<Point3> cornerNormals(const Mesh& mesh) {
  checkFaces(mesh);
  return cornerNormalsOf(mesh, cornersByVertex(mesh));
}

// Works in two passes over the vertices, so that both can run in parallel: the first finds which
// corners are equal and counts the distinct ones, a running sum then gives each vertex its own
// output range, and the second fills these ranges.
FlatMesh flattenMesh(const Mesh& mesh) {
  checkFaces(mesh);
  const VertexCorners vc = cornersByVertex(mesh);
  const std::vector<Point3> cn = cornerNormalsOf(mesh, vc);
  const MapChannel* uv = usableChannel(mesh, 1);
  const MapChannel* col = usableChannel(mesh, 0);
  const int nv = mesh.numVerts();

  // A corner's identity at its vertex: smoothing class (the mask, or the face for mask 0) and
  // its map vertices. Two passes: count distinct corners per vertex, then number them.
  const auto smoothClass = [&](uint32_t corner) -> uint64_t {
    const uint32_t m = mesh.faces[corner / 3].smoothing;
    // Bit 32 keeps faces apart from masks: face 5 without smoothing gets 2^32 + 5, which cannot
    // equal mask 5. Unsmoothed faces thus never share an output vertex.
    return m ? m : (uint64_t{1} << 32) | (corner / 3);
  };
  const auto same = [&](uint32_t a, uint32_t b) {
    // Both corners must belong to the same vertex, which is not compared. Equal masks there have
    // the same normal sum, so no floats need comparing.
    return smoothClass(a) == smoothClass(b) &&
           (!uv || uv->faces[a / 3].v[a % 3] == uv->faces[b / 3].v[b % 3]) &&
           (!col || col->faces[a / 3].v[a % 3] == col->faces[b / 3].v[b % 3]);
  };
  std::vector<uint32_t> firstOf(vc.list.size());  // list position of each corner's first equal
  std::vector<uint32_t> distinct(static_cast<size_t>(nv) + 1, 0);
#pragma omp parallel for schedule(dynamic, 1024) if (nv >= kParallelItems)
  for (int v = 0; v < nv; ++v) {
    uint32_t count = 0;
    for (uint32_t i = vc.start[v]; i < vc.start[v + 1]; ++i) {
      uint32_t j = vc.start[v];
      while (j < i && !(firstOf[j] == j && same(vc.list[j], vc.list[i]))) ++j;
      // Only first occurrences are compared, and when none matches j reaches i, so firstOf[i] == i
      // marks a new distinct corner. The second pass relies on that mark.
      firstOf[i] = j;
      if (j == i) ++count;
    }
    distinct[v + 1] = count;
  }
  // Turns counts into first output numbers: counts 1, 3, 2 become 0, 1, 4, 6, so vertex 1 owns
  // outputs 1 to 3 and the last entry is the total.
  for (int v = 0; v < nv; ++v) distinct[v + 1] += distinct[v];

  FlatMesh flat;
  const size_t outCount = distinct[nv];
  flat.positions.resize(outCount);
  flat.normals.resize(outCount);
  if (uv) flat.uvs.resize(outCount);
  if (col) flat.colours.resize(outCount);
  flat.indices.resize(mesh.faces.size() * 3);
  flat.materials.resize(mesh.faces.size());
  for (size_t f = 0; f < mesh.faces.size(); ++f) flat.materials[f] = mesh.faces[f].material;
  std::vector<uint32_t> outOf(vc.list.size());
#pragma omp parallel for schedule(dynamic, 1024) if (nv >= kParallelItems)
  for (int v = 0; v < nv; ++v) {
    uint32_t next = distinct[v];
    for (uint32_t i = vc.start[v]; i < vc.start[v + 1]; ++i) {
      const uint32_t corner = vc.list[i];
      if (firstOf[i] != i) {
        // The first equal corner lies earlier in the same vertex's range, so its output number is
        // already set.
        outOf[i] = outOf[firstOf[i]];
      } else {
        const uint32_t o = next++;
        outOf[i] = o;
        flat.positions[o] = mesh.verts[v];
        flat.normals[o] = cn[corner];
        if (uv) flat.uvs[o] = uv->verts[uv->faces[corner / 3].v[corner % 3]];
        if (col) flat.colours[o] = col->verts[col->faces[corner / 3].v[corner % 3]];
      }
      // Stored by corner number, which restores face order although the loop runs by vertex. Each
      // corner occurs once in the list, so threads never write the same entry.
      flat.indices[corner] = outOf[i];
    }
  }
  return flat;
}

void writeObj(const Mesh& mesh, std::ostream& out) {
  checkFaces(mesh);
  const MapChannel* uv = usableChannel(mesh, 1);
  TextOut t(out);
  t << "# Orvashel Geolume mesh: " << static_cast<uint64_t>(mesh.verts.size()) << " vertices, "
    << static_cast<uint64_t>(mesh.faces.size()) << " faces\n";
  for (const Point3& p : mesh.verts) t << "v " << p.x << " " << p.y << " " << p.z << "\n";
  if (uv)
    for (const Point3& p : uv->verts) t << "vt " << p.x << " " << p.y << "\n";
  std::vector<uint16_t> materials(mesh.faces.size());
  for (size_t f = 0; f < mesh.faces.size(); ++f) materials[f] = mesh.faces[f].material;
  // Neither start value can occur in a face: ids are 16-bit, and the 64-bit type holds every
  // 32-bit mask beside -1. The first face therefore writes its group and smoothing lines.
  int material = -1;
  int64_t smoothing = -1;
  for (uint32_t f : facesByMaterial(materials)) {
    const MeshFace& face = mesh.faces[f];
    if (face.material != material) {
      material = face.material;
      const std::string name = materialName(face.material);
      t << "g " << name.c_str() << "\nusemtl " << name.c_str() << "\n";
      // Makes every material group state its smoothing again, even when it equals that of the
      // group before.
      smoothing = -1;
    }
    if (face.smoothing != smoothing) {
      smoothing = face.smoothing;
      if (face.smoothing == 0)
        t << "s off\n";
      else
        t << "s " << static_cast<uint64_t>(face.smoothing) << "\n";
    }
    t << "f";
    for (int k = 0; k < 3; ++k) {
      // OBJ counts from 1. Positions and UVs have separate indices, so the first corner may read
      // "1/7", or just "1" without UVs.
      t << " " << static_cast<uint64_t>(face.v[k] + 1);
      if (uv) t << "/" << static_cast<uint64_t>(uv->faces[f].v[k] + 1);
    }
    t << "\n";
  }
}

void writePly(const FlatMesh& flat, std::ostream& out) {
  // The header written from these flags must match the records below in order and type. A vertex
  // takes 24 bytes, 8 more with UVs and 3 more with colours, so at most 35.
  const bool uv = !flat.uvs.empty(), col = !flat.colours.empty();
  out << "ply\nformat binary_little_endian 1.0\ncomment Orvashel Geolume mesh\n"
      << "element vertex " << flat.positions.size() << "\n"
      << "property float x\nproperty float y\nproperty float z\n"
      << "property float nx\nproperty float ny\nproperty float nz\n";
  if (uv) out << "property float s\nproperty float t\n";
  if (col) out << "property uchar red\nproperty uchar green\nproperty uchar blue\n";
  out << "element face " << flat.materials.size() << "\n"
      << "property list uchar uint vertex_indices\nproperty ushort material_index\nend_header\n";
  for (size_t i = 0; i < flat.positions.size(); ++i) {
    const Point3& p = flat.positions[i];
    const Point3& n = flat.normals[i];
    const float xyz[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
    out.write(reinterpret_cast<const char*>(xyz), sizeof xyz);
    if (uv) {
      const float st[2] = {flat.uvs[i].x, flat.uvs[i].y};
      out.write(reinterpret_cast<const char*>(st), sizeof st);
    }
    if (col) {
      const uint8_t rgb[3] = {toByte(flat.colours[i].x), toByte(flat.colours[i].y),
                              toByte(flat.colours[i].z)};
      out.write(reinterpret_cast<const char*>(rgb), sizeof rgb);
    }
  }
  for (size_t f = 0; f < flat.materials.size(); ++f) {
    // Each face record is 15 bytes: a one-byte count, three 4-byte indices and a 2-byte material
    // id, which stays counted from 0 here.
    putRaw(out, uint8_t{3});
    out.write(reinterpret_cast<const char*>(&flat.indices[f * 3]), 3 * sizeof(uint32_t));
    putRaw(out, flat.materials[f]);
  }
}

void writeGlb(const FlatMesh& flat, std::ostream& out) {
  namespace gl = tinygltf;
  gl::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Orvashel Geolume";
  model.buffers.emplace_back();
  // A reference into the buffer list: adding a second buffer could leave it dangling, and it must
  // not be used once the list is cleared at the end.
  std::vector<unsigned char>& data = model.buffers[0].data;
  const size_t nv = flat.positions.size();

  // One tightly packed view and accessor per attribute; the host's Z up becomes glTF's Y up
  // (x, y, z) -> (x, z, -y), and V runs down the image in glTF.
  const auto addView = [&](const void* bytes, size_t size, int target) {
    while (data.size() % 4) data.push_back(0);
    gl::BufferView view;
    view.buffer = 0;
    // Taken after the padding and before the insert. Float and 32-bit index data must start on a
    // multiple of 4, so a size of 10 would first grow to 12.
    view.byteOffset = data.size();
    view.byteLength = size;
    view.target = target;
    const auto* b = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), b, b + size);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
  };
  const auto addAccessor = [&](int view, size_t count, int type, int component) {
    gl::Accessor a;
    a.bufferView = view;
    a.count = count;
    a.type = type;
    a.componentType = component;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size() - 1);
  };
  const auto addVec3 = [&](const std::vector<Point3>& src, bool axes, bool clamp01) {
    std::vector<float> v(nv * 3);
    for (size_t i = 0; i < nv; ++i) {
      // The axis change is a rotation, not a mirror, so triangle winding stays valid: (1, 2, 3)
      // becomes (1, 3, -2). Colours skip it and are clamped to 0..1 instead.
      Point3 p = axes ? Point3(src[i].x, src[i].z, -src[i].y) : src[i];
      if (clamp01)
        for (int k = 0; k < 3; ++k) p[k] = std::min(std::max(p[k], 0.0f), 1.0f);
      v[i * 3] = p.x;
      v[i * 3 + 1] = p.y;
      v[i * 3 + 2] = p.z;
    }
    const int view = addView(v.data(), v.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    return addAccessor(view, nv, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT);
  };

  gl::Primitive base;
  base.mode = TINYGLTF_MODE_TRIANGLES;
  if (nv > 0) {
    const int pos = addVec3(flat.positions, true, false);
    Box3 box;
    // glTF requires bounds on POSITION, and they must describe the stored values, hence the same
    // axis change as in addVec3.
    for (const Point3& p : flat.positions) box += Point3(p.x, p.z, -p.y);
    model.accessors[pos].minValues = {box.pmin.x, box.pmin.y, box.pmin.z};
    model.accessors[pos].maxValues = {box.pmax.x, box.pmax.y, box.pmax.z};
    base.attributes["POSITION"] = pos;
    base.attributes["NORMAL"] = addVec3(flat.normals, true, false);
    if (!flat.uvs.empty()) {
      std::vector<float> st(nv * 2);
      for (size_t i = 0; i < nv; ++i) {
        st[i * 2] = flat.uvs[i].x;
        st[i * 2 + 1] = 1.0f - flat.uvs[i].y;
      }
      const int view = addView(st.data(), st.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
      base.attributes["TEXCOORD_0"] =
          addAccessor(view, nv, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT);
    }
    if (!flat.colours.empty()) base.attributes["COLOR_0"] = addVec3(flat.colours, false, true);
  }

  // One primitive per material id, each with its own material.
  gl::Mesh glMesh;
  glMesh.name = "terrain";
  const std::vector<uint32_t> order = facesByMaterial(flat.materials);
  // The inner loop advances i past all faces of one material. It runs at least once, as the first
  // face matches its own id, so the outer loop always moves on.
  for (size_t i = 0; i < order.size();) {
    const uint16_t id = flat.materials[order[i]];
    std::vector<uint32_t> idx;
    for (; i < order.size() && flat.materials[order[i]] == id; ++i)
      for (int k = 0; k < 3; ++k) idx.push_back(flat.indices[order[i] * 3 + k]);
    gl::Material mat;
    mat.name = materialName(id);
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 1.0;
    model.materials.push_back(mat);
    // Copying base makes all primitives share the same vertex accessors; only the indices and the
    // material differ.
    gl::Primitive prim = base;
    prim.material = static_cast<int>(model.materials.size() - 1);
    const int view =
        addView(idx.data(), idx.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    prim.indices =
        addAccessor(view, idx.size(), TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    glMesh.primitives.push_back(prim);
  }
  gl::Scene scene;
  // A glTF mesh needs at least one primitive, so a mesh without faces yields a scene with no
  // nodes.
  if (!glMesh.primitives.empty()) {
    model.meshes.push_back(glMesh);
    gl::Node node;
    node.mesh = 0;
    node.name = "terrain";
    model.nodes.push_back(node);
    scene.nodes.push_back(0);
  }
  while (data.size() % 4) data.push_back(0);
  // glTF does not allow a buffer of zero length, so an empty mesh has none.
  if (data.empty()) model.buffers.clear();
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  gl::TinyGLTF writer;
  // The last two arguments select compact JSON and the binary container.
  if (!writer.WriteGltfSceneToStream(&model, out, false, true))
    throw std::runtime_error("glTF writer failed");
}

void writeMeshFile(const Mesh& mesh, const std::string& path) {
  MeshFormat format;
  if (!meshFormatFromPath(path, format))
    throw std::runtime_error("unknown mesh format of '" + path + "' (use .obj, .ply or .glb)");
  // The process id keeps two processes that write the same path from sharing a temporary file.
  const std::string tmp = path + ".tmp" + std::to_string(getpid());
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
  try {
    switch (format) {
      case MeshFormat::kObj:
        writeObj(mesh, out);
        break;
      case MeshFormat::kPly:
        writePly(flattenMesh(mesh), out);
        break;
      case MeshFormat::kGlb:
        writeGlb(flattenMesh(mesh), out);
        break;
    }
    // Closing flushes what is still buffered, so a full disk may show only now; the stream is
    // tested after it and before the rename.
    out.close();
    if (!out) throw std::runtime_error("cannot write '" + path + "': write failed");
  } catch (...) {
    // Also reached when the mesh itself is rejected, so a failed export leaves an existing file at
    // path as it was.
    std::remove(tmp.c_str());
    throw;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    // Copied first, because the remove below may change errno.
    const std::string reason = std::strerror(errno);
    std::remove(tmp.c_str());
    throw std::runtime_error("cannot write '" + path + "': " + reason);
  }
}

}  // namespace geolume
