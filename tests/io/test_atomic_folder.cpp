// The folder write: a new folder appears with its parents and all its files, an existing one
// (or one reached through a link) has exactly its named files replaced, links among them written
// through, and a failure before the renames leaves everything as it was.
#include <cstring>

#include "io/atomic_folder.h"
#include "tests/io/io_test.h"

namespace {

namespace fs = std::filesystem;
namespace io = geolume::io;
using namespace iotest;

io::WriteFill text(const std::string& s) {
  return [s](std::ostream& o) { o << s; };
}

std::vector<io::FolderFile> twoFiles(const std::string& tag) {
  return {{"a.bin", text("a " + tag)}, {"summary.json", text("summary " + tag)}};
}

class AtomicFolder : public cli::TempFolderTest {};

TEST_F(AtomicFolder, NewFolderAppearsWithItsParents) {
  const fs::path dir = root_ / "x" / "y" / "dump";
  ASSERT_EQ(errorOf([&] { io::writeFolderAtomic(dir.string(), twoFiles("1")); }), "no error");
  EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{"a.bin", "summary.json"}));
  EXPECT_EQ(readText(dir / "a.bin"), "a 1");
  EXPECT_EQ(readText(dir / "summary.json"), "summary 1");
  EXPECT_EQ(sortedNames(root_ / "x" / "y"), (std::vector<std::string>{"dump"}));
}

// A link planted at the staging name the write draws first cannot redirect it: the write takes
// the next name and the folder the link points at stays as it was.
TEST_F(AtomicFolder, PlantedStagingNamesCannotRedirectTheWrite) {
  const fs::path victim = root_ / "victim";
  fs::create_directories(victim);
  writeText(victim / "a.bin", "precious");
  fs::create_symlink(victim, root_ / io::temporaryName(kFirstDraw));
  scriptDraws({kFirstDraw, kSecondDraw, kSecondDraw + 1, kSecondDraw + 2});
  ASSERT_EQ(errorOf([&] {
              io::writeFolderAtomic((root_ / "dump").string(), twoFiles("1"), scriptedBits);
            }),
            "no error");
  EXPECT_EQ(readText(root_ / "dump" / "a.bin"), "a 1");
  EXPECT_EQ(sortedNames(victim), (std::vector<std::string>{"a.bin"}));
  EXPECT_EQ(readText(victim / "a.bin"), "precious");
  EXPECT_EQ(sortedNames(root_),
            (std::vector<std::string>{io::temporaryName(kFirstDraw), "dump", "victim"}));
}

// Into an existing folder: other files stay, a file that is a link is written through it, and a
// folder given through a link stays a link.
TEST_F(AtomicFolder, ExistingFolderKeepsOtherFilesAndLinks) {
  const fs::path real = root_ / "real", elsewhere = root_ / "elsewhere";
  fs::create_directories(real);
  fs::create_directories(elsewhere);
  writeText(real / "notes.txt", "mine");
  writeText(elsewhere / "a.bin", "old a");
  fs::create_symlink("../elsewhere/a.bin", real / "a.bin");
  fs::create_symlink("real", root_ / "link");
  for (const fs::path& dir : {real, root_ / "link"}) {
    const std::string tag = dir.filename();
    ASSERT_EQ(errorOf([&] { io::writeFolderAtomic(dir.string(), twoFiles(tag)); }), "no error");
    EXPECT_EQ(sortedNames(real), (std::vector<std::string>{"a.bin", "notes.txt", "summary.json"}));
    EXPECT_EQ(readText(real / "notes.txt"), "mine");
    EXPECT_TRUE(fs::is_symlink(real / "a.bin"));
    EXPECT_EQ(readText(elsewhere / "a.bin"), "a " + tag);
    EXPECT_EQ(readText(real / "summary.json"), "summary " + tag);
    EXPECT_EQ(sortedNames(elsewhere), (std::vector<std::string>{"a.bin"}));
  }
  EXPECT_TRUE(fs::is_symlink(root_ / "link"));
}

// Failures before the renames: the reason names the path, nothing is replaced and nothing new
// (temporaries, staging folders, parents) is left.
TEST_F(AtomicFolder, FailuresLeaveEverythingAsItWas) {
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  writeText(root_ / "file", "x");
  const fs::path existing = root_ / "existing";
  fs::create_directories(existing / "summary.json");  // a folder where a file goes
  writeText(existing / "a.bin", "old a");
  const fs::path kept = root_ / "kept";
  fs::create_directories(kept);
  writeText(kept / "a.bin", "old a");
  fs::create_directories(root_ / "ro");
  fs::permissions(root_ / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  const auto throwing = [](std::ostream&) { throw io::WriteError("the writer gave up"); };
  const struct {
    const char* what;
    fs::path dir;
    std::vector<io::FolderFile> files;
    bool unprivileged;
    std::string error;
  } cases[] = {
      {"folder is a file", root_ / "file", twoFiles("n"), false,
       "cannot write '" + (root_ / "file").string() + "': " + std::strerror(ENOTDIR)},
      {"parent is a file", root_ / "file" / "sub", twoFiles("n"), false,
       "cannot write '" + (root_ / "file" / "sub").string() + "': " + std::strerror(ENOTDIR)},
      {"a file's name is a folder", existing, twoFiles("n"), false,
       "cannot write '" + (existing / "summary.json").string() + "': " + std::strerror(EISDIR)},
      {"a writer fails in a new folder",
       root_ / "p" / "q" / "new",
       {{"a.bin", text("a")}, {"b.bin", throwing}},
       false,
       "the writer gave up"},
      {"a writer fails in an existing folder",
       kept,
       {{"a.bin", text("a")}, {"b.bin", throwing}},
       false,
       "the writer gave up"},
      {"unwritable parent", root_ / "ro" / "dump", twoFiles("n"), true,
       "cannot write '" + (root_ / "ro" / "dump").string() + "': " + std::strerror(EACCES)},
  };
  const std::vector<std::string> before = sortedNames(root_);
  for (const auto& c : cases) {
    const std::string error = inChild({c.unprivileged, -1}, [&] {
      return errorOf([&] { io::writeFolderAtomic(c.dir.string(), c.files); });
    });
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(sortedNames(root_), before) << c.what;
    EXPECT_EQ(readText(root_ / "file"), "x") << c.what;
    EXPECT_EQ(sortedNames(existing), (std::vector<std::string>{"a.bin", "summary.json"})) << c.what;
    EXPECT_EQ(readText(existing / "a.bin"), "old a") << c.what;
    EXPECT_EQ(sortedNames(kept), (std::vector<std::string>{"a.bin"})) << c.what;
    EXPECT_EQ(readText(kept / "a.bin"), "old a") << c.what;
    EXPECT_TRUE(sortedNames(root_ / "ro").empty()) << c.what;
  }
}

}  // namespace
