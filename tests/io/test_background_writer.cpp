// Files finished off the writing thread: a file made to be synced later stays under its
// temporary name, open, until the writer syncs and renames it; finish() returns once every
// queued file is in place, with one outcome a file in order; a rename that fails is reported on
// its line, its temporary removed, and the files after it still land.
#include <sys/stat.h>

#include "io/background_writer.h"
#include "tests/io/io_test.h"

namespace {

namespace fs = std::filesystem;
namespace io = geolume::io;

class BackgroundWriter : public cli::TempFolderTest {
 protected:
  io::PendingFile later(const std::string& name, const std::string& bytes) {
    return io::PendingFile((root_ / name).string(), [&](std::ostream& out) { out << bytes; },
                           io::randomNameBits, io::SyncTiming::kLater);
  }
};

TEST_F(BackgroundWriter, AFileToSyncLaterWaitsUnderItsTemporaryName) {
  io::PendingFile f = later("a.txt", "alpha");
  EXPECT_EQ(cli::sortedNames(root_), std::vector<std::string>{fs::path(f.temporary()).filename()});
  EXPECT_EQ(cli::readText(f.temporary()), "alpha");  // flushed to the kernel already
  f.sync();
  f.sync();  // once only
  f.commit();
  EXPECT_EQ(cli::sortedNames(root_), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(cli::readText(root_ / "a.txt"), "alpha");
}

TEST_F(BackgroundWriter, EveryQueuedFileIsInPlaceWhenFinishReturns) {
  io::BackgroundWriter writer;
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"one.png", std::string(1 << 20, 'x')}, {"two.r16", "22"}, {"three.txt", "3\r\n"}};
  for (const auto& f : files) writer.add(later(f.name, f.bytes));
  const std::vector<std::string> outcomes = writer.finish();
  EXPECT_EQ(outcomes, std::vector<std::string>(3));
  EXPECT_EQ(cli::sortedNames(root_), (std::vector<std::string>{"one.png", "three.txt", "two.r16"}));
  for (const auto& f : files) EXPECT_EQ(cli::readText(root_ / f.name), f.bytes) << f.name;
  EXPECT_GE(writer.syncSeconds(), 0.0);
  // The writer serves again after a finish.
  writer.add(later("four.txt", "4"));
  EXPECT_EQ(writer.finish(), std::vector<std::string>(1));
  EXPECT_EQ(cli::readText(root_ / "four.txt"), "4");
}

TEST_F(BackgroundWriter, AFailedRenameIsReportedOnItsLineAndTheRestLand) {
  io::BackgroundWriter writer;
  writer.add(later("first.txt", "1"));
  io::PendingFile blocked = later("blocked.txt", "2");
  // A folder with a file in it takes the final name before the rename.
  fs::create_directories(root_ / "blocked.txt");
  std::ofstream(root_ / "blocked.txt" / "inside") << "x";
  writer.add(std::move(blocked));
  writer.add(later("last.txt", "3"));
  const std::vector<std::string> outcomes = writer.finish();
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0], "");
  EXPECT_EQ(outcomes[1].rfind("cannot write '" + (root_ / "blocked.txt").string() + "': ", 0), 0u)
      << outcomes[1];
  EXPECT_EQ(outcomes[2], "");
  EXPECT_EQ(cli::sortedNames(root_),
            (std::vector<std::string>{"blocked.txt", "first.txt", "last.txt"}));
  EXPECT_TRUE(fs::is_directory(root_ / "blocked.txt"));
}

}  // namespace
