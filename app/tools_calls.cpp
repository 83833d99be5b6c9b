// Calls through the host's function-publishing registry; the result's type is the function's
// declared one.
#include "app/tools_calls.h"

#include "app/cli_common.h"
#include "app/export_report.h"

namespace geolume {

FPValue callTools(const std::string& function, const std::vector<FPValue>& args) {
  FPInterface* tools = findCoreInterface("OrvashelTerrainTools");
  if (!tools) throw CommandError("the plug-in module publishes no OrvashelTerrainTools");
  std::string error;
  FPValue result = callFunction(*tools, function, args, &error);
  if (!error.empty()) throw CommandError(error);
  return result;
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
