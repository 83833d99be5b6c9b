// The atomic file write as a hostile neighbour and a failing system see it: names planted where
// the temporary will go cannot redirect the write, long final names work, links are written
// through and kept (or replaced, when asked), modes follow the umask or the replaced file, and
// every failure names the path and the system's reason, keeps the old file and leaves no temporary
// behind.
#include <sys/stat.h>

#include <cstring>

#include "io/atomic_write.h"
#include "tests/io/io_test.h"

namespace {

namespace fs = std::filesystem;
namespace io = geolume::io;
using namespace iotest;

std::string reason(int err) {
  return std::strerror(err);
}

class AtomicWrite : public cli::TempFolderTest {
 protected:
  // A fresh folder under the test's root, named tag + number (appended: + on a literal trips a
  // false -Wrestrict in GCC 12).
  fs::path folder(const std::string& tag, size_t number = 0) {
    const fs::path p = root_ / std::string(tag).append(std::to_string(number));
    fs::create_directories(p);
    return p;
  }
};

TEST_F(AtomicWrite, TemporaryNamesAreShortAndDrawnAtRandom) {
  EXPECT_EQ(io::temporaryName(kFirstDraw).size(), 26u);
  EXPECT_EQ(io::temporaryName(0).rfind(".geolume-", 0), 0u);
  EXPECT_NE(io::temporaryName(kFirstDraw), io::temporaryName(kSecondDraw));
  // Two draws of 64 random bits agreeing is a broken source, not luck.
  EXPECT_NE(io::randomNameBits(), io::randomNameBits());
}

// Whatever sits at the name the write tries first (a link to a file, a link to nowhere, a file),
// and the fixed names older writers used, the write goes to a fresh name and nothing planted or
// pointed at changes.
TEST_F(AtomicWrite, PlantedNamesCannotRedirectTheWrite) {
  const std::string first = io::temporaryName(kFirstDraw);
  // Older writers used "<final>.tmp<pid>".
  const std::string pidName = std::string("out.bin.tmp").append(std::to_string(::getpid()));
  const struct {
    const char* what;
    std::vector<std::string> planted;  // names in the folder
    bool asLink;                       // links to the victim (or to nowhere); else plain files
    bool dangling;
  } cases[] = {
      {"link to a file at the first name", {first}, true, false},
      {"link to nowhere at the first name", {first}, true, true},
      {"file at the first name", {first}, false, false},
      {"links at fixed names", {pidName, "out.bin.tmp"}, true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path dir = folder("case", n), victims = folder("v", n);
    ++n;
    const fs::path victim = victims / (c.dangling ? "made-through-link" : "victim");
    if (!c.dangling) writeText(victim, "precious");
    for (const std::string& name : c.planted) {
      if (c.asLink)
        fs::create_symlink(victim, dir / name);
      else
        writeText(dir / name, "planted");
    }
    writeText(dir / "out.bin", "old");
    scriptDraws({kFirstDraw, kSecondDraw});
    EXPECT_EQ(errorOf([&] {
                io::writeFileAtomic((dir / "out.bin").string(), [](std::ostream& o) { o << "new"; },
                                    scriptedBits);
              }),
              "no error")
        << c.what;
    EXPECT_EQ(readText(dir / "out.bin"), "new") << c.what;
    if (c.dangling) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << c.what;
    } else {
      EXPECT_EQ(readText(victim), "precious") << c.what;
    }
    std::vector<std::string> expected = c.planted;
    expected.push_back("out.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedNames(dir), expected) << c.what;
    for (const std::string& name : c.planted) {
      EXPECT_EQ(fs::is_symlink(dir / name), c.asLink) << c.what;
      if (c.asLink) {
        EXPECT_EQ(fs::read_symlink(dir / name), victim) << c.what;
      } else {
        EXPECT_EQ(readText(dir / name), "planted") << c.what;
      }
    }
  }
}

// The exclusive create of files inside a fresh folder: whatever already has the name stays as it
// is and the write fails.
TEST_F(AtomicWrite, NewFilesAreNeverMadeThroughANameInUse) {
  const fs::path dir = folder("new"), victim = root_ / "victim";
  writeText(victim, "precious");
  fs::create_symlink(victim, dir / "link");
  fs::create_symlink(root_ / "nowhere", dir / "dangling");
  writeText(dir / "file", "mine");
  for (const char* name : {"link", "dangling", "file"}) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(errorOf([&] { io::writeNewFile(path, [](std::ostream& o) { o << "new"; }); }),
              "cannot write '" + path + "': " + reason(EEXIST))
        << name;
  }
  EXPECT_EQ(readText(victim), "precious");
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  EXPECT_EQ(readText(dir / "file"), "mine");
  io::writeNewFile((dir / "fresh").string(), [](std::ostream& o) { o << "new"; });
  EXPECT_EQ(readText(dir / "fresh"), "new");
}

TEST_F(AtomicWrite, EveryNameTakenFailsWithTheReason) {
  const fs::path dir = folder("taken"), victim = root_ / "victim";
  writeText(victim, "precious");
  fs::create_symlink(victim, dir / io::temporaryName(kFirstDraw));
  scriptDraws({kFirstDraw});  // every draw the same
  const std::string path = (dir / "out.bin").string();
  EXPECT_EQ(errorOf([&] {
              io::writeFileAtomic(
                  path, [](std::ostream& o) { o << "new"; }, scriptedBits);
            }),
            "cannot write '" + path + "': " + reason(EEXIST));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(readText(victim), "precious");
}

// Temporary names do not grow with the final name: names up to the 255-byte limit work, new and
// replaced.
TEST_F(AtomicWrite, LongFinalNames) {
  for (const size_t length : {250u, 255u}) {
    const fs::path dir = folder("long", length);
    const fs::path file = dir / (std::string(length - 4, 'n') + ".bin");
    ASSERT_EQ(file.filename().string().size(), length);
    for (const char* text : {"first", "second"}) {
      EXPECT_EQ(errorOf([&] { io::writeFileAtomic(file.string(), std::string_view(text)); }),
                "no error")
          << length;
      EXPECT_EQ(readText(file), text) << length;
    }
    EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{file.filename()})) << length;
  }
}

