// The installed file writer and the call that turns its exceptions into an error text.
#include "host/file_output.h"

#include <exception>
#include <utility>

namespace {

HostFileOutput& installed() {
  static HostFileOutput output;
  return output;
}

}  // namespace

void setHostFileOutput(HostFileOutput output) {
  installed() = std::move(output);
}

bool writeHostFile(const std::string& path, const HostFileFill& fill, std::string* error) {
  const HostFileOutput& output = installed();
  if (!output) {
    if (error) *error = "cannot write '" + path + "': the host has no file output";
    return false;
  }
  try {
    output(path, fill);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}
