// glTF through tinygltf: one buffer, one tightly packed view per attribute and per material's
// index list, every primitive sharing the attribute accessors. COLOR_0 is linear by the format's
// definition, so the host's colours go in as they are (clamped to 0..1).
#include "io/glb_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "io/up_axis.h"

namespace geolume::io {

static_assert(std::endian::native == std::endian::little, "the GLB writer assumes little-endian");

void writeGlb(const FlatMesh& flat, std::ostream& out, const GlbLooks& looks) {
  namespace gl = tinygltf;
  gl::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Orvashel Geolume";
  model.buffers.emplace_back();
  std::vector<unsigned char>& data = model.buffers[0].data;
  const size_t nv = flat.positions.size();

  // One tightly packed view and accessor per attribute; the host's Z up becomes glTF's Y up and
  // V runs down the image in glTF.
  const auto addView = [&](const void* bytes, size_t size, int target) {
    while (data.size() % 4) data.push_back(0);
    gl::BufferView view;
    view.buffer = 0;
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
      Point3 p = axes ? toUpAxis(src[i], UpAxis::kY) : src[i];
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
    for (const Point3& p : flat.positions) box += toUpAxis(p, UpAxis::kY);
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
  glMesh.name = looks.meshName;
  const std::vector<uint32_t> order = facesByMaterial(flat.materials);
  for (size_t i = 0; i < order.size();) {
    const uint16_t id = flat.materials[order[i]];
    std::vector<uint32_t> idx;
    for (; i < order.size() && flat.materials[order[i]] == id; ++i)
      for (int k = 0; k < 3; ++k) idx.push_back(flat.indices[order[i] * 3 + k]);
    gl::Material mat;
    mat.name = materialName(id);
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (id < looks.materials.size()) {
      const MaterialLook& look = looks.materials[id];
      mat.name = look.name;
      mat.pbrMetallicRoughness.baseColorFactor = {look.colour[0], look.colour[1], look.colour[2],
                                                  1.0};
      mat.pbrMetallicRoughness.roughnessFactor = look.roughness;
    }
    model.materials.push_back(mat);
    gl::Primitive prim = base;
    prim.material = static_cast<int>(model.materials.size() - 1);
    const int view =
        addView(idx.data(), idx.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    prim.indices =
        addAccessor(view, idx.size(), TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    glMesh.primitives.push_back(prim);
  }
  gl::Scene scene;
  if (!glMesh.primitives.empty()) {
    model.meshes.push_back(glMesh);
    gl::Node node;
    node.mesh = 0;
    node.name = looks.meshName;
    model.nodes.push_back(node);
    scene.nodes.push_back(0);
  }
  while (data.size() % 4) data.push_back(0);
  if (data.empty()) model.buffers.clear();
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  gl::TinyGLTF writer;
  if (!writer.WriteGltfSceneToStream(&model, out, false, true))
    throw std::runtime_error("glTF writer failed");
}

}  // namespace geolume::io
