// Locating the module through /proc/self/exe (the program's own path) and loading it through
// the host's class directory, with failures turned into the command-line error kinds.
#include "app/plugin_loader.h"

#include <filesystem>
#include <system_error>

#include "app/cli_common.h"
#include "host/class_directory.h"

namespace geolume {

std::string defaultModulePath() {
  std::error_code ec;
  // The running program's own file (links resolved), wherever it was copied or installed.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path dir = ec ? std::filesystem::current_path() : exe.parent_path();
  const std::filesystem::path beside = dir / "OrvashelGeolume.dlo";
  const std::filesystem::path installed =
      dir.parent_path() / "lib" / "orvashel-geolume" / "OrvashelGeolume.dlo";
  if (!std::filesystem::is_regular_file(beside, ec) &&
      std::filesystem::is_regular_file(installed, ec))
    return installed.string();
  return beside.string();
}

void loadPluginModule(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw InputError("no plug-in module at " + path);
  std::string error;
  if (!theClassDirectory().loadModule(path, &error)) throw CommandError(error);
}

void ensurePluginModule() {
  if (theClassDirectory().modules().empty()) loadPluginModule(defaultModulePath());
}

std::string toUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xc0 | (c >> 6));
      out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      out += char(0xe0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3f));
      out += char(0x80 | (c & 0x3f));
    } else {
      out += char(0xf0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3f));
      out += char(0x80 | ((c >> 6) & 0x3f));
      out += char(0x80 | (c & 0x3f));
    }
  }
  return out;
}

}  // namespace geolume
