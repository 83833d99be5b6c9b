// geolume viewport --out FILE.png [--paint LAYER,U,V,RADIUS,STRENGTH]: the terrain material's
// viewport texture as a shaded viewport shows it, written as a 16-bit linear RGB PNG (row 0 at the
// terrain's maximum Y). The host asks the node's material map for its texture handle; with
// --paint the view is drawn once, the stamp painted through the tools interface, the material
// refresh let run (80 ms on the host's clock) and the view drawn again, so the second texture is
// the partial redraw of the painted rectangle. Each drawing's size, texels redrawn and time come
// from the tools interface's status line.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/brush_values.h"
#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "host/core.h"
#include "host/message_loop.h"
#include "host/png_encode.h"
#include "host/shaded_view.h"
#include "host/simple_object.h"
#include "io/atomic_write.h"

namespace geolume {

namespace {

struct ViewportOptions {
  std::string out;
  std::string paint;
};
ViewportOptions gViewport;

// The painted stamp of --paint; radius and strength are checked against the terrain's ranges
// once the session is open.
struct Stamp {
  int layer = 0;
  float u = 0, v = 0, radius = 0, strength = 0;
  std::string radiusText, strengthText;
};

Stamp parseStamp(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  Stamp s;
  if (parts.size() != 5 || !parseFloat(parts[1], s.u) || !parseFloat(parts[2], s.v))
    throw InputError("--paint '" + text +
                     "' must be LAYER,U,V,RADIUS,STRENGTH (LAYER 0 .. 8, the rest numbers)");
  s.layer = parseBrushLayer(parts[0], "--paint LAYER");
  s.radiusText = parts[3];
  s.strengthText = parts[4];
  return s;
}

// The integer after "key=" in the tools status line, or -1.
double statusValue(const std::string& line, const char* key) {
  const std::string tag = std::string(" ") + key + "=";
  const size_t at = line.find(tag);
  return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + tag.size());
}

// Draws the node's viewport texture and reports what the drawing cost; a drawing that kept the
// texture handle shown last (*shown) redrew nothing.
const ViewportDib& drawView(const GlobalOptions& options, const TerrainSession& s, const char* what,
                            TexHandle* shown) {
  const TimeValue t = GetCOREInterface()->GetTime();
  static_cast<SimpleObject2*>(s.terrain)->UpdateMesh(t);
  const TexHandle before = *shown;
  const ViewportDib* dib = shownTexture(s.node, t, shown);
  if (!dib) throw CommandError("the terrain material drew no viewport texture");
  if (*shown == before) {
    reportProgress(options, std::string(what) + ": texture kept, 0 texels redrawn");
    return *dib;
  }
  const FPValue status = callTools("status", {s.node});
  const std::string line =
      std::holds_alternative<std::string>(status) ? std::get<std::string>(status) : "";
  char text[256];
  std::snprintf(text, sizeof text, "%s: %d x %d texture, %.0f texels redrawn in %.1f ms", what,
                int(statusValue(line, "vpTex")), int(statusValue(line, "vpTex")),
                statusValue(line, "vpTexels"), statusValue(line, "vpMs"));
  reportProgress(options, text);
  return *dib;
}

void writeTexture(const ViewportDib& dib, const std::string& path) {
  std::string png, error;
  PngEncoding encoding;
  encoding.linear = true;
  const PngRowSource rows = [&dib](int y, uint8_t* scratch) -> const uint8_t* {
    const BitmapPixel* p = &dib.pixel(0, y);
    for (int x = 0; x < dib.width; ++x) {
      const uint16_t c[3] = {p[x].r, p[x].g, p[x].b};
      for (int k = 0; k < 3; ++k) {
        scratch[x * 6 + k * 2] = uint8_t(c[k] >> 8);
        scratch[x * 6 + k * 2 + 1] = uint8_t(c[k] & 0xff);
      }
    }
    return scratch;
  };
  const PngByteSink sink = [&png](const uint8_t* data, size_t length) {
    png.append(reinterpret_cast<const char*>(data), length);
    return true;
  };
  if (!encodePng(dib.width, dib.height, PngLayout::kRgb16, encoding, rows, sink, &error))
    throw CommandError(error);
  try {
    io::writeFileAtomic(path, std::string_view(png));
  } catch (const io::WriteError& e) {
    throw InputError(e.what());
  }
}

int runViewport(const GlobalOptions& options) {
  if (!hasPngExtension(gViewport.out))
    throw InputError("viewport --out '" + gViewport.out +
                     "': the texture is written as PNG, name it .png");
  const bool paint = !gViewport.paint.empty();
  Stamp stamp = paint ? parseStamp(gViewport.paint) : Stamp{};
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  if (paint) {
    stamp.radius = parseBrushRadius(*s.params, stamp.radiusText, "--paint RADIUS");
    stamp.strength = parseBrushStrength(*s.params, stamp.strengthText, "--paint STRENGTH");
  }
  TexHandle shown = 0;
  const ViewportDib* dib = &drawView(options, s, paint ? "before the stamp" : "viewport", &shown);
  if (paint) {
    const FPValue done =
        callTools("paint", {s.node, stamp.layer, stamp.u, stamp.v, stamp.radius, stamp.strength});
    if (!std::holds_alternative<bool>(done) || !std::get<bool>(done))
      throw CommandError("OrvashelTerrainTools.paint refused the stamp");
    // The rebuild after the edit queues the material refresh, which fires 80 ms later.
    static_cast<SimpleObject2*>(s.terrain)->UpdateMesh(GetCOREInterface()->GetTime());
    theMessageLoop().advance(100);
    dib = &drawView(options, s, "after the stamp", &shown);
  }
  writeTexture(*dib, gViewport.out);
  char line[512];
  std::snprintf(line, sizeof line, "viewport %d x %d -> %s", dib->width, dib->height,
                gViewport.out.c_str());
  closeTerrainSession(options);
  reportProgress(options, line);
  return kExitOk;
}

CommandRun setupViewport(CLI::App& command) {
  command.add_option("--out", gViewport.out, "PNG file to write (16-bit linear RGB)")->required();
  command.add_option("--paint", gViewport.paint,
                     "Draw, paint LAYER,U,V,RADIUS,STRENGTH, let the material refresh, draw again");
  command.footer("Example: geolume viewport --out view.png --paint 5,0.4,0.6,80,1");
  return &runViewport;
}

const CommandRegistrar kRegistrar{"viewport", "Write the terrain material's viewport texture",
                                  &setupViewport};

}  // namespace

}  // namespace geolume