// A write onto a link replaces the file at the end of the links, beside it, and the links stay.
// kFollow writes through links and keeps them; kReplace puts the file in place of the link at
// the final name and leaves what it pointed at alone.
TEST_F(AtomicWrite, LinksAreWrittenThroughOrReplacedAsAsked) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // (link in "at", its text)
    const char* target;                                      // in "to"
    bool targetExists;
  } cases[] = {
      {"absolute link", {{"out", "@/real"}}, "real", true},
      {"relative link", {{"out", "../to/real"}}, "real", true},
      {"chain of links", {{"out", "hop"}, {"hop", "../to/real"}}, "real", true},
      {"link to a missing file", {{"out", "../to/new"}}, "new", false},
  };
  int n = 0;
  for (const io::FinalLink policy : {io::FinalLink::kFollow, io::FinalLink::kReplace})
    for (const auto& c : cases) {
      const bool follow = policy == io::FinalLink::kFollow;
      SCOPED_TRACE(std::string(c.what) + (follow ? ", followed" : ", replaced"));
      const fs::path base = folder("links", n++);
      const fs::path at = base / "at", to = base / "to";
      fs::create_directories(at);
      fs::create_directories(to);
      if (c.targetExists) writeText(to / c.target, "old");
      for (const auto& [name, text] : c.links)
        fs::create_symlink(text[0] == '@' ? (to.string() + text.substr(1)) : text, at / name);
      ASSERT_EQ(errorOf([&] {
                  io::writeFileAtomic((at / "out").string(), std::string_view("new"), policy);
                }),
                "no error");
      if (follow) {
        EXPECT_EQ(readText(to / c.target), "new");
        EXPECT_FALSE(fs::is_symlink(to / c.target));
        EXPECT_EQ(sortedNames(to), (std::vector<std::string>{c.target}));
      } else {
        EXPECT_EQ(fs::exists(to / c.target), c.targetExists);
        if (c.targetExists) EXPECT_EQ(readText(to / c.target), "old");
        EXPECT_FALSE(fs::is_symlink(at / "out"));
        EXPECT_EQ(readText(at / "out"), "new");
      }
      for (const auto& [name, text] : c.links) {
        if (!follow && name == "out") continue;
        EXPECT_TRUE(fs::is_symlink(at / name));
        EXPECT_EQ(fs::read_symlink(at / name),
                  text[0] == '@' ? fs::path(to.string() + text.substr(1)) : fs::path(text));
      }
      EXPECT_TRUE(temporaries(at).empty());
    }
}

TEST_F(AtomicWrite, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode) {
  const struct {
    mode_t umask;
    int existingMode;  // -1: no file yet
    mode_t expected;
  } cases[] = {{022, -1, 0644},   {077, -1, 0600},   {002, -1, 0664},
               {022, 0640, 0640}, {077, 0604, 0604}, {022, 0755, 0755}};
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = folder("mode", n++) / "file";
    if (c.existingMode >= 0) {
      writeText(file, "old");
      ::chmod(file.c_str(), static_cast<mode_t>(c.existingMode));
    }
    const mode_t saved = ::umask(c.umask);
    const std::string error =
        errorOf([&] { io::writeFileAtomic(file.string(), std::string_view("new")); });
    ::umask(saved);
    ASSERT_EQ(error, "no error");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << c.umask << " " << c.existingMode;
    EXPECT_EQ(readText(file), "new");
  }
}

