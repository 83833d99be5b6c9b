// Render depth and trace log, driven through the host's notifications after the plug-in's
// initialisation: unmatched and nested renders, TRN_DEBUG read once at initialisation for the
// notification trace but on every line for the trace itself, and silent failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/render_depth.h"
#include "common/trace_log.h"
#include "host/notify.h"
#include "shell/lib_entry.h"
#include "shell/render_notify.h"

namespace {

class RenderTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        std::filesystem::path(::testing::TempDir()) / ("geolume_trace_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setTraceFolderForTesting(folder.string());
    std::filesystem::remove(traceFilePath());
    unsetenv("TRN_DEBUG");
  }
  void TearDown() override {
    libShutdown();
    // Leave the depth at 0 for the next test: an extra post-render never goes below 0.
    RegisterNotification(postRenderHandler, nullptr, kNotifyPostRender);
    while (renderDepth() > 0) BroadcastNotification(kNotifyPostRender);
    UnRegisterNotification(postRenderHandler, nullptr, kNotifyPostRender);
    unsetenv("TRN_DEBUG");
    setTraceFolderForTesting({});
    std::filesystem::remove_all(folder);
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::ifstream f(traceFilePath());
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
  }
  std::filesystem::path folder;
};

TEST_F(RenderTraceTest, PostWithoutPreStaysAtZero) {
  setenv("TRN_DEBUG", "1", 1);
  libInitialize();
  BroadcastNotification(kNotifyPostRender);
  EXPECT_EQ(renderDepth(), 0);
  BroadcastNotification(kNotifyPreRender);
  EXPECT_EQ(lines(), (std::vector<std::string>{"post-render depth=0", "pre-render depth=1"}));
}

TEST_F(RenderTraceTest, NestedRendersCountUpAndDown) {
  setenv("TRN_DEBUG", "", 1);  // any value, even empty, turns the log on
  libInitialize();
  std::vector<int> depths;
  for (int code : {kNotifyPreRender, kNotifyPreRender, kNotifyPostRender, kNotifyPostRender}) {
    BroadcastNotification(code);
    depths.push_back(renderDepth());
  }
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"pre-render depth=1", "pre-render depth=2",
                                               "post-render depth=1", "post-render depth=0"}));
}

TEST_F(RenderTraceTest, WithoutTrnDebugNothingIsWrittenButDepthCounts) {
  libInitialize();
  BroadcastNotification(kNotifyPreRender);
  BroadcastNotification(kNotifyPreRenderFrame);
  traceLine("terrain RenderBegin");
  EXPECT_EQ(renderDepth(), 1);
  EXPECT_FALSE(std::filesystem::exists(traceFilePath()));
}

// Defined after initialisation: the render lines start at once, the notify lines never do.
TEST_F(RenderTraceTest, TrnDebugLateStartsLinesButNotTheNotifyTrace) {
  libInitialize();
  EXPECT_FALSE(notifyTraceRegistered());
  BroadcastNotification(kNotifyPreRender);  // depth 1, not written
  setenv("TRN_DEBUG", "yes", 1);
  BroadcastNotification(kNotifyPreRenderEval);
  BroadcastNotification(kNotifyPreRenderFrame);
  traceLine("terrain RenderBegin");
  BroadcastNotification(kNotifyPostRenderFrame);
  BroadcastNotification(kNotifyPostRender);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"terrain RenderBegin depth=1", "post-render depth=0"}));
  // Undefining it again stops the lines on the next write.
  unsetenv("TRN_DEBUG");
  BroadcastNotification(kNotifyPreRender);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(RenderTraceTest, TrnDebugAtInitialisationTracesTheFrameNotifications) {
  setenv("TRN_DEBUG", "1", 1);
  libInitialize();
  EXPECT_TRUE(notifyTraceRegistered());
  BroadcastNotification(kNotifyPreRender);
  BroadcastNotification(kNotifyPreRenderEval);
  BroadcastNotification(kNotifyPreRenderFrame);
  BroadcastNotification(kNotifyPostRenderFrame);
  BroadcastNotification(kNotifyPreRenderFrame, nullptr, false);  // no notification record
  BroadcastNotification(kNotifyPostRender);
  EXPECT_EQ(lines(), (std::vector<std::string>{"pre-render depth=1", "notify 0x39 depth=1",
                                               "notify 0x16 depth=1", "notify 0x17 depth=1",
                                               "notify 0x0 depth=1", "post-render depth=0"}));
  // Shutdown takes every handler away again.
  libShutdown();
  EXPECT_FALSE(notifyTraceRegistered());
  BroadcastNotification(kNotifyPreRender);
  BroadcastNotification(kNotifyPreRenderFrame);
  EXPECT_EQ(renderDepth(), 0);
  EXPECT_EQ(lines().size(), 6u);
}

TEST_F(RenderTraceTest, InitialiseTwiceRegistersOnce) {
  setenv("TRN_DEBUG", "1", 1);
  int pre = notificationCount(kNotifyPreRender), frame = notificationCount(kNotifyPreRenderFrame);
  libInitialize();
  libInitialize();
  EXPECT_EQ(notificationCount(kNotifyPreRender), pre + 1);
  EXPECT_EQ(notificationCount(kNotifyPreRenderFrame), frame + 1);
  BroadcastNotification(kNotifyPreRender);
  EXPECT_EQ(renderDepth(), 1);
}

TEST_F(RenderTraceTest, UnwritableFolderIsSilent) {
  setenv("TRN_DEBUG", "1", 1);
  setTraceFolderForTesting((folder / "missing" / "deeper").string());
  libInitialize();
  BroadcastNotification(kNotifyPreRender);
  traceLine("terrain RenderEnd");
  EXPECT_EQ(renderDepth(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The trace path is a fixed name in a shared folder: whatever another user planted there is not
// written through, and a file the log creates is its owner's alone.
TEST_F(RenderTraceTest, PlantedLinksAndFifosAreNotWrittenThrough) {
  setenv("TRN_DEBUG", "1", 1);
  const std::string path = traceFilePath();
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };

  // A link to an existing file and a dangling link: neither target is touched or created.
  const std::filesystem::path victim = folder / "victim.txt", absent = folder / "absent.txt";
  std::ofstream(victim) << "keep\n";
  for (const auto& target : {victim, absent}) {
    SCOPED_TRACE(target.string());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    traceLine("terrain RenderBegin");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    std::filesystem::remove(path);
  }
  EXPECT_EQ(slurp(victim), "keep\n");
  EXPECT_FALSE(std::filesystem::exists(absent));

  // A FIFO without a reader must not block the writer (run in a child so a hang fails the test).
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    traceLine("terrain RenderBegin");
    _exit(0);
  }
  int status = 0;
  for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "trace line blocked on a FIFO";
  }
  // With a reader present the FIFO still gets nothing.
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  traceLine("terrain RenderBegin");
  char byte;
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
  std::filesystem::remove(path);

  // A new file: mode 0600 whatever the umask allows, lines appended as before.
  mode_t old = umask(0);
  traceLine("first");
  umask(old);
  traceLine("second");
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(lines(), (std::vector<std::string>{"first depth=0", "second depth=0"}));
}

TEST(TraceFileTest, FixedFolderByDefault) {
  setTraceFolderForTesting({});
  EXPECT_EQ(traceFilePath(), "/tmp/render_debug.txt");
}

}  // namespace
