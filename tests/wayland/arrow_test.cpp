// The title bar's arrow read from cursor themes the test writes itself: the
// size nearest the one asked for, themes inherited, and files that are not
// cursors passed over.
#include "linux/wayland/arrow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using screen::native::wayland::Arrow;
using screen::native::wayland::plain_arrow;
using screen::native::wayland::theme_arrow;

// Appends the word low byte first, whatever the byte order of the machine running the test:
// 0x10000 goes out as 00 00 01 00.
void put(std::string& out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

// An Xcursor file with one square image of each nominal size, every pixel
// of the image of size n the value n, its hot spot at (n / 4, n / 8).
std::string cursor_file(const std::vector<std::uint32_t>& sizes) {
  std::string out;
  put(out, 0x72756358);  // "Xcur"
  put(out, 16);
  put(out, 0x10000);
  put(out, static_cast<std::uint32_t>(sizes.size()));
  // Offset of the first image, past the 16-byte header and one 12-byte table entry per size. For
  // {24, 32} it is 40, and the second image's is 40 + 36 + 4 * 576 = 2380. The table is written
  // before the images, so these offsets must match what the second loop appends.
  std::uint32_t at = 16 + 12 * static_cast<std::uint32_t>(sizes.size());
  for (std::uint32_t n : sizes) {
    put(out, 0xfffd0002);
    put(out, n);
    put(out, at);
    at += 36 + 4 * n * n;
  }
  for (std::uint32_t n : sizes) {
    // Nine words, the 36 bytes counted above; adding or dropping one would shift the later images
    // off their table offsets.
    for (std::uint32_t word : {36u, 0xfffd0002u, n, 1u, n, n, n / 4, n / 8, 50u}) put(out, word);
    for (std::uint32_t i = 0; i < n * n; ++i) put(out, n);
  }
  return out;
}

class Themes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "arrow-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs the string's own writable buffer, and root_
    // is set only once it has succeeded.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root_ = name;
    folders_ = {(root_ / "home").string(), (root_ / "system").string()};
  }
  void TearDown() override { fs::remove_all(root_); }

  // Takes a path relative to root_. An existing file is replaced, and the stream closes at the end
  // of the statement, before theme_arrow reads the file.
  void write(const std::string& where, const std::string& bytes) {
    const fs::path path = root_ / where;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path root_;
  std::vector<std::string> folders_;
};

TEST_F(Themes, TheSizeNearestTheOneAsked) {
  write("system/plain/cursors/left_ptr", cursor_file({24, 32, 48}));
  // 40 lies 8 from both 32 and 48, and the smaller is expected; 96 is past the largest, which then
  // serves.
  const struct {
    int asked;
    int got;
  } cases[] = {{24, 24}, {20, 24}, {30, 32}, {40, 32}, {45, 48}, {96, 48}};
  for (const auto& c : cases) {
    const Arrow arrow = theme_arrow("plain", c.asked, folders_);
    ASSERT_EQ(arrow.width, c.got) << c.asked;
    EXPECT_EQ(arrow.height, c.got);
    EXPECT_EQ(arrow.hot_x, c.got / 4);
    EXPECT_EQ(arrow.hot_y, c.got / 8);
    EXPECT_EQ(arrow.argb.size(), static_cast<std::size_t>(c.got * c.got));
    EXPECT_EQ(arrow.argb.back(), static_cast<std::uint32_t>(c.got));
  }
}

TEST_F(Themes, InheritedThemesAndTheFirstFolderThatHasIt) {
  write("home/mine/index.theme", "[Icon Theme]\nName=Mine\nInherits=missing;base\n");
  write("system/base/cursors/left_ptr", cursor_file({32}));
  // Two steps to the cursor, default to mine to base, with spaces around the equals sign that the
  // other index files lack.
  write("system/default/index.theme", "[Icon Theme]\nInherits = mine\n");
  EXPECT_EQ(theme_arrow("mine", 24, folders_).width, 32);
  EXPECT_EQ(theme_arrow(nullptr, 24, folders_).width, 32) << "no theme named: 'default'";
  write("home/base/cursors/left_ptr", cursor_file({24}));
  EXPECT_EQ(theme_arrow("mine", 24, folders_).width, 24) << "the home folder's comes first";
  // A theme that inherits itself is looked through once.
  write("home/loop/index.theme", "[Icon Theme]\nInherits=loop\n");
  EXPECT_EQ(theme_arrow("loop", 24, folders_).width, 0);
}

TEST_F(Themes, WhatIsNoCursorIsPassedOver) {
  const std::string good = cursor_file({24});
  std::string bad_magic = good;
  bad_magic[0] = 'x';
  std::string huge = cursor_file({24});
  // The image starts at 16 + 12 = 28, its width is the fifth word (16 bytes on) and byte 3 is the
  // top one: index 47 turns 24 into 0x7F000018.
  huge[16 + 12 + 16 + 3] = 0x7F;  // the image's width's top byte: far past what a cursor is
  const std::string cases[] = {"", "Xcur", bad_magic, good.substr(0, good.size() - 1), huge};
  for (const std::string& bytes : cases) {
    write("home/broken/cursors/left_ptr", bytes);
    write("home/broken/index.theme", "[Icon Theme]\nInherits=fallback\n");
    write("system/fallback/cursors/left_ptr", cursor_file({48}));
    // 48 can only come from the fallback, as the broken files are built from a 24 image.
    EXPECT_EQ(theme_arrow("broken", 24, folders_).width, 48) << bytes.size() << " bytes";
  }
  EXPECT_EQ(theme_arrow("nowhere", 24, folders_).width, 0);
}

TEST(PlainArrow, BlackEdgedInWhiteInWholeBlocks) {
  const Arrow one = plain_arrow(1);
  const Arrow two = plain_arrow(2);
  ASSERT_GT(one.width, 0);
  EXPECT_EQ(two.width, 2 * one.width);
  EXPECT_EQ(two.height, 2 * one.height);
  EXPECT_EQ(one.argb[0], 0xFF000000u);  // the tip, the hot spot
  EXPECT_EQ(one.hot_x, 0);
  EXPECT_EQ(one.hot_y, 0);
  for (int y = 0; y < two.height; ++y) {
    for (int x = 0; x < two.width; ++x) {
      // Pixel (5, 3) at scale 2 must equal (2, 1) at scale 1: integer division maps each 2 x 2
      // block to one source pixel.
      EXPECT_EQ(two.argb[static_cast<std::size_t>(y) * two.width + x],
                one.argb[static_cast<std::size_t>(y / 2) * one.width + x / 2]);
    }
  }
}

}  // namespace
