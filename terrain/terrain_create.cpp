// The terrain's creation callback: centred on the first click, dragged out to its half width.
#include "terrain/terrain_create.h"

#include <algorithm>
#include <cmath>

#include "host/node.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

CreateResult TerrainCreateCB::proc(CreateMouseMsg msg, int point, const Point3& p, INode* node) {
  if (msg == CreateMouseMsg::kAbort) return CreateResult::kAbort;
  if (msg == CreateMouseMsg::kFreeMove) return CreateResult::kContinue;
  if (msg == CreateMouseMsg::kPoint && point == 0) {
    first_ = p;
    if (node) node->SetNodeTM(0, TransMatrix(p));
    return CreateResult::kContinue;
  }
  const float span = 2.0f * std::max(std::fabs(p.x - first_.x), std::fabs(p.y - first_.y));
  if (obj_ && obj_->pblock) {
    obj_->pblock->SetValue(terrain_param::kSize, 0, std::max(span, 1.0f));
    obj_->pblock->GetDesc()->InvalidateUI(terrain_param::kSize);
  }
  if (msg == CreateMouseMsg::kPoint)
    return span > 0.0f ? CreateResult::kStop : CreateResult::kAbort;
  return CreateResult::kContinue;
}

TerrainCreateCB& terrainCreateCallBack() {
  static TerrainCreateCB cb;
  return cb;
}
