// Paint stamps through OrvashelTerrainTools.paint, called by name as a script calls it; sculpt
// stamps and strokes through the viewport brush, so the plug-in's brush command mode does the
// work.
#include "app/brush_stamp.h"

#include <string>
#include <variant>

#include "app/brush_values.h"
#include "app/cli_common.h"
#include "common/brush_switch_api.h"
#include "host/core.h"
#include "host/function_publish.h"
#include "host/param_block.h"

namespace geolume {

namespace {

// The brush modes as the brushMode parameter numbers them.
constexpr const char* kSculptModes[] = {"raise", "lower", "smooth", "flatten"};
constexpr int kPaintLayerMode = 4;
constexpr int kErasePaintMode = 5;

void setInt(IParamBlock2& block, const char* name, int v) {
  if (!block.SetValue(brushParam(block, name).id, 0, v))
    throw CommandError(std::string("the terrain refused ") + name);
}

void setFloat(IParamBlock2& block, const char* name, float v) {
  if (!block.SetValue(brushParam(block, name).id, 0, v))
    throw CommandError(std::string("the terrain refused ") + name);
}

}  // namespace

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

BrushModeChoice parseBrushMode(const std::string& text, bool layers, const char* arg) {
  for (int m = 0; m < 4; ++m)
    if (text == kSculptModes[m]) return {m, -1, text};
  if (layers && !text.empty() && text.find_first_not_of("0123456789+-") == std::string::npos) {
    const int layer = parseBrushLayer(text, "LAYER");
    if (layer == 0) return {kErasePaintMode, -1, "erase"};
    return {kPaintLayerMode, layer - 1, "layer " + std::to_string(layer)};
  }
  throw InputError(std::string(arg) + " '" + text + "' must be raise, lower, smooth or flatten" +
                   (layers ? " (or a LAYER 0 .. 8)" : ""));
}

void brushWithMouse(const TerrainSession& session, const BrushModeChoice& choice, float radius,
                    float strength,
                    const std::function<void(ViewportMouse&, const BrushView&)>& events) {
  IParamBlock2& block = *session.params;
  setInt(block, "brushMode", choice.mode);
  if (choice.layer >= 0) setInt(block, "brushLayer", choice.layer);
  setFloat(block, "brushRadius", radius);
  setFloat(block, "brushStrength", strength);

  TerrainBrushInterface* brush = terrainBrushInterface();
  if (!brush) throw CommandError("the plug-in module publishes no brush switch");
  const BrushView view(session);
  if (!brush->switchOn(session.node)) throw CommandError("the brush does not take this terrain");
  struct SwitchOff {
    TerrainBrushInterface* brush;
    ~SwitchOff() { brush->switchOff(); }
  } off{brush};
  if (!GetCOREInterface()->commandModes().GetCommandMode())
    throw CommandError("the brush command mode did not become current");
  events(theViewportMouse(), view);
}

bool sculptStamp(const TerrainSession& session, const BrushModeChoice& choice, float u, float v,
                 float radius, float strength) {
  // A stamp is the press alone: Esc right after it ends the stroke, so no release adds a second
  // dab at the same point. The cursor over the point says whether the brush meets the terrain.
  bool missed = false;
  brushWithMouse(session, choice, radius, strength, [&](ViewportMouse& mouse, const BrushView& vp) {
    const IPoint2 p = vp.screenPoint(u, v);
    mouse.move(vp.window(), p);
    missed = currentCursor() == CursorShape::kNo;
    mouse.press(vp.window(), p);
    mouse.abort(vp.window());
  });
  return !missed;
}

}  // namespace geolume
