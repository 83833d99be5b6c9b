// Scripted paint stamp: layer 0 is "Erase paint", layers 1..8 "Paint layer" on brush layer
// index layer - 1, through the brush's stamp.
#include "tools/tools_paint.h"

#include "brush/brush_stamp.h"
#include "brush/dab.h"
#include "terrain/terrain_object.h"

FPValue toolsPaint(const std::vector<FPValue>& args) {
  TerrainObject* terrain = terrainOfNode(std::get<INode*>(args[0]));
  const int layer = std::get<int>(args[1]);
  if (!terrain || layer < 0 || layer > 8) return false;
  const int mode = layer == 0 ? brush::kErasePaint : brush::kPaintLayer;
  brush::brushStamp(*terrain, mode, layer == 0 ? 0 : layer - 1, std::get<float>(args[2]),
                    std::get<float>(args[3]), std::get<float>(args[4]), std::get<float>(args[5]));
  return true;
}
