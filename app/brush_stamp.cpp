// A paint stamp through OrvashelTerrainTools.paint, called by name as a script calls it.
#include "app/brush_stamp.h"

#include <string>
#include <variant>

#include "app/brush_view.h"
#include "app/cli_common.h"
#include "host/function_publish.h"

namespace geolume {

void paintStamp(const TerrainSession& session, int layer, float u, float v, float radius,
                float strength) {
  FPInterface* tools = findCoreInterface("OrvashelTerrainTools");
  if (!tools) throw CommandError("the plug-in module publishes no OrvashelTerrainTools");
  showTerrain(session);
  std::string error;
  const FPValue result =
      callFunction(*tools, "paint", {session.node, layer, u, v, radius, strength}, &error);
  if (!error.empty()) throw CommandError(error);
  if (!std::holds_alternative<bool>(result) || !std::get<bool>(result))
    throw CommandError("OrvashelTerrainTools.paint refused the stamp");
}

}  // namespace geolume
