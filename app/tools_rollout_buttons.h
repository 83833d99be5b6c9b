// The terrain's Tools rollout as the artist meets it: the terrain node selected and opened in the
// host's command panel, one of the rollout's buttons pressed, the panel closed again. The buttons
// are found by the text the rollout shows on them.
#pragma once

#include <string>
#include <vector>

#include "app/terrain_session.h"

namespace geolume {

// The rollout's title and the texts of the buttons the program presses.
inline constexpr const char* kToolsRolloutTitle = "Orvashel Geolume - Tools";
inline constexpr const char* kClearSculptButton = "Clear sculpt";
inline constexpr const char* kClearPaintButton = "Clear paint";
inline constexpr const char* kMakeMaterialButton = "Make terrain material";
inline constexpr const char* kBakeButton = "Bake 8K texture...";
inline constexpr const char* kAddScatterButton = "Add scatter (rocks, trees, grass)";
inline constexpr const char* kExportButton = "EXPORT TEXTURE SET (colour, normal, AO, masks)...";

// Selects s's terrain node, opens it in the command panel, presses the Tools rollout's button
// of that text and closes the panel. Returns the scripts the rollout handed the host's script
// runner meanwhile (the host records them and runs none). Throws CommandError when the rollout
// or the button is not there.
std::vector<std::string> pressToolsButton(const TerrainSession& s, const char* text);

}  // namespace geolume
