// The folder is made with its parents before the writer stages the file beside its final name;
// the progress line times from the start of the write.
#include "app/mesh_output.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/progress_line.h"
#include "io/mesh_file.h"

namespace geolume {

std::string megabytesText(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

uint64_t writeMeshOutput(const Mesh& mesh, const std::string& path, io::UpAxis up,
                         const GlobalOptions& options, const char* what, const io::GlbLooks& glb) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) throw InputError("cannot write '" + path + "': " + ec.message());
  }
  ProgressLine line(what);
  line.start();
  uint64_t size = 0;
  io::MeshFileOptions fileOptions{up};
  fileOptions.progress = [&](uint64_t written) {
    size = written;
    if (!options.quiet) line.bytes(written);
  };
  try {
    io::writeMeshFile(mesh, path, fileOptions, glb);
  } catch (const std::bad_alloc&) {
    throw CommandError("out of memory: could not allocate the buffers of '" + path + "'");
  } catch (const std::runtime_error& e) {
    throw InputError(e.what());
  }
  line.finish();
  return size;
}

}  // namespace geolume
