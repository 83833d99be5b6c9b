// geolume mark --out FILE.svg: one viewport redraw of the terrain node through the host's draw
// context (the object's render items realised and displayed), and the lines it drew written as
// an SVG picture over the terrain's square: what the viewport shows in front of the terrain.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/cli_common.h"
#include "app/mark_svg.h"
#include "app/terrain_session.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/render_items.h"
#include "io/atomic_write.h"

namespace geolume {

namespace {

struct MarkOptions {
  std::string out;
};
MarkOptions gMark;

// The terrain's square in world space, from its size parameter.
std::vector<Point3> terrainCorners(const TerrainSession& ts) {
  const ParamDef* def = ts.params->GetDesc()->FindParam("size");
  if (!def || def->type != ParamType::kFloat) return {};
  const float half = ts.params->GetFloat(def->id, 0) / 2.0f;
  const Matrix3 tm = ts.node->GetObjectTM(0);
  return {Point3(-half, -half, 0) * tm, Point3(half, -half, 0) * tm, Point3(half, half, 0) * tm,
          Point3(-half, half, 0) * tm};
}

int runMark(const GlobalOptions& options) {
  const std::string ext = gMark.out.size() >= 4 ? gMark.out.substr(gMark.out.size() - 4) : "";
  if (ext != ".svg" && ext != ".SVG")
    throw InputError("mark --out '" + gMark.out + "': the picture is written as .svg");
  SessionGuard guard;
  const TerrainSession ts = openTerrainSession(options);
  DrawContext dc;
  drawNode(ts.node, 0, dc);
  if (dc.polylines().empty()) throw CommandError("the terrain drew no mark");
  try {
    io::writeFileAtomic(gMark.out, markSvg(dc.polylines(), terrainCorners(ts)));
  } catch (const io::WriteError& e) {
    throw InputError(e.what());
  }
  char line[512];
  std::snprintf(line, sizeof line, "mark %zu lines -> %s", dc.polylines().size(),
                gMark.out.c_str());
  reportProgress(options, line);
  closeTerrainSession(options);
  return kExitOk;
}

CommandRun setupMark(CLI::App& command) {
  command.add_option("--out", gMark.out, "SVG file to write")->required();
  command.footer("Example: geolume --name Valley mark --out mark.svg");
  return &runMark;
}

const CommandRegistrar kMarkRegistrar{"mark", "Draw the terrain's viewport mark as an SVG picture",
                                      &setupMark};

}  // namespace

}  // namespace geolume
