// The mark's device data: positions straight from the terrain's line list and one packed colour
// per vertex; rebuilt whenever the terrain's markRevision moved on.
#include "terrain/mark_item.h"

#include "terrain/terrain_object.h"

static_assert(sizeof(Point3) == 3 * sizeof(float), "mark positions are uploaded as they are");

namespace {

// The buffer list grows this many entries at a time.
constexpr size_t kBufferListStep = 8;

}  // namespace

TerrainMarkItem::TerrainMarkItem() {
  requiredStreams.streams = {VertexStream::kPosition, VertexStream::kColour};
}

void TerrainMarkItem::Realize(DrawContext& dc) {
  if (!terrain) return;
  const std::vector<Point3>& points = terrain->markLines();
  if (vertexCount != 0 && builtRevision == terrain->markRevision) return;
  builtRevision = terrain->markRevision;
  buffers.clear();
  vertexCount = int(points.size());
  if (vertexCount == 0) return;
  const std::vector<uint32_t> colours(points.size(), kMarkColour);
  VertexBufferHandle positions =
      dc.CreateVertexBuffer(int(sizeof(Point3)), vertexCount, points.data());
  VertexBufferHandle colourBuffer =
      dc.CreateVertexBuffer(int(sizeof(uint32_t)), vertexCount, colours.data());
  if (!positions || !colourBuffer) {
    vertexCount = 0;
    return;
  }
  if (buffers.capacity() < 2) buffers.reserve(buffers.capacity() + kBufferListStep);
  buffers.push_back(std::move(positions));
  buffers.push_back(std::move(colourBuffer));
}

void TerrainMarkItem::Display(DrawContext& dc) {
  if (vertexCount == 0 || buffers.size() < 2) return;
  if (!materialReady) materialReady = material.Initialize(dc);
  if (!materialReady) return;
  dc.SetStreamFormat(requiredStreams);
  dc.SetVertexStreams(buffers);
  dc.SetIndexBuffer({});
  const int passes = dc.ActivateMaterial(material);
  for (int p = 0; p < passes; ++p) {
    dc.ActivatePass(p);
    dc.DrawPrimitive(PrimitiveType::kLineList, 0, vertexCount / 2);
  }
  dc.FinishPasses();
}
