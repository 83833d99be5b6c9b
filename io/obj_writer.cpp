// OBJ text with the shortest exact float form (std::to_chars), buffered in 64 KiB blocks. Normals
// are written once per vertex and smoothing class, so readers that ignore smoothing groups shade
// the surface as the host does; the `s` lines stay for those that read them.
#include "io/obj_writer.h"

#include <charconv>
#include <map>

#include "io/mesh_flatten.h"

namespace geolume::io {

namespace {

// Diffuse colour of a material when the mesh has no vertex colours.
constexpr float kDefaultDiffuse = 0.8f;

// Buffered text output with exact shortest float formatting.
class TextOut {
 public:
  explicit TextOut(std::ostream& out) : out_(out) { buf_.reserve(kFlush + 256); }
  ~TextOut() { flush(); }
  TextOut& operator<<(const char* s) {
    buf_.append(s);
    return spill();
  }
  TextOut& operator<<(const std::string& s) {
    buf_.append(s);
    return spill();
  }
  TextOut& operator<<(float f) { return number(f); }
  TextOut& operator<<(uint64_t u) { return number(u); }
  TextOut& operator<<(const Point3& p) { return *this << p.x << " " << p.y << " " << p.z; }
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

}  // namespace

void writeObj(const Mesh& mesh, std::ostream& out, const ObjOptions& options) {
  const IndexedNormals normals = indexedNormals(mesh);  // checks the faces
  const MapChannel* uv = usableChannel(mesh, kUvChannel);
  TextOut t(out);
  t << "# Orvashel Geolume mesh: " << static_cast<uint64_t>(mesh.verts.size()) << " vertices, "
    << static_cast<uint64_t>(mesh.faces.size()) << " faces, "
    << (options.up == UpAxis::kY ? "Y up\n" : "Z up\n");
  if (!options.mtllib.empty()) t << "mtllib " << options.mtllib << "\n";
  for (const Point3& p : mesh.verts) t << "v " << toUpAxis(p, options.up) << "\n";
  if (uv)
    for (const Point3& p : uv->verts) t << "vt " << p.x << " " << p.y << "\n";
  for (const Point3& n : normals.normals) t << "vn " << toUpAxis(n, options.up) << "\n";

  std::vector<uint16_t> materials(mesh.faces.size());
  for (size_t f = 0; f < mesh.faces.size(); ++f) materials[f] = mesh.faces[f].material;
  int material = -1;
  int64_t smoothing = -1;
  for (uint32_t f : facesByMaterial(materials)) {
    const MeshFace& face = mesh.faces[f];
    if (face.material != material) {
      material = face.material;
      const std::string name = materialName(face.material);
      t << "g " << name << "\nusemtl " << name << "\n";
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
      // Widened before the + 1, so the last 32-bit index does not wrap to 0.
      t << " " << static_cast<uint64_t>(face.v[k]) + 1 << "/";
      if (uv) t << static_cast<uint64_t>(mesh.mapFace(kUvChannel, f)[k]) + 1;
      t << "/" << static_cast<uint64_t>(normals.ofCorner[f * 3 + k]) + 1;
    }
    t << "\n";
  }
}

void writeMtl(const Mesh& mesh, std::ostream& out) {
  const MapChannel* col = usableChannel(mesh, kColourChannel);
  struct Sum {
    double r = 0, g = 0, b = 0;
    uint64_t corners = 0;
  };
  std::map<uint16_t, Sum> sums;  // by material id, ascending
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    Sum& s = sums[mesh.faces[f].material];
    if (!col) continue;
    for (uint32_t t : mesh.mapFace(kColourChannel, f)) {
      s.r += col->verts[t].x;
      s.g += col->verts[t].y;
      s.b += col->verts[t].z;
      ++s.corners;
    }
  }
  TextOut t(out);
  t << "# Orvashel Geolume materials: " << static_cast<uint64_t>(sums.size()) << "\n";
  for (const auto& [id, s] : sums) {
    const double n = static_cast<double>(s.corners);
    const Point3 kd = s.corners ? Point3(static_cast<float>(s.r / n), static_cast<float>(s.g / n),
                                         static_cast<float>(s.b / n))
                                : Point3(kDefaultDiffuse, kDefaultDiffuse, kDefaultDiffuse);
    t << "\nnewmtl " << materialName(id) << "\nKa 0 0 0\nKd " << kd << "\nKs 0 0 0\nd 1\nillum 1\n";
  }
}

}  // namespace geolume::io
