// geolume paint, sculpt and stroke: hand work on the terrain, the way an artist or a script does
// it. paint calls the tools interface's paint function (as a script would); sculpt and stroke
// set the brush parameters on the terrain's block, switch the brush on and move the mouse in a
// viewport over the terrain (press, drags, release), so the plug-in's brush command mode does
// the work. Each makes one undo step "Terrain brush"; undo and redo may follow in the same call.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "app/brush_stamp.h"
#include "app/brush_values.h"
#include "app/brush_view.h"
#include "app/cli_common.h"
#include "app/history.h"
#include "app/point_list.h"
#include "app/terrain_session.h"
#include "common/brush_switch_api.h"
#include "host/core.h"
#include "host/function_publish.h"
#include "host/hold.h"
#include "host/mouse_input.h"
#include "host/param_block.h"

namespace geolume {

namespace {

// The brush modes as the brushMode parameter numbers them.
constexpr const char* kSculptModes[] = {"raise", "lower", "smooth", "flatten"};
constexpr int kPaintLayerMode = 4;
constexpr int kErasePaintMode = 5;

struct BrushArgs {
  std::string target;  // MODE, or LAYER
  std::string u, v;
  std::string radius, strength;
  std::string points;  // stroke --points
};
BrushArgs gPaint, gSculpt, gStroke;

float parseCoordinate(const std::string& text, const char* arg) {
  float v;
  if (!parseFloat(text, v)) throw InputError(std::string(arg) + " '" + text + "' is not a number");
  return v;
}

// brushMode and brushLayer of a sculpt MODE name or a paint LAYER (0 erases, 1..8 paint).
struct ModeChoice {
  int mode = 0;
  int layer = -1;  // the brush layer index, -1 to leave brushLayer as it is
  std::string text;
};

ModeChoice parseMode(const std::string& text, bool layers) {
  for (int m = 0; m < 4; ++m)
    if (text == kSculptModes[m]) return {m, -1, text};
  if (layers && !text.empty() && text.find_first_not_of("0123456789+-") == std::string::npos) {
    const int layer = parseBrushLayer(text, "LAYER");
    if (layer == 0) return {kErasePaintMode, -1, "erase"};
    return {kPaintLayerMode, layer - 1, "layer " + std::to_string(layer)};
  }
  throw InputError("MODE '" + text + "' must be raise, lower, smooth or flatten" +
                   (layers ? " (or a LAYER 0 .. 8)" : ""));
}

void setInt(IParamBlock2& block, const char* name, int v) {
  if (!block.SetValue(brushParam(block, name).id, 0, v))
    throw CommandError(std::string("the terrain refused ") + name);
}

void setFloat(IParamBlock2& block, const char* name, float v) {
  if (!block.SetValue(brushParam(block, name).id, 0, v))
    throw CommandError(std::string("the terrain refused ") + name);
}

std::string describe(const char* what, float radius, float strength) {
  char text[160];
  std::snprintf(text, sizeof text, "%s, radius %g, strength %g", what, double(radius),
                double(strength));
  return text;
}

// The undo step the command made, for its report line.
std::string stepReport(int stepsBefore) {
  const Hold& hold = theHold();
  if (hold.undoCount() == stepsBefore) return " (no undo step: nothing was touched)";
  return " (undo step \"" + hold.undoName() + "\")";
}

void finish(const GlobalOptions& options, const std::string& line) {
  reportProgress(options, line);
  applyHistory(options);
  closeTerrainSession(options);
}

int runPaint(const GlobalOptions& options) {
  const int layer = parseBrushLayer(gPaint.target, "LAYER");
  const float u = parseCoordinate(gPaint.u, "U"), v = parseCoordinate(gPaint.v, "V");
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  const float radius = parseBrushRadius(*session.params, gPaint.radius, "RADIUS");
  const float strength = parseBrushStrength(*session.params, gPaint.strength, "STRENGTH");
  const int steps = theHold().undoCount();
  paintStamp(session, layer, u, v, radius, strength);
  char at[96];
  std::snprintf(at, sizeof at, " at (%g, %g)", double(u), double(v));
  const std::string what = (layer == 0 ? std::string("erase") : "layer " + std::to_string(layer));
  finish(options, "paint " + describe((what + at).c_str(), radius, strength) + stepReport(steps));
  return kExitOk;
}

// Drives the brush through the host: block settings, the brush switch, then the mouse events
// that events() sends to the viewport.
template <typename Events>
void brushWithMouse(const TerrainSession& session, const ModeChoice& choice, float radius,
                    float strength, Events events) {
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

int runSculpt(const GlobalOptions& options) {
  const ModeChoice choice = parseMode(gSculpt.target, false);
  const float u = parseCoordinate(gSculpt.u, "U"), v = parseCoordinate(gSculpt.v, "V");
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  const float radius = parseBrushRadius(*session.params, gSculpt.radius, "RADIUS");
  const float strength = parseBrushStrength(*session.params, gSculpt.strength, "STRENGTH");
  const int steps = theHold().undoCount();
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
  char at[96];
  std::snprintf(at, sizeof at, " at (%g, %g)", double(u), double(v));
  finish(options, "sculpt " + describe((choice.text + at).c_str(), radius, strength) +
                      (missed ? " (the brush missed the terrain: nothing was sculpted)" : "") +
                      stepReport(steps));
  return kExitOk;
}

int runStroke(const GlobalOptions& options) {
  const ModeChoice choice = parseMode(gStroke.target, true);
  const std::vector<ListPoint> points = parsePointList(gStroke.points, "--points", "U,V", 1);
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  const float radius = parseBrushRadius(*session.params, gStroke.radius, "RADIUS");
  const float strength = parseBrushStrength(*session.params, gStroke.strength, "STRENGTH");
  const int steps = theHold().undoCount();
  // Press on the first point, drag through the ones between, release on the last: one dab per
  // point (a single point is a click, which dabs on the press and on the release).
  brushWithMouse(session, choice, radius, strength, [&](ViewportMouse& mouse, const BrushView& vp) {
    const ViewWindow w = vp.window();
    mouse.move(w, vp.screenPoint(points.front().x, points.front().y));
    mouse.press(w, vp.screenPoint(points.front().x, points.front().y));
    for (size_t i = 1; i + 1 < points.size(); ++i)
      mouse.move(w, vp.screenPoint(points[i].x, points[i].y));
    mouse.release(w, vp.screenPoint(points.back().x, points.back().y));
  });
  const std::string what = choice.text + " through " + std::to_string(points.size()) +
                           (points.size() == 1 ? " point" : " points");
  finish(options, "stroke " + describe(what.c_str(), radius, strength) + stepReport(steps));
  return kExitOk;
}

void addStampArgs(CLI::App& command, BrushArgs& a) {
  command.add_option("U", a.u, "Terrain coordinate along local X, 0..1 across the terrain")
      ->required();
  command.add_option("V", a.v, "Terrain coordinate along local Y, 0..1 across the terrain")
      ->required();
}

void addSizeArgs(CLI::App& command, BrushArgs& a) {
  command.add_option("RADIUS", a.radius, "Brush radius, scene units")->required();
  command.add_option("STRENGTH", a.strength, "Brush strength, 0..1")->required();
}

CommandRun setupPaint(CLI::App& command) {
  command
      .add_option("LAYER", gPaint.target, "0 erases every painted layer; 1..8 paints that layer")
      ->required();
  addStampArgs(command, gPaint);
  addSizeArgs(command, gPaint);
  command.footer("Example: geolume --scene s.scn --save s.scn paint 2 0.5 0.5 80 0.6");
  return &runPaint;
}

CommandRun setupSculpt(CLI::App& command) {
  command.add_option("MODE", gSculpt.target, "raise, lower, smooth or flatten")->required();
  addStampArgs(command, gSculpt);
  addSizeArgs(command, gSculpt);
  command.footer("Example: geolume --scene s.scn --save s.scn sculpt raise 0.5 0.5 120 0.8");
  return &runSculpt;
}

CommandRun setupStroke(CLI::App& command) {
  command
      .add_option("MODE", gStroke.target,
                  "raise, lower, smooth or flatten, or a LAYER: 0 erases, 1..8 paints")
      ->required();
  command.add_option("--points", gStroke.points, "The stroke's points \"U,V;U,V;...\"")->required();
  addSizeArgs(command, gStroke);
  command.footer(
      "Example: geolume --scene s.scn --save s.scn stroke lower --points "
      "\"0.2,0.3;0.3,0.35;0.4,0.4\" "
      "60 0.5");
  return &runStroke;
}

const CommandRegistrar kPaintRegistrar{"paint", "One paint stamp through the tools interface",
                                       &setupPaint, CommandRole::kEdit};
const CommandRegistrar kSculptRegistrar{"sculpt", "One sculpt stamp with the viewport brush",
                                        &setupSculpt, CommandRole::kEdit};
const CommandRegistrar kStrokeRegistrar{
    "stroke", "A mouse stroke of the viewport brush through the given points", &setupStroke,
    CommandRole::kEdit};

}  // namespace

}  // namespace geolume
