// Engine profiles: the height map sizes and import settings of the terrain importers a set is
// taken into. Each profile picks the side its importer accepts (nearest at or below the export's
// G + 1 samples), the files it reads, and the numbers a user types into its import dialog so the
// 16-bit codes land at the terrain's real heights and its real extent.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace geolume {

// Metres per scene unit unless the user says otherwise: one scene unit is one metre, the unit
// the engines' importers and the scatter's rock sizes speak of.
constexpr double kDefaultUnitScale = 1.0;

struct EngineProfile {
  const char* name;
  std::vector<int> sides;  // accepted sides, largest first
  bool png16, r16, exr;    // the files it gets
};

// The profiles by name (unreal, unity, generic); null for another name.
const EngineProfile* findEngineProfile(const std::string& name);

// The names, for messages ("unreal, unity, generic").
std::string engineProfileNames();

// The side of profile for an export of g samples a side: the largest accepted side at or below
// g + 1, else the smallest accepted side.
int profileSide(const EngineProfile& profile, int g);

// What the terrain is, for the import settings: its extent and the height range of the profile's
// height map, in scene units, and metres per scene unit.
struct ProfileTerrain {
  double size = 0.0;  // side of the square
  int side = 0;       // samples a side of the profile's height map
  double lowest = 0.0, highest = 0.0, range = 0.0;
  double unitScale = kDefaultUnitScale;
};

// The import settings of profile for terrain, each with the value to type and the rule it
// follows; conventions the engine does not document are stated as such.
nlohmann::ordered_json profileSettings(const EngineProfile& profile, const ProfileTerrain& terrain);

}  // namespace geolume
