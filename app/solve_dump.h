// Writes a solve result as a dump folder: five little-endian float32 fields of N x N cells
// (index x + y·N) and result.json, whole or not at all (io's folder write).
#pragma once

#include <string>

#include "common/terrain_data_api.h"

namespace geolume {

// Files of a dump, in writing order (result.json last).
constexpr const char* kDumpFields[] = {"height.f32", "waterSum.f32", "heightChange.f32",
                                       "riverMask.f32", "dropFlow.f32"};
constexpr const char* kDumpSummary = "result.json";

// Writes dir/height.f32 ... dir/result.json. dir and missing parent folders are created;
// existing dump files in dir are replaced, other files there are left alone. Throws InputError
// when dir cannot be written (nothing is left behind then) and CommandError when the result is
// not a complete N x N result.
void writeSolveDump(const std::string& dir, const TerrainSolveFields& result, int threads);

}  // namespace geolume
