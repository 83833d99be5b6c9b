// PLY readers take colour bytes as display values, so the linear vertex colours are sRGB-encoded
// before the 8-bit rule; positions and normals are turned to the file's up axis.
#include "io/ply_writer.h"

#include <bit>

#include "io/colour_encoding.h"

namespace geolume::io {

namespace {

static_assert(std::endian::native == std::endian::little, "the PLY writer assumes little-endian");

template <class T>
void putRaw(std::ostream& out, const T& value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

uint8_t srgbByte(float linear) {
  return unitToByte(linearToSrgb(linear));
}

}  // namespace

void writePly(const FlatMesh& flat, std::ostream& out, UpAxis up) {
  const bool uv = !flat.uvs.empty(), col = !flat.colours.empty();
  out << "ply\nformat binary_little_endian 1.0\ncomment Orvashel Geolume mesh\n"
      << "comment " << (up == UpAxis::kY ? "Y" : "Z") << " up, sRGB colours\n"
      << "element vertex " << flat.positions.size() << "\n"
      << "property float x\nproperty float y\nproperty float z\n"
      << "property float nx\nproperty float ny\nproperty float nz\n";
  if (uv) out << "property float s\nproperty float t\n";
  if (col) out << "property uchar red\nproperty uchar green\nproperty uchar blue\n";
  out << "element face " << flat.materials.size() << "\n"
      << "property list uchar uint vertex_indices\nproperty ushort material_index\nend_header\n";
  for (size_t i = 0; i < flat.positions.size(); ++i) {
    const Point3 p = toUpAxis(flat.positions[i], up);
    const Point3 n = toUpAxis(flat.normals[i], up);
    const float xyz[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
    out.write(reinterpret_cast<const char*>(xyz), sizeof xyz);
    if (uv) {
      const float st[2] = {flat.uvs[i].x, flat.uvs[i].y};
      out.write(reinterpret_cast<const char*>(st), sizeof st);
    }
    if (col) {
      const Point3& c = flat.colours[i];
      const uint8_t rgb[3] = {srgbByte(c.x), srgbByte(c.y), srgbByte(c.z)};
      out.write(reinterpret_cast<const char*>(rgb), sizeof rgb);
    }
  }
  for (size_t f = 0; f < flat.materials.size(); ++f) {
    putRaw(out, uint8_t{3});
    out.write(reinterpret_cast<const char*>(&flat.indices[f * 3]), 3 * sizeof(uint32_t));
    putRaw(out, flat.materials[f]);
  }
}

}  // namespace geolume::io
