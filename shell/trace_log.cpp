// Trace lines: one fopen("a") / fprintf / fclose per line, so lines written from render threads
// never share an open file and each arrives whole.
#include "shell/trace_log.h"

#include <cstdio>
#include <cstdlib>

#include "shell/render_depth.h"

namespace {

std::string& folderOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string traceFilePath() {
  const std::string& f = folderOverride();
  return (f.empty() ? std::string(kTraceFolder) : f) + "/" + kTraceFileName;
}

void setTraceFolderForTesting(const std::string& folder) {
  folderOverride() = folder;
}

void traceLine(const char* message) {
  if (!std::getenv("TRN_DEBUG")) return;
  std::FILE* f = std::fopen(traceFilePath().c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%s depth=%d\n", message, renderDepth());
  std::fclose(f);
}

void notifyTraceHandler(void*, NotifyInfo* info) {
  char message[64];
  std::snprintf(message, sizeof message, "notify 0x%x", info ? unsigned(info->intcode) : 0u);
  traceLine(message);
}
