// The host's bitmap manager (16-bit bitmaps filled a row at a time, written as PNG through the
// installed file output, other formats refused when the output opens) and its progress bar
// (records, display, cancel button).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "host/bitmap.h"
#include "host/core.h"
#include "host/file_output.h"
#include "host/png_image.h"
#include "io/atomic_write.h"
#include "tests/cli/cli_run.h"

namespace {

namespace fs = std::filesystem;

class BitmapOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The output is a process-wide setting, so TearDown removes it again to keep it from leaking
    // into other tests.
    setHostFileOutput([](const std::string& path, const HostFileFill& fill) {
      geolume::io::writeFileAtomic(path, fill);
    });
  }
  void TearDown() override { setHostFileOutput(nullptr); }
  cli::TempFolder tmp_{"bitmap"};
};

TEST_F(BitmapOutput, RowsAreWrittenAs16BitRgb) {
  const fs::path file = tmp_.path() / "out.png";
  const BitmapInfo info(BitmapType::kTrueColor, 3, 2, file.string());
  std::unique_ptr<Bitmap> bm(TheManager().Create(info));
  ASSERT_TRUE(bm);
  // The alpha values differ on purpose: the file stores RGB only, so each pixel reads back with
  // alpha 65535.
  const BitmapPixel row0[3] = {{0, 1, 65535, 65535}, {0x0102, 0xFFFE, 7, 0}, {9, 9, 9, 9}};
  const BitmapPixel row1[2] = {{100, 200, 300, 65535}, {65535, 0, 0, 65535}};
  EXPECT_TRUE(bm->PutPixels(0, 0, 3, row0));
  // The span starts at column 1, so pixel (0, 1) is never set and has to read back as black.
  EXPECT_TRUE(bm->PutPixels(1, 1, 2, row1));
  // Spans outside the bitmap are refused whole.
  EXPECT_FALSE(bm->PutPixels(2, 1, 2, row1));
  // The bitmap is 3 x 2, so row 2 is one past the last.
  EXPECT_FALSE(bm->PutPixels(0, 2, 1, row1));
  EXPECT_FALSE(bm->PutPixels(-1, 0, 1, row1));
  ASSERT_TRUE(bm->OpenOutput(info));
  ASSERT_TRUE(bm->Write(info)) << bm->lastError();
  bm->Close(info);
  EXPECT_FALSE(bm->Write(info));  // closed

  FloatImage im;
  std::string error;
  ASSERT_TRUE(readPng(file.string(), im, &error)) << error;
  ASSERT_EQ(im.width, 3);
  ASSERT_EQ(im.height, 2);
  auto word = [&](int x, int y, int c) {
    // Adding 0.5 rounds to the nearest step; plain truncation could turn a sample that lands just
    // under 1 into 0.
    return int(im.rgba[(size_t(y) * 3 + x) * 4 + c] * 65535.0f + 0.5f);
  };
  const int want[2][3][4] = {{{0, 1, 65535, 65535}, {0x0102, 0xFFFE, 7, 65535}, {9, 9, 9, 65535}},
                             {{0, 0, 0, 65535}, {100, 200, 300, 65535}, {65535, 0, 0, 65535}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(word(x, y, c), want[y][x][c]) << x << "," << y;
  // The samples as the file stores them: 16-bit RGB (colour type 2), big-endian.
  const std::string bytes = cli::readText(file);
  // The 8-byte signature, the chunk's length and type, and the width and height take 24 bytes, so
  // byte 24 is the bit depth, 16, and byte 25 the colour type, 2.
  EXPECT_EQ(bytes.substr(24, 2), std::string("\x10\x02", 2));
}

TEST_F(BitmapOutput, OnlyPngIsWritten) {
  const BitmapInfo bad(BitmapType::kTrueColor, 4, 4, (tmp_.path() / "out.tga").string());
  // Creating a bitmap for a .tga name works; the format is refused only when the output opens.
  std::unique_ptr<Bitmap> bm(TheManager().Create(bad));
  ASSERT_TRUE(bm);
  // Only the extension of the last path part counts, in any letter case: "dir.png/out" is refused
  // and "OUT.PnG" accepted.
  for (const char* name : {"out.tga", "out.jpg", "out", "dir.png/out", "OUT.PnG"}) {
    const BitmapInfo info(BitmapType::kTrueColor, 4, 4, (tmp_.path() / name).string());
    EXPECT_EQ(bm->OpenOutput(info), std::string(name) == "OUT.PnG") << name;
  }
  EXPECT_FALSE(bm->Write(bad));
  // OUT.PnG was opened but never written, so opening alone must not create a file.
  EXPECT_TRUE(cli::sortedNames(tmp_.path()).empty());
  EXPECT_EQ(TheManager().Create(BitmapInfo(BitmapType::kTrueColor, 0, 4, "x.png")), nullptr);
}

TEST_F(BitmapOutput, WithoutAFileOutputNothingIsWritten) {
  setHostFileOutput(nullptr);
  const fs::path file = tmp_.path() / "out.png";
  const BitmapInfo info(BitmapType::kTrueColor, 2, 2, file.string());
  std::unique_ptr<Bitmap> bm(TheManager().Create(info));
  // Opening still succeeds here; the missing file output shows only at Write.
  ASSERT_TRUE(bm->OpenOutput(info));
  EXPECT_FALSE(bm->Write(info));
  EXPECT_NE(bm->lastError().find("no file output"), std::string::npos) << bm->lastError();
  EXPECT_FALSE(fs::exists(file));
}

struct Recorder : ProgressDisplay {
  std::vector<std::string> events;
  void started(const std::string& t) override { events.push_back("start " + t); }
  void updated(int p, const std::string& c) override {
    events.push_back(std::to_string(p) + " " + c);
  }
  void ended() override { events.push_back("end"); }
};

TEST(ProgressBar, RecordsCallsAndPassesThemToTheDisplay) {
  ProgressBar& bar = GetCOREInterface()->progress();
  Recorder rec;
  bar.setDisplay(&rec);
  // The bar is shared by the whole process, so the counts are compared as differences from these.
  const int starts = bar.startCount(), ends = bar.endCount();
  // Set before the start to show that ProgressStart clears it.
  bar.SetCancel(true);
  bar.ProgressStart("Working");
  EXPECT_FALSE(bar.GetCancel());  // a new bar starts with its button released
  bar.ProgressUpdate(0, "one");
  bar.SetCancel(true);
  EXPECT_TRUE(bar.GetCancel());
  // Cancelling only raises a flag: this later update is still recorded and displayed.
  bar.ProgressUpdate(50, "two");
  bar.ProgressEnd();
  bar.ProgressEnd();  // closing a closed bar does nothing
  // rec is a local, so the shared bar must let go of it before the test returns.
  bar.setDisplay(nullptr);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start Working", "0 one", "50 two", "end"}));
  EXPECT_EQ(bar.startCount(), starts + 1);
  EXPECT_EQ(bar.endCount(), ends + 1);
  // An absolute count, unlike the starts and ends: the list must hold only this bar's updates.
  ASSERT_EQ(bar.updates().size(), 2u);
  EXPECT_EQ(bar.updates()[1].caption, "two");
  EXPECT_FALSE(bar.isOpen());
}

}  // namespace
