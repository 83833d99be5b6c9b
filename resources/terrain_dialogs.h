// Dialog templates of the terrain's six parameter rollouts: the group boxes of each rollout and
// the parameters (by id) whose rows each frames, top to bottom, with the dialog ids and heights.
#pragma once

#include "resources/terrain_strings.h"

namespace res {

struct DialogGroupRes {
  const char* title;
  int rollout;  // map index
  int count;
  int params[12];
};

inline constexpr int kTerrainDialogIds[kTerrainRolloutCount] = {101, 102, 103, 104, 105, 106};
inline constexpr int kTerrainDialogWidth = 217;
inline constexpr int kTerrainDialogHeights[kTerrainRolloutCount] = {314, 290, 90, 290, 116, 158};

inline constexpr DialogGroupRes kTerrainDialogGroups[] = {
    {kGroupTerrain, 0, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 23}},
    {kGroupShape, 0, 9, {24, 25, 26, 27, 28, 41, 48, 49, 50}},
    {kGroupDroplets, 1, 6, {42, 43, 44, 45, 46, 47}},
    {kGroupHydraulic, 1, 6, {10, 11, 12, 13, 14, 15}},
    {kGroupThermal, 1, 2, {16, 17}},
    {kGroupStrata, 1, 2, {29, 30}},
    {kGroupRiver, 2, 3, {18, 19, 20}},
    {kGroupPreview, 2, 1, {21}},
    {kGroupRenderDetail, 3, 5, {22, 31, 32, 33, 34}},
    {kGroupCloseup, 3, 6, {51, 52, 53, 54, 55, 56}},
    {kGroupDisplacement, 3, 3, {57, 58, 59}},
    {kGroupCap, 3, 2, {35, 36}},
    {kGroupBrush, 4, 7, {37, 38, 39, 40, 60, 61, 62}},
    {kGroupTextureExport, 5, 10, {63, 64, 65, 66, 67, 68, 69, 70, 71, 72}},
};

}  // namespace res
