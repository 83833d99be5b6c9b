// The list of temporaries a signal removes: listed files and folders (with the files staged in
// them) go, unlisted ones and everything else stay; a PendingFile's temporary is listed while it
// is being written. Removal ends the list for the process, so each case runs in a child.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/temporary_list.h"
#include "io/atomic_write.h"

namespace fs = std::filesystem;

namespace {

// Runs body in a child process; its exit status (0 when body returned).
int inChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TemporaryList : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geolume-TemporaryList-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(TemporaryList, RemovesWhatIsListedAndNothingElse) {
  const fs::path listed = dir_ / "a.tmp", unlisted = dir_ / "b.tmp", kept = dir_ / "c.txt";
  const fs::path folder = dir_ / "staging";
  ASSERT_EQ(inChild([&] {
              std::ofstream(listed) << "x";
              std::ofstream(unlisted) << "x";
              std::ofstream(kept) << "x";
              host::listTemporary(listed.c_str(), false);
              host::unlistTemporary(host::listTemporary(unlisted.c_str(), false));
              fs::create_directory(folder);
              for (const char* name : {"one.png", "two.png", ".hidden"})
                std::ofstream(folder / name) << "x";
              host::listTemporary(folder.c_str(), true);
              // A name listed before it exists (as the writers list them) is no error.
              host::listTemporary((dir_ / "never.tmp").c_str(), false);
              host::removeListedTemporaries();
            }),
            0);
  EXPECT_FALSE(fs::exists(listed));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(unlisted));
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(TemporaryList, APendingFileIsListedWhileItIsWritten) {
  const fs::path path = dir_ / "out.bin";
  ASSERT_EQ(inChild([&] {
              try {
                geolume::io::PendingFile pending(path.string(), [](std::ostream& out) {
                  out << "partial";
                  // As a signal would, part-way through the fill.
                  host::removeListedTemporaries();
                  ::_exit(0);
                });
              } catch (...) {
              }
              ::_exit(3);
            }),
            0);
  EXPECT_TRUE(fs::is_empty(dir_)) << fs::directory_iterator(dir_)->path();
  // A committed file is no longer listed: removal leaves it.
  ASSERT_EQ(inChild([&] {
              geolume::io::writeFileAtomic(path.string(), std::string_view("whole"));
              host::removeListedTemporaries();
            }),
            0);
  std::ifstream in(path);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "whole");
}

}  // namespace
