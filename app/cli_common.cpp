// Command registry, error reporting and the strict value parsers shared by the commands.
#include "app/cli_common.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/did_you_mean.h"
#include "host/allocation_note.h"

namespace geolume {

namespace {

std::vector<CommandInfo>& commandList() {
  // A function-local static is built on first use, so registrars in other source files can add to
  // the list during static initialisation, whatever order those files are initialised in.
  static std::vector<CommandInfo> list;
  return list;
}

std::string lower(const std::string& s) {
  std::string r = s;
  // The cast matters because tolower is undefined for negative values, which a signed char yields
  // for bytes from 0x80 up.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// from_chars takes no plus sign: skip one, but only before a digit or a decimal point.
bool skipPlus(const char*& first, const char* last) {
  if (first == last) return false;
  if (*first != '+') return true;
  ++first;
  // A lone "+" and "+-5" fail here; without this test from_chars would read the "-5" left after
  // the plus as a valid number.
  return first != last && (std::isdigit(static_cast<unsigned char>(*first)) || *first == '.');
}

}  // namespace

namespace {

void reportLine(const char* kind, const std::string& message) {
  std::fprintf(stderr, "geolume: %s: %s\n", kind, printableText(message).c_str());
  std::fflush(stderr);
}

}  // namespace

int maxThreadCount() {
  const unsigned hw = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown, which is treated as one: 0 gives
  // 4, 8 gives 32, and from 256 up the cap of 1024 holds.
  return std::min(4 * int(hw ? hw : 1), 1024);
}

std::string printableText(const std::string& text) {
  std::string line;
  for (const char c : text) {
    // Compared as unsigned so that bytes from 0x80 up, such as those of UTF-8 text, pass through
    // unchanged instead of counting as below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += ' ';
    } else if (u < 0x20 || u == 0x7f) {
      // Room for the backslash, the x, two hex digits and the terminating NUL: an escape byte
      // becomes \x1b.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      line += hex;
    } else {
      line += c;
    }
  }
  return line;
}

void throwIfAllocationFailed() {
  if (const char* what = host::takeAllocationFailure())
    throw CommandError(std::string("out of memory: could not allocate ") + what);
}

void reportError(const std::string& message) {
  reportLine("error", message);
}

void reportWarning(const std::string& message) {
  reportLine("warning", message);
}

void reportProgress(const GlobalOptions& options, const std::string& message) {
  if (options.quiet) return;
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
}

CommandRegistrar::CommandRegistrar(const char* name, const char* help, CommandSetup setup,
                                   CommandRole role) {
  auto& list = commandList();
  list.push_back({name, help, setup, role});
  // Sorting after each insertion keeps the list ordered however registrations arrive. The entries
  // hold the name pointers as given, so the strings must outlive the list.
  std::sort(list.begin(), list.end(), [](const CommandInfo& a, const CommandInfo& b) {
    return std::strcmp(a.name, b.name) < 0;
  });
}

const std::vector<CommandInfo>& registeredCommands() {
  return commandList();
}

bool parseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  if (!skipPlus(first, last)) return false;
  int v = 0;
  const auto [ptr, ec] = std::from_chars(first, last, v);
  // An overflow such as "3000000000" sets ec, and "12x" stops with ptr short of last. Either way
  // out keeps its old value.
  if (ec != std::errc() || ptr != last) return false;
  out = v;
  return true;
}

bool parseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  if (!skipPlus(first, last)) return false;
  float v = 0.0f;
  const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  // from_chars accepts "inf" and "nan" without an error, so finiteness needs its own test; "1e50"
  // is already refused through ec as out of range for a float.
  if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseBool(const std::string& text, bool& out) {
  const std::string t = lower(text);
  if (t == "true" || t == "on" || t == "1") {
    out = true;
    return true;
  }
  if (t == "false" || t == "off" || t == "0") {
    out = false;
    return true;
  }
  return false;
}

bool parseVector3(const std::string& text, float out[3]) {
  float c[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',', start);
    const bool lastPart = i == 2;
    // The first two parts must end at a comma and the third must not, so "1,2" fails on its second
    // part and "1,2,3,4" on its third.
    if (lastPart != (comma == std::string::npos)) return false;
    const std::string part = text.substr(start, lastPart ? std::string::npos : comma - start);
    if (!parseFloat(part, c[i])) return false;
    start = comma + 1;
  }
  // Copied only once all three parts have parsed, so a failure halfway leaves out untouched.
  std::copy(c, c + 3, out);
  return true;
}

bool parseColor(const std::string& text, float out[3]) {
  float c[3];
  // Parsed into a local first, so a vector that is well formed but outside 0..1, such as "0,0,2",
  // does not reach out.
  if (!parseVector3(text, c)) return false;
  for (float x : c)
    if (x < 0.0f || x > 1.0f) return false;
  std::copy(c, c + 3, out);
  return true;
}

bool hasPngExtension(const std::string& path) {
  // Without a slash find_last_of returns npos, and adding 1 wraps it to 0, so the whole path is
  // taken as the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // The length must exceed 4, so a file called just ".png" does not count.
  return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".png";
}

std::vector<SetAssignment> parseSetAssignments(const std::vector<std::string>& sets) {
  std::vector<SetAssignment> result;
  for (const std::string& s : sets) {
    const size_t eq = s.find('=');
    if (eq == std::string::npos) throw InputError("--set '" + s + "': expected KEY=VALUE");
    const std::string key = s.substr(0, eq);
    const size_t dot = key.find('.');
    // The split is at the first dot, and both sides must be non-empty: ".size" and "terrain." are
    // refused, while "terrain.a.b" gives group "terrain" and name "a.b". The value may be empty,
    // or hold further '=' signs.
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size())
      throw InputError("--set '" + s +
                       "': the key must be terrain.NAME, material.NAME or scatter.NAME");
    SetAssignment a{key.substr(0, dot), key.substr(dot + 1), s.substr(eq + 1)};
    if (a.group != "terrain" && a.group != "material" && a.group != "scatter") {
      const std::string hint = didYouMean(a.group, {"terrain", "material", "scatter"});
      throw InputError("--set '" + s + "': unknown group '" + a.group + "'" +
                       (hint.empty() ? " (expected terrain, material or scatter)" : hint));
    }
    result.push_back(std::move(a));
  }
  return result;
}

}  // namespace geolume
