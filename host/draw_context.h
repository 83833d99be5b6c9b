// The viewport's graphics device as render items see it: vertex buffers, the vertex-colour
// material, stream and buffer bindings, and primitive draws. There is no screen here: the
// device records what it is asked to draw (line lists as two-point polylines in world space with
// their colour, triangle counts), which is what tests and `geolume mark` read back. Packed vertex
// colours are 32-bit 0xAARRGGBB.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/api.h"
#include "host/geom.h"
#include "host/matrix3.h"

enum class VertexStream : uint8_t { kPosition, kColour };

// The vertex streams a material reads, in binding order: buffer i feeds streams[i].
struct MaterialRequiredStreams {
  std::vector<VertexStream> streams;
};

class GEOLUME_HOST_API VertexBuffer {
 public:
  VertexBuffer(int stride, int count, const void* data);
  int stride() const { return stride_; }
  int count() const { return count_; }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  int stride_;
  int count_;
  std::vector<uint8_t> bytes_;
};
using VertexBufferHandle = std::shared_ptr<const VertexBuffer>;

enum class PrimitiveType : uint8_t { kLineList, kTriangleList };

class DrawContext;

// The host's material that shades by vertex colour: positions and packed colours, one pass.
class GEOLUME_HOST_API VertexColorMaterial {
 public:
  // Creates the material on the device; false when the device cannot.
  bool Initialize(DrawContext& dc);
  bool IsValid() const { return valid_; }
  const MaterialRequiredStreams& GetRequiredStreams() const { return streams_; }
  int GetPassCount() const { return valid_ ? 1 : 0; }

 private:
  bool valid_ = false;
  MaterialRequiredStreams streams_;
};

class GEOLUME_HOST_API DrawContext {
 public:
  struct Polyline {
    std::vector<Point3> points;  // world space
    uint32_t colour = 0;         // 0xAARRGGBB of the first vertex
  };

  // Null when the device cannot make the buffer (count < 1, or failures switched on).
  VertexBufferHandle CreateVertexBuffer(int stride, int count, const void* data);
  // The node transform of the item being drawn (object to world).
  void SetWorldMatrix(const Matrix3& tm) { world_ = tm; }
  const Matrix3& GetWorldMatrix() const { return world_; }

  void SetStreamFormat(const MaterialRequiredStreams& format) { format_ = format; }
  void SetVertexStreams(std::vector<VertexBufferHandle> buffers) { buffers_ = std::move(buffers); }
  // An empty index list draws vertices in order.
  void SetIndexBuffer(std::vector<uint32_t> indices) { indices_ = std::move(indices); }
  // Makes material current; returns its pass count (0 for an invalid one).
  int ActivateMaterial(const VertexColorMaterial& material);
  void ActivatePass(int pass);
  void FinishPasses() { passActive_ = false; }
  // Draws count primitives from vertex start with the bound streams (inside an active pass).
  void DrawPrimitive(PrimitiveType type, int start, int count);

  const std::vector<Polyline>& polylines() const { return polylines_; }
  int64_t trianglesDrawn() const { return triangles_; }
  void clearRecord();

  // For tests of failure paths: the device refuses buffers or materials.
  void setFailBuffers(bool fail) { failBuffers_ = fail; }
  void setFailMaterials(bool fail) { failMaterials_ = fail; }
  bool failsMaterials() const { return failMaterials_; }

 private:
  // The bound buffer of a stream, or null.
  const VertexBuffer* bufferOf(VertexStream stream) const;

  Matrix3 world_;
  MaterialRequiredStreams format_;
  std::vector<VertexBufferHandle> buffers_;
  std::vector<uint32_t> indices_;
  int passes_ = 0;
  bool passActive_ = false;
  std::vector<Polyline> polylines_;
  int64_t triangles_ = 0;
  bool failBuffers_ = false;
  bool failMaterials_ = false;
};
