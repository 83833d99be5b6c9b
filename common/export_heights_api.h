// The plug-in's published interface for the export's height field at any size: what a host
// application needs to write a terrain's heights at the sizes other programs import, sampled by
// the same function as the export's own height files. Found among the core interfaces by id.
#pragma once

#include <string>
#include <vector>

#include "host/function_publish.h"

class INode;

// What an export wrote: the side of its grey maps (masks, roughness, AO; the height, normal and
// AO at most 8192 while the colour image alone may be larger), its files in the order the report
// lists them, and how long it took.
struct ExportSummary {
  int greyResolution = 0;
  std::vector<std::string> files;
  double seconds = 0.0;
};

constexpr Interface_ID kExportHeightsId{0x3e71b5a4, 0x1d96c02f};
constexpr const char* kExportHeightsName = "OrvashelExportHeights";

class ExportHeightsInterface : public FPInterface {
 public:
  using FPInterface::FPInterface;

  // The height field of the terrain on node at the corners of a g x g grid over its square
  // (index column + row·g, row 0 at the minimum-Y edge, scene units, close-up relief included
  // when on), read from the grids the terrain holds now: after an export, the ones it wrote
  // from. lowest and highest are the smallest and largest sample. False when node holds no
  // terrain, g < 2 or the field cannot be allocated.
  virtual bool sampleHeights(INode* node, int g, std::vector<float>& heights, float& lowest,
                             float& highest) = 0;

  // The smallest and largest height of the field the last export of the terrain on node built at
  // g samples a side (what its height files encode), without sampling again. False when that
  // export built no such field.
  virtual bool exportedRange(INode* node, int g, float& lowest, float& highest) = 0;

  // The files the last export of the terrain on node could not write, each as the writer said it
  // (path and the system's reason), in the order the report names them. False when node holds no
  // terrain or that terrain was not exported.
  virtual bool exportFailures(INode* node, std::vector<std::string>& messages) = 0;

  // The summary of the last export of the terrain on node (also of one that failed: the files
  // it wrote before). False when node holds no terrain or that terrain was not exported.
  virtual bool lastExport(INode* node, ExportSummary& summary) = 0;
};

// The interface when the plug-in is loaded, else null.
inline ExportHeightsInterface* exportHeightsInterface() {
  return static_cast<ExportHeightsInterface*>(GetCOREInterface(kExportHeightsId));
}
