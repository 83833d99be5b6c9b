// An installed geolume (cmake --install into a prefix) and copies of it run on their own: the
// program finds its module and the host's libraries relative to itself, so the installed prefix
// may be moved, and a program copied with its module beside it runs too. The installed files
// point at nothing in the build folder (read with readelf).
#include <string>

#include "tests/cli/cli_run.h"

namespace {

const std::string kStatus =
    " --set terrain.resolution=16 --set terrain.erosionIters=0 --set terrain.droplets=0"
    " --set terrain.useGPU=off status";

class InstallCli : public cli::TempFolderTest {
 protected:
  std::pair<int, std::string> sh(const std::string& command) {
    return cli::shellIn(root_, command);
  }
  void expectStatus(const std::string& program) {
    SCOPED_TRACE(program);
    const auto [code, out] = sh("cd / && '" + program + "'" + kStatus);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out.rfind("16 x 16 viewport grid (66.67 units per cell) solved on CPU in ", 0), 0u)
        << out;
  }
};

TEST_F(InstallCli, InstalledMovedAndCopiedProgramsRunStatus) {
  const auto [installed, log] = sh("cmake --install '" GEOLUME_BINARY_DIR "' --prefix prefix");
  ASSERT_EQ(installed, 0) << log;
  for (const char* file : {"bin/geolume", "lib/orvashel-geolume/OrvashelGeolume.dlo",
                           "lib/orvashel-geolume/libgeolume_host.so"})
    EXPECT_TRUE(cli::fs::is_regular_file(root_ / "prefix" / file)) << file;
  // Nothing installed looks into the build folder for its libraries.
  const auto [dyn, text] =
      sh("readelf -d prefix/bin/geolume prefix/lib/orvashel-geolume/OrvashelGeolume.dlo | grep -E "
         "'RPATH|RUNPATH'");
  EXPECT_EQ(text.find(GEOLUME_BINARY_DIR), std::string::npos) << text;
  EXPECT_NE(text.find("$ORIGIN"), std::string::npos) << text;
  expectStatus((root_ / "prefix" / "bin" / "geolume").string());

  // The whole prefix moved elsewhere.
  ASSERT_EQ(sh("mv prefix moved").first, 0);
  expectStatus((root_ / "moved" / "bin" / "geolume").string());

  // The program copied with its module beside it.
  ASSERT_EQ(sh("mkdir copy && cp '" GEOLUME_BINARY_DIR "/geolume' '" GEOLUME_BINARY_DIR
               "/OrvashelGeolume.dlo' copy/")
                .first,
            0);
  expectStatus((root_ / "copy" / "geolume").string());
}

}  // namespace
