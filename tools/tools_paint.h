// The tools interface's paint function: one scripted paint or erase stamp on a terrain node.
#pragma once

#include <vector>

#include "host/function_publish.h"

// paint(terrain, layer, u, v, radius, strength): layer 0 erases every painted layer under the
// stamp, 1..8 paints that layer; true when the node is a terrain and the layer is 0..8, else
// false with nothing changed. The stamp is one undo step "Terrain brush".
FPValue toolsPaint(const std::vector<FPValue>& args);
