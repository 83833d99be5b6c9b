// Where the camera of a render is: the renderer's own view when it carries a camera transform,
// else the host's render view node (unless renders use the active viewport), else the active
// viewport when a viewport is open; none otherwise.
#pragma once

#include "host/geom.h"
#include "host/interval.h"

class INode;
class View;

// The camera position for a render of node through view, in node's object space (world space
// without a node); false when no camera can be found.
bool findRenderCamera(TimeValue t, INode* node, const View& view, Point3& position);
