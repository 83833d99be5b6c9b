// Interactive creation of a terrain: the first press fixes the centre, dragging sets the size to
// twice the larger of the x and y distances from it (at least 1), and the second click ends the
// creation, unless the mouse never moved away from the centre.
#pragma once

#include "host/create_callback.h"
#include "host/geom.h"

class TerrainObject;

class TerrainCreateCB : public CreateMouseCallBack {
 public:
  void setObject(TerrainObject* obj) { obj_ = obj; }
  CreateResult proc(CreateMouseMsg msg, int point, const Point3& p, INode* node) override;

 private:
  TerrainObject* obj_ = nullptr;
  Point3 first_;
};

// The single creation callback all terrains share.
TerrainCreateCB& terrainCreateCallBack();