// Every failure is one line "cannot write '<path>': <reason>" and leaves no temporary. A folder
// the writer may not write to is tried as the user nobody when the tests run as root.
TEST_F(AtomicWrite, FailuresNameThePathAndTheSystemsReason) {
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  writeText(root_ / "file", "x");
  fs::create_directories(root_ / "dir");
  fs::create_directories(root_ / "ro");
  fs::permissions(root_ / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  fs::create_symlink("loop", root_ / "loop");
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0644), 0);
  const struct {
    const char* what;
    fs::path path;
    std::string reason;
    bool unprivileged;
  } cases[] = {
      {"missing folder", root_ / "missing" / "out.bin", reason(ENOENT), false},
      {"folder is a file", root_ / "file" / "out.bin", reason(ENOTDIR), false},
      {"final path is a folder", root_ / "dir", reason(EISDIR), false},
      {"unwritable folder", root_ / "ro" / "out.bin", reason(EACCES), true},
      {"link loop", root_ / "loop", reason(ELOOP), false},
      // Renaming over a pipe or device would replace the node, not write into it.
      {"final path is a pipe", root_ / "pipe", "not a regular file", false},
  };
  for (const auto& c : cases) {
    const std::string error = inChild({c.unprivileged, -1}, [&] {
      return errorOf([&] { io::writeFileAtomic(c.path.string(), std::string_view("new")); });
    });
    EXPECT_EQ(error, "cannot write '" + c.path.string() + "': " + c.reason) << c.what;
  }
  EXPECT_TRUE(fs::is_fifo(root_ / "pipe"));
  for (const char* dir : {"", "dir", "ro"}) EXPECT_TRUE(temporaries(root_ / dir).empty()) << dir;
  EXPECT_EQ(sortedNames(root_ / "ro"), std::vector<std::string>{});
  EXPECT_EQ(readText(root_ / "file"), "x");
}

// A write that fails part-way (the writer throws or fails its stream, the file outgrows the
// process's size limit, the folder refuses new files) leaves the old file as it was.
TEST_F(AtomicWrite, FailedWriteKeepsTheOldFile) {
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::string big(1 << 20, 'b');
  const struct {
    const char* what;
    io::WriteFill fill;
    ChildLimits limits;
    bool lockFolder;
    std::string error;  // expected what(); "<path>" stands for the file's path
  } cases[] = {
      {"writer throws",
       [](std::ostream&) { throw std::runtime_error("writer broke"); },
       {},
       false,
       "writer broke"},
      {"writer fails its stream",
       [](std::ostream& o) { o.setstate(std::ios::badbit); },
       {},
       false,
       "cannot write '<path>': write failed"},
      {"file outgrows the size limit",
       [&](std::ostream& o) { o << big; },
       {false, 4096},
       false,
       "cannot write '<path>': " + reason(EFBIG)},
      {"folder refuses new files",
       [&](std::ostream& o) { o << big; },
       {true, -1},
       true,
       "cannot write '<path>': " + reason(EACCES)},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path dir = folder("fail", n++), file = dir / "keep.bin";
    writeText(file, "old contents");
    fs::permissions(
        dir, c.lockFolder ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec
                          : fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::string error = inChild(
        c.limits, [&] { return errorOf([&] { io::writeFileAtomic(file.string(), c.fill); }); });
    std::string expected = c.error;
    if (const size_t at = expected.find("<path>"); at != std::string::npos)
      expected.replace(at, 6, file.string());
    EXPECT_EQ(error, expected) << c.what;
    EXPECT_EQ(readText(file), "old contents") << c.what;
    EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{"keep.bin"})) << c.what;
    fs::permissions(dir, fs::perms::owner_all);
  }
}

// PendingFile stages without touching the final file until commit; dropped, it leaves nothing.
TEST_F(AtomicWrite, PendingFileChangesNothingUntilCommitted) {
  const fs::path file = root_ / "staged.bin";
  writeText(file, "old");
  {
    io::PendingFile dropped(file.string(), [](std::ostream& o) { o << "dropped"; });
    EXPECT_EQ(readText(file), "old");
    EXPECT_EQ(readText(dropped.temporary()), "dropped");
  }
  EXPECT_EQ(sortedNames(root_), (std::vector<std::string>{"staged.bin"}));
  io::PendingFile kept(file.string(), [](std::ostream& o) { o << "kept"; });
  EXPECT_EQ(readText(file), "old");
  kept.commit();
  EXPECT_EQ(readText(file), "kept");
  EXPECT_TRUE(kept.temporary().empty());
  EXPECT_EQ(sortedNames(root_), (std::vector<std::string>{"staged.bin"}));
}

}  // namespace
