// --set terrain.NAME=VALUE for the terrain parameters: the solver parameters go into a
// SolveSettings record; the other terrain parameters are checked for their type and left to
// the commands that read them.
#pragma once

#include <vector>

#include "app/cli_common.h"
#include "solver/records.h"

namespace geolume {

// Applies the terrain.* assignments in order (a later one wins). Throws InputError for an
// unknown name, a value that does not parse as the parameter's type, a node or map parameter
// (those have their own options), or a material.* / scatter.* key (not supported yet).
// The SolveSettings clamps are not applied here: call clampSolveSettings afterwards.
void applyTerrainSets(SolveSettings& settings, const std::vector<SetAssignment>& sets);

}  // namespace geolume
