// Selecting by clicking a viewport: the first node (in scene order) whose object reports a hit
// at the clicked pixel becomes the only selected node; a click that hits nothing clears the
// selection.
#pragma once

#include "host/api.h"
#include "host/geom.h"
#include "host/interval.h"

class INode;
class ViewExp;

// Returns the node selected, or null.
GEOLUME_HOST_API INode* pickNodeAt(ViewExp& vpt, const IPoint2& p, TimeValue t);
