// Fuzzes the scene-file loader with the plug-in's classes registered. The input is a payload of
// chunks; sceneFileFromPayload gives it the file's preamble and checksum so every input reaches
// the chunk parsers (targets, links, parameter blocks, the objects' own chunks). A file that
// fails must leave the empty scene empty; one that loads must save, and its saved bytes must
// load again and save to the same bytes. The scene is emptied after each input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/class_directory.h"
#include "host/core.h"
#include "host/hold.h"
#include "host/scene.h"
#include "host/scene_file.h"
#include "material/terrain_map_desc.h"
#include "scatter/scatter_desc.h"
#include "terrain/terrain_desc.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_scene_load: %s\n", what.c_str());
  std::abort();
}

void emptyScene() {
  theScene().clear();
  theHold().clearHistory();
  GetCOREInterface()->SetTime(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  theClassDirectory().addClass(terrainDesc());
  theClassDirectory().addClass(terrainMapDesc());
  theClassDirectory().addClass(scatterDesc());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  sceneFileFromPayload(data, size, file);
  std::string error;
  if (!loadSceneFromBytes(file.data(), file.size(), &error)) {
    if (error.empty()) fail("a failed load gave no error");
    if (theScene().NodeCount() != 0) fail("a failed load changed the scene: " + error);
    emptyScene();
    return 0;
  }
  std::vector<uint8_t> saved;
  if (!saveSceneToBytes(saved, &error)) fail("a loaded scene does not save: " + error);
  emptyScene();
  if (!loadSceneFromBytes(saved.data(), saved.size(), &error))
    fail("a saved scene does not load: " + error);
  std::vector<uint8_t> again;
  if (!saveSceneToBytes(again, &error)) fail("a reloaded scene does not save: " + error);
  if (again != saved) fail("a saved scene does not save back to the same bytes");
  emptyScene();
  return 0;
}
