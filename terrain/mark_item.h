// TerrainMarkItem, the custom render item that draws a terrain's mark as one line list in the
// vertex-colour material. One item serves every node of a terrain; the terrain holds a reference
// and clears the back pointer before it goes, so an item the viewport still holds draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "host/draw_context.h"
#include "host/render_items.h"

class TerrainObject;

// Colour of every mark vertex (opaque, 0xAARRGGBB as the host packs vertex colours).
constexpr uint32_t kMarkColour = 0xFFB4FFE0;

class TerrainMarkItem : public ICustomRenderItem {
 public:
  TerrainMarkItem();

  // Rebuilds the buffers when the terrain's mark changed since they were made.
  void Realize(DrawContext& dc) override;
  // Draws vertexCount / 2 lines in each pass of the vertex-colour material.
  void Display(DrawContext& dc) override;
  int GetPrimitiveCount() const override { return vertexCount / 2; }

  TerrainObject* terrain = nullptr;
  std::vector<VertexBufferHandle> buffers;  // positions (3 floats), colours (one packed each)
  MaterialRequiredStreams requiredStreams;  // stream 0 position, stream 1 vertex colour
  VertexColorMaterial material;
  bool materialReady = false;
  int vertexCount = 0;  // 0: nothing to draw
  int builtRevision = -1;

 private:
  ~TerrainMarkItem() override = default;
};
