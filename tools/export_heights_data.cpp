// The published export-heights interface: one static instance registered with the host's core
// interfaces while the plug-in is loaded. It samples through the export's own height field
// function and rebuilds nothing, so a call after an export reads the grids the export read.
#include <new>

#include "common/export_heights_api.h"
#include "host/allocation_note.h"
#include "terrain/terrain_object.h"
#include "tools/height_field.h"
#include "tools/texture_export.h"

namespace {

class ExportHeights : public ExportHeightsInterface {
 public:
  ExportHeights() : ExportHeightsInterface(kExportHeightsId, kExportHeightsName) {}

  const std::vector<FPFunctionDef>& functions() const override {
    static const std::vector<FPFunctionDef> none;
    return none;
  }
  FPValue invoke(int, const std::vector<FPValue>&) override { return {}; }

  bool sampleHeights(INode* node, int g, std::vector<float>& heights, float& lowest,
                     float& highest) override {
    TerrainObject* t = terrainOfNode(node);
    if (!t || g < 2) return false;
    try {
      tools::HeightField field;
      field.g = g;
      field.height.assign(static_cast<size_t>(g) * static_cast<size_t>(g), 0.0f);
      tools::sampleHeightField(*t, field);
      heights = std::move(field.height);
      lowest = field.lowest;
      highest = field.highest;
      return true;
    } catch (const std::bad_alloc&) {
      host::noteAllocationFailure("the export's height field");
      return false;
    }
  }

  bool exportedRange(INode* node, int g, float& lowest, float& highest) override {
    const tools::ExportedRange& r = tools::lastExportedRange();
    TerrainObject* t = terrainOfNode(node);
    if (!t || r.terrain != t || r.g != g) return false;
    lowest = r.lowest;
    highest = r.highest;
    return true;
  }

  bool exportFailures(INode* node, std::vector<std::string>& messages) override {
    const tools::LastExport* last = lastExportOf(node);
    if (!last) return false;
    messages = last->failures;
    return true;
  }

  bool lastExport(INode* node, ExportSummary& summary) override {
    const tools::LastExport* last = lastExportOf(node);
    if (!last) return false;
    summary = last->summary;
    return true;
  }

 private:
  static const tools::LastExport* lastExportOf(INode* node) {
    const tools::LastExport& last = tools::lastExport();
    TerrainObject* t = terrainOfNode(node);
    return t && last.terrain == t ? &last : nullptr;
  }
};

ExportHeights& exportHeights() {
  static ExportHeights data;
  return data;
}

struct ExportHeightsRegistrar {
  ExportHeightsRegistrar() { registerCoreInterface(&exportHeights()); }
  ~ExportHeightsRegistrar() { unregisterCoreInterface(&exportHeights()); }
};

const ExportHeightsRegistrar kRegistrar;

}  // namespace
