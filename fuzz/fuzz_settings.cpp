// Fuzzes the --settings reader on the file's text. An input is either refused with an InputError
// (never another exception, a crash or a hang) or gives assignments that parse back as --set
// options into exactly the group and name they came from: no value or name may turn into a
// different assignment once joined as group.name=value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/cli_common.h"
#include "app/settings_file.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_settings: %s\n", what.c_str());
  std::abort();
}

void checkAssignments(const std::vector<std::string>& sets, const char* group) {
  const std::vector<geolume::SetAssignment> parsed = geolume::parseSetAssignments(sets);
  if (parsed.size() != sets.size()) fail("an assignment was lost");
  for (size_t i = 0; i < sets.size(); ++i) {
    const geolume::SetAssignment& a = parsed[i];
    if (a.group != group) fail("'" + sets[i] + "' landed in group " + a.group);
    if (a.key() + "=" + a.value != sets[i]) fail("'" + sets[i] + "' split differently");
    if (a.name.find_first_of(".=") != std::string::npos) fail("a name holds '.' or '='");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const geolume::SettingsFile s = geolume::parseSettingsText(text, "fuzz");
    checkAssignments(s.terrainSets, "terrain");
    checkAssignments(s.materialSets, "material");
  } catch (const geolume::InputError& e) {
    if (std::string(e.what()).rfind("fuzz: ", 0) != 0)
      fail(std::string("unnamed error: ") + e.what());
  }
  return 0;
}
