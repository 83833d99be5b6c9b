// Shared helpers of the end-to-end tests of the geolume program: running it through the shell
// with stdout and stderr captured in files, a fresh temporary folder per test, and readers for
// what it writes (whole files, float32 dumps, result.json).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cli {

namespace fs = std::filesystem;

// The program of this build.
inline const std::string kGeolume = GEOLUME_BINARY_DIR "/geolume";

// The five arrays of a solve dump, in the order the program writes them.
inline constexpr const char* kDumpFields[] = {"height.f32", "waterSum.f32", "heightChange.f32",
                                              "riverMask.f32", "dropFlow.f32"};

// The options of a quick terrain (a 40 grid, little erosion, CPU) exporting at 1024.
inline const std::string kQuickExport =
    "--set terrain.resolution=40 --set terrain.erosionIters=10 --set terrain.droplets=5 "
    "--set terrain.thermalIters=5 --set terrain.detailErosion=0 --set terrain.useGPU=off "
    "--set terrain.exportRes=0 ";

struct RunResult {
  int code;  // exit status; -1 when the program did not exit normally (a signal)
  std::string out;
  std::string err;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A little-endian float32 array as written by `solve --dump` (the host is little-endian); a
// trailing partial value is ignored.
inline std::vector<float> readFloats(const fs::path& p) {
  const std::string bytes = readText(p);
  std::vector<float> v(bytes.size() / 4);
  std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

// The result.json of a dump folder.
inline nlohmann::json readSummary(const fs::path& dumpDir) {
  return nlohmann::json::parse(readText(dumpDir / "result.json"));
}

// A solve key as result.json spells it.
inline std::string hexKey(uint64_t key) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(key));
  return text;
}

// The names of the entries of a folder, sorted.
inline std::vector<std::string> sortedNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The shell command that runs the Khronos validator on a .glb; exit 0 when it is valid.
inline std::string gltfValidateCommand(const fs::path& file) {
  return "bash '" GEOLUME_SOURCE_DIR "/tests/cli/gltf_validate.sh' '" + file.string() +
         "' '" GEOLUME_BINARY_DIR "'";
}

struct RunOptions {
  std::string env = {};  // variable assignments before the program, e.g. "OMP_NUM_THREADS=2"
  fs::path cwd = {};     // the working folder; this process's when empty
};

// Runs geolume with args (shell words) and returns its exit status, stdout and stderr. The two
// streams go through .stdout and .stderr in captureDir, which are removed afterwards.
inline RunResult runGeolume(const std::string& args, const fs::path& captureDir,
                            const RunOptions& opt = {}) {
  const fs::path out = captureDir / ".stdout", err = captureDir / ".stderr";
  std::string cmd = opt.cwd.empty() ? "" : "cd '" + opt.cwd.string() + "' && ";
  // A slow machine must not turn a test's solve into progress lines on stderr: tests that look
  // at progress set the delay themselves.
  if (opt.env.find("GEOLUME_PROGRESS_DELAY_MS") == std::string::npos)
    cmd += "GEOLUME_PROGRESS_DELAY_MS=3600000 ";
  if (!opt.env.empty()) cmd += opt.env + " ";
  cmd += "'" + kGeolume + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
  fs::remove(out);
  fs::remove(err);
  return r;
}

// geolume started in the background (through the shell, as runGeolume runs it), for tests that
// act while it runs: send signals, start a second one. wait() gives what runGeolume gives.
class RunningGeolume {
 public:
  RunningGeolume(const std::string& args, const fs::path& captureDir, const RunOptions& opt = {})
      : out_(captureDir / (".stdout" + std::to_string(++count()))),
        err_(captureDir / (".stderr" + std::to_string(count()))) {
    std::string cmd = "GEOLUME_PROGRESS_DELAY_MS=3600000 ";
    if (!opt.env.empty()) cmd += opt.env + " ";
    // exec: the shell becomes geolume, so pid_ is the program's own.
    cmd +=
        "exec '" + kGeolume + "' " + args + " >'" + out_.string() + "' 2>'" + err_.string() + "'";
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!opt.cwd.empty() && ::chdir(opt.cwd.c_str()) != 0) ::_exit(127);
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~RunningGeolume() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove(out_, ec);
    fs::remove(err_, ec);
  }
  RunningGeolume(const RunningGeolume&) = delete;
  RunningGeolume& operator=(const RunningGeolume&) = delete;

  pid_t pid() const { return pid_; }
  std::string err() const { return readText(err_); }

  // Waits (polling every 5 ms, at most 60 s) until stderr holds text; false when the program
  // ended or the time ran out first.
  bool waitForErr(const std::string& text) const {
    for (int i = 0; i < 12000; ++i) {
      if (err().find(text) != std::string::npos) return true;
      if (!running()) return err().find(text) != std::string::npos;
      ::usleep(5000);
    }
    return false;
  }

  // Whether the process has a handler installed for signal (its SigCgt mask in /proc).
  bool catches(int signal) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigCgt:", 0) == 0)
        return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
  }

  RunResult wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out_), readText(err_)};
    return r;
  }

 private:
  static int& count() {
    static int n = 0;
    return n;
  }
  bool running() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
    return false;
  }

  fs::path out_, err_;
  pid_t pid_ = -1;
};

// Runs a shell command in folder; its exit status and output (stdout and stderr together).
inline std::pair<int, std::string> shellIn(const fs::path& folder, const std::string& command) {
  const fs::path out = folder / ".shell.out";
  const int status = std::system(
      ("cd '" + folder.string() + "' && (" + command + ") > '" + out.string() + "' 2>&1").c_str());
  std::string text = readText(out);
  fs::remove(out);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Runs a Python snippet in folder with Debian's interpreter (which has PIL, jsonschema, numpy and
// GDAL's bindings); its exit status and output.
inline std::pair<int, std::string> pythonIn(const fs::path& folder, const std::string& code) {
  std::ofstream(folder / "check.py") << code;
  return shellIn(folder, "/usr/bin/python3 check.py");
}

// A fresh folder /tmp/geolume-TAG-XXXXXX, removed with all it holds when this goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    std::string tmpl = "/tmp/geolume-" + tag + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create " + tmpl);
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Test fixture: root_ is a fresh temporary folder named after the test suite.
class TempFolderTest : public ::testing::Test {
 protected:
  TempFolder folder_{::testing::UnitTest::GetInstance()->current_test_suite()->name()};
  const fs::path root_ = folder_.path();
};

}  // namespace cli
