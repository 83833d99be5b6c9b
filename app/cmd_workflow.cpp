// geolume workflow material|scatter|bake [FILE] [--res N]|export DIR: the four one-click
// workflows of the terrain's Tools rollout. Each presses its button (the host records the script
// the rollout hands it, and this host runs no scripts) and then does what the script does, step
// by step, through the host's calls:
//   material  a new terrain map "<name> layers" linked to the terrain, as the base colour of a
//             new physical material "<name> material" (roughness 0.85) on the node;
//   scatter   a new scatter on a node "<name>_scatter" (made unique) picked on the terrain,
//             selected and opened in the command panel;
//   bake      the node's terrain map (its material's direct sub-maps; none: "Press 'Make terrain
//             material' first.") baked at --res (the script's 8192) to FILE (the script's
//             default "<name>_color.png"), then a physical material "<name> baked" with the
//             image applied;
//   export    the texture set into DIR through exportTextures with the map found as the bake
//             finds it (made as by "material" when there is none), the baked set applied when
//             the terrain's exportApply is on, and the report shown.
// What the scripts show in message boxes is printed: results on stdout, failures as the error
// line.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "app/baked_material.h"
#include "app/cli_common.h"
#include "app/export_report.h"
#include "app/material_session.h"
#include "app/scatter_session.h"
#include "app/terminal_progress.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "app/tools_rollout_buttons.h"
#include "common/export_heights_api.h"
#include "host/command_panel.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/scene.h"
#include "host/simple_object.h"

namespace geolume {

namespace {

struct WorkflowOptions {
  std::string bakeFile;
  int bakeResolution = 8192;
  std::string exportFolder;
};
WorkflowOptions gWorkflow;
CLI::App* gMaterial = nullptr;
CLI::App* gScatter = nullptr;
CLI::App* gBake = nullptr;
CLI::App* gExport = nullptr;

// Presses the button and checks that the rollout handed over its script.
void press(const TerrainSession& s, const char* button) {
  if (pressToolsButton(s, button).size() != 1)
    throw CommandError(std::string("\"") + button + "\" handed the host no script");
}

void makeMaterial(TerrainSession& s, const GlobalOptions& options) {
  press(s, kMakeMaterialButton);
  makeTerrainMaterial(s);
  reportProgress(options, materialSummary(s));
}

void addScatter(TerrainSession& s, const GlobalOptions& options) {
  press(s, kAddScatterButton);
  makeTerrainScatter(s, s.node->GetName() + "_scatter");
  theScene().SelectNode(s.scatterNode);
  theCommandPanel().beginEditing(s.scatterNode);
  theCommandPanel().endEditing();
  reportProgress(options,
                 "scatter \"" + s.scatterNode->GetName() + "\" on \"" + s.node->GetName() + "\"");
}

void bake(TerrainSession& s, const GlobalOptions& options) {
  static_cast<SimpleObject2*>(s.terrain)->GetMesh(0);
  press(s, kBakeButton);
  Texmap* map = workflowTerrainMap(s.node);
  if (!map) throw CommandError("Press 'Make terrain material' first.");
  const std::string file =
      gWorkflow.bakeFile.empty() ? s.node->GetName() + "_color.png" : gWorkflow.bakeFile;
  const int res = gWorkflow.bakeResolution;
  if (!std::get<bool>(callTools("bake", {map, res, file})) || !applyBakedImage(s, file))
    throw CommandError("Bake failed - is the folder writable?");
  reportProgress(options, "Baked " + std::to_string(res) + " x " + std::to_string(res) + " to " +
                              file +
                              " and applied as a Physical Material (works in every renderer, "
                              "Orvashel Render included).");
}

int exportSet(TerrainSession& s, const GlobalOptions& options) {
  press(s, kExportButton);
  Texmap* map = workflowTerrainMap(s.node);
  if (!map) {
    makeTerrainMaterial(s);
    map = s.material;
  }
  std::string report;
  {
    TerminalProgress progress(options.quiet);
    report =
        std::get<std::string>(callTools("exportTextures", {s.node, map, gWorkflow.exportFolder}));
  }
  const int code = exportExitCode(report);
  // The files the export wrote, as it records them.
  ExportSummary summary;
  if (ExportHeightsInterface* heights = exportHeightsInterface())
    heights->lastExport(s.node, summary);
  if (code == kExitOk) applyExportedSet(s, summary.files);
  reportProgress(options, report);
  if (code != kExitOk) reportError(report.substr(0, report.find('\n')));
  return code;
}

int runWorkflow(const GlobalOptions& options) {
  if (!gMaterial->parsed() && !gScatter->parsed() && !gBake->parsed() && !gExport->parsed())
    throw InputError("workflow needs one of: material, scatter, bake [FILE], export DIR");
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options);
  int code = kExitOk;
  if (gMaterial->parsed()) makeMaterial(s, options);
  if (gScatter->parsed()) addScatter(s, options);
  if (gBake->parsed()) bake(s, options);
  if (gExport->parsed()) code = exportSet(s, options);
  if (code == kExitOk) closeTerrainSession(options);
  return code;
}

CommandRun setupWorkflow(CLI::App& command) {
  command.require_subcommand(0, 1);
  gMaterial = command.add_subcommand("material", "\"Make terrain material\"");
  gScatter = command.add_subcommand("scatter", "\"Add scatter (rocks, trees, grass)\"");
  gBake = command.add_subcommand("bake", "\"Bake 8K texture...\": bake and apply the image");
  gBake->add_option("FILE", gWorkflow.bakeFile, "Image to bake (default <name>_color.png)");
  gBake->add_option("--res", gWorkflow.bakeResolution, "Edge length in pixels (default 8192)")
      ->check(CLI::Range(16, 16384));
  gExport = command.add_subcommand(
      "export", "\"EXPORT TEXTURE SET (colour, normal, AO, masks)...\" into a folder");
  gExport->add_option("DIR", gWorkflow.exportFolder, "Folder to export into")->required();
  for (CLI::App* sub : {gMaterial, gScatter, gBake, gExport}) sub->fallthrough();
  command.footer("Example: geolume --save s.scene workflow material");
  return &runWorkflow;
}

const CommandRegistrar kRegistrar{"workflow", "Run one of the Tools rollout's workflows",
                                  &setupWorkflow};

}  // namespace

}  // namespace geolume
