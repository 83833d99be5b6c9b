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
#include "host/hold.h"
#include "host/mouse_input.h"
#include "host/param_block.h"

namespace geolume {

namespace {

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

int runSculpt(const GlobalOptions& options) {
  const BrushModeChoice choice = parseBrushMode(gSculpt.target, false, "MODE");
  const float u = parseCoordinate(gSculpt.u, "U"), v = parseCoordinate(gSculpt.v, "V");
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  const float radius = parseBrushRadius(*session.params, gSculpt.radius, "RADIUS");
  const float strength = parseBrushStrength(*session.params, gSculpt.strength, "STRENGTH");
  const int steps = theHold().undoCount();
  const bool missed = !sculptStamp(session, choice, u, v, radius, strength);
  char at[96];
  std::snprintf(at, sizeof at, " at (%g, %g)", double(u), double(v));
  finish(options, "sculpt " + describe((choice.text + at).c_str(), radius, strength) +
                      (missed ? " (the brush missed the terrain: nothing was sculpted)" : "") +
                      stepReport(steps));
  return kExitOk;
}

int runStroke(const GlobalOptions& options) {
  const BrushModeChoice choice = parseBrushMode(gStroke.target, true, "MODE");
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
