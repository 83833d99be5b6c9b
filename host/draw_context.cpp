// The recording device: a line-list draw reads positions (three floats) and packed colours from
// the buffers bound to those streams and keeps each line, transformed to world space.
#include "host/draw_context.h"

#include <cstring>

// Records draws against state bound beforehand: a stream format, the buffers that feed it, an
// optional index list and a world matrix. ActivateMaterial sets how many passes exist and
// ActivatePass opens one; DrawPrimitive records nothing outside an open pass. Lines and the
// triangle count accumulate until clearRecord.
VertexBuffer::VertexBuffer(int stride, int count, const void* data)
    : stride_(stride), count_(count), bytes_(size_t(stride) * size_t(count)) {
  if (data && !bytes_.empty()) std::memcpy(bytes_.data(), data, bytes_.size());
}

bool VertexColorMaterial::Initialize(DrawContext& dc) {
  valid_ = !dc.failsMaterials();
  streams_.streams = {VertexStream::kPosition, VertexStream::kColour};
  return valid_;
}

VertexBufferHandle DrawContext::CreateVertexBuffer(int stride, int count, const void* data) {
  // Checked before construction because a negative stride or count would turn into a huge size_t
  // in the byte size.
  if (failBuffers_ || stride < 1 || count < 1) return nullptr;
  return std::make_shared<const VertexBuffer>(stride, count, data);
}

int DrawContext::ActivateMaterial(const VertexColorMaterial& material) {
  passes_ = material.GetPassCount();
  return passes_;
}

void DrawContext::ActivatePass(int pass) {
  // An index out of range closes the pass. An invalid material has 0 passes, so not even pass 0
  // opens.
  passActive_ = pass >= 0 && pass < passes_;
}

const VertexBuffer* DrawContext::bufferOf(VertexStream stream) const {
  // Stops at the shorter list, so a stream without a buffer in its slot reads as unbound.
  for (size_t i = 0; i < format_.streams.size() && i < buffers_.size(); ++i)
    if (format_.streams[i] == stream) return buffers_[i].get();
  return nullptr;
}

void DrawContext::DrawPrimitive(PrimitiveType type, int start, int count) {
  if (!passActive_ || count < 1 || start < 0) return;
  if (type == PrimitiveType::kTriangleList) {
    // Triangles are only counted; neither buffers nor indices are looked at.
    triangles_ += count;
    return;
  }
  const VertexBuffer* pos = bufferOf(VertexStream::kPosition);
  const VertexBuffer* col = bufferOf(VertexStream::kColour);
  if (!pos || pos->stride() < int(3 * sizeof(float))) return;
  // The vertex of draw position i: itself, or the index list's entry (-1 past its end).
  auto vertex = [&](int i) {
    if (indices_.empty()) return i;
    return size_t(i) < indices_.size() ? int(indices_[i]) : -1;
  };
  for (int k = 0; k < count; ++k) {
    // Each line takes two draw positions: with start 4, k = 1 reads positions 6 and 7.
    const int a = vertex(start + 2 * k), b = vertex(start + 2 * k + 1);
    // A vertex out of range ends the draw, but lines already recorded stay.
    if (a < 0 || b < 0 || a >= pos->count() || b >= pos->count()) break;
    float pa[3], pb[3];
    std::memcpy(pa, pos->data() + size_t(a) * pos->stride(), sizeof pa);
    std::memcpy(pb, pos->data() + size_t(b) * pos->stride(), sizeof pb);
    Polyline line;
    line.points = {Point3(pa[0], pa[1], pa[2]) * world_, Point3(pb[0], pb[1], pb[2]) * world_};
    // Colour is optional: without a usable entry for the first vertex the line keeps colour 0.
    if (col && a < col->count() && col->stride() >= int(sizeof(uint32_t)))
      std::memcpy(&line.colour, col->data() + size_t(a) * col->stride(), sizeof(uint32_t));
    polylines_.push_back(std::move(line));
  }
}

void DrawContext::clearRecord() {
  polylines_.clear();
  triangles_ = 0;
}
