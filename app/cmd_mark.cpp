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

namespace geolume {

namespace {

struct MarkOptions {
  std::string out;
};
MarkOptions gMark;

// Writes bytes to path through a temporary file beside it, renamed over path once complete.
void writeWhole(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw InputError("cannot write '" + path + "': " + std::strerror(errno));
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      throw InputError("cannot write '" + path + "': write failed");
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(tmp.c_str());
    throw InputError("cannot write '" + path + "': " + reason);
  }
}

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
  writeWhole(gMark.out, markSvg(dc.polylines(), terrainCorners(ts)));
  char line[512];
  std::snprintf(line, sizeof line, "mark %zu lines -> %s", dc.polylines().size(),
                gMark.out.c_str());
  reportProgress(options, line);
  closeTerrainSession(options);
  return kExitOk;
}

CommandRun setupMark(CLI::App& command) {
  command.add_option("--out", gMark.out, "SVG file to write")->required();
  return &runMark;
}

const CommandRegistrar kMarkRegistrar{"mark", "Draw the terrain's viewport mark as an SVG picture",
                                      &setupMark};

}  // namespace

}  // namespace geolume
