// Developer trace log. While the environment variable TRN_DEBUG exists (any value), each trace
// line is appended to render_debug.txt in the fixed folder kTraceFolder ("/tmp") as
// "<message> depth=<render depth>". The file is opened and closed for every line, so it can be
// read or deleted while the host runs. A symlink or anything but a regular file at that path is
// not written through; a new file is created with mode 0600. Every failure is silent.
#pragma once

#include <string>

constexpr const char* kTraceFolder = "/tmp";
constexpr const char* kTraceFileName = "render_debug.txt";

// Looks TRN_DEBUG up on every call.
void traceLine(const char* message);

// The trace file's path. Tests point the log at a folder of their own; empty restores
// kTraceFolder.
std::string traceFilePath();
void setTraceFolderForTesting(const std::string& folder);
