// The terrain material's parameter block: the descriptor built from its table (two rollouts,
// attached to the map's class descriptor) and the validator of the terrain pick button.
#pragma once

#include "host/param_block.h"
#include "material/terrain_map_param_table.h"

// Accepts an empty value, or a node whose base object is a terrain.
class TerrainValidator : public PBValidator {
 public:
  bool Validate(const PB2Value& v) override;
};

// The map's block descriptor (id 0, "params"), built on first use; its dialog layouts are
// registered with the rollout builder.
const ParamBlockDesc2& terrainMapParamBlockDesc();
