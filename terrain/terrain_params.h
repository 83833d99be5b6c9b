// The terrain's parameter block: the block descriptor built from the parameter table (attached to
// the terrain's class descriptor, with its six rollouts and their dialog layouts) and the
// validator of the river pick button.
#pragma once

#include "host/param_block.h"
#include "terrain/terrain_param_table.h"

// Accepts an empty value, or a node whose object, evaluated at the current time, is a shape.
class RiverValidator : public PBValidator {
 public:
  bool Validate(const PB2Value& v) override;
};

// The terrain's block descriptor (id 0, "params"), built on first use and attached to the
// terrain's class descriptor; its dialog layouts are registered with the rollout builder.
const ParamBlockDesc2& terrainParamBlockDesc();
