// Reading the texture export's report.
#include "app/export_report.h"

#include "app/baked_material.h"
#include "app/cli_common.h"
#include "app/tools_calls.h"
#include "host/param_block.h"

namespace geolume {

namespace {

bool startsWith(const std::string& s, const char* head) {
  return s.rfind(head, 0) == 0;
}

}  // namespace

std::string exportReportHead(const std::string& report) {
  return report.substr(0, report.find('\n'));
}

std::string exportTextureSet(const TerrainSession& s, const std::string& folder) {
  return std::get<std::string>(callTools("exportTextures", {s.node, s.material, folder}));
}

void applyExportedSet(TerrainSession& s, const std::vector<std::string>& files) {
  const ParamDef* apply = s.params->GetDesc()->FindParam("exportApply");
  if (apply && s.params->GetInt(apply->id, 0) != 0) applyBakedSet(s, files);
}

ExportOutcome exportOutcome(const std::string& report) {
  if (startsWith(report, "ERROR:")) return ExportOutcome::kRefused;
  if (startsWith(report, "CANCELLED after")) return ExportOutcome::kCancelled;
  if (exportReportHead(report).find("  could not write ") != std::string::npos)
    return ExportOutcome::kWriteFailed;
  return ExportOutcome::kOk;
}

int exportExitCode(const std::string& report) {
  switch (exportOutcome(report)) {
    case ExportOutcome::kOk:
      return kExitOk;
    case ExportOutcome::kRefused:
      return kExitBadInput;
    case ExportOutcome::kCancelled:
    case ExportOutcome::kWriteFailed:
      return kExitFailure;
  }
  return kExitFailure;
}

}  // namespace geolume
