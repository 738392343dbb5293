// The icon picture and our PNG writer. The writer is checked against an
// independent decoder (ImageMagick's), on images of many sizes and kinds of
// content: rows of noise, flat runs and copies of earlier rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "art/icon.h"
#include "art/png.h"

namespace {

struct Rgba {
  int r, g, b, a;
};

class Icon {
 public:
  explicit Icon(int size) : size_(size), bytes_(static_cast<std::size_t>(size) * size * 4) {
    draw_icon(size, bytes_.data());
  }
  Rgba at(int x, int y) const {
    const std::uint8_t* p = &bytes_[(static_cast<std::size_t>(y) * size_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  int size() const { return size_; }

 private:
  int size_;
  std::vector<std::uint8_t> bytes_;
};

bool is_white(Rgba c) { return c.a == 255 && c.r > 230 && c.g > 230 && c.b > 230; }
bool is_black(Rgba c) { return c.a == 255 && c.r < 25 && c.g < 25 && c.b < 25; }
bool is_yellow(Rgba c) { return c.a == 255 && c.r > 200 && c.g > 200 && c.b < 140; }

class IconAtSize : public ::testing::TestWithParam<int> {};

// Read down every column: the pillar is the set of columns that are white at
// the top of the tile; within it there must be one black run (the gap) and
// the yellow arc must cross that run, never the white.
TEST_P(IconAtSize, ArcPassesThroughThePillarsGap) {
  const Icon icon(GetParam());
  const int n = icon.size();
  const int top = n / 8;  // above the gap, clear of the rounded corners
  int pillar_columns = 0, arc_in_gap = 0;
  for (int x = n / 8; x < n - n / 8; ++x) {
    if (!is_white(icon.at(x, top))) continue;
    ++pillar_columns;
    int runs = 0;
    bool in_run = false;
    for (int y = top; y < n * 3 / 4; ++y) {
      const Rgba c = icon.at(x, y);
      const bool dark = !is_white(c);
      if (dark && !in_run) ++runs;
      in_run = dark;
      if (is_yellow(c)) ++arc_in_gap;
    }
    EXPECT_EQ(runs, 1) << "column " << x << " of the pillar should have exactly one gap";
  }
  EXPECT_GE(pillar_columns, n / 16) << "the pillar is too thin to read";
  EXPECT_GT(arc_in_gap, 0) << "the yellow arc does not cross the gap";
}

TEST_P(IconAtSize, BlackTileWithTransparentCornersAndGround) {
  const Icon icon(GetParam());
  const int n = icon.size();
  // The rounded corners: at 16 px a corner pixel still catches one sample.
  EXPECT_LT(icon.at(0, 0).a, 32);
  EXPECT_LT(icon.at(n - 1, n - 1).a, 32);
  EXPECT_TRUE(is_black(icon.at(n / 5, n / 5)));
  // The ground: some row in the lower part is white from side to side.
  bool ground = false;
  for (int y = n / 2; y < n && !ground; ++y) {
    bool row = true;
    for (int x = n / 4; x < n - n / 4; ++x) row = row && is_white(icon.at(x, y));
    ground = row;
  }
  EXPECT_TRUE(ground);
}

// On a dark panel a black tile would vanish into it: walking in from the
// middle of each side, past a clear margin, the first solid pixel must show
// light over black.
TEST_P(IconAtSize, LightRimAndMarginShowTheTileOnBlack) {
  const Icon icon(GetParam());
  const int n = icon.size(), mid = n / 2;
  const struct {
    int x, y, dx, dy;
  } sides[] = {{0, mid, 1, 0}, {n - 1, mid, -1, 0}, {mid, 0, 0, 1}, {mid, n - 1, 0, -1}};
  for (const auto& side : sides) {
    EXPECT_EQ(icon.at(side.x, side.y).a, 0) << "no clear margin at " << side.x << "," << side.y;
    int x = side.x, y = side.y;
    for (int step = 0; step < mid && icon.at(x, y).a < 128; ++step) {
      x += side.dx;
      y += side.dy;
    }
    const Rgba c = icon.at(x, y);
    const int over_black = (c.r + c.g + c.b) * c.a / (3 * 255);
    EXPECT_GE(over_black, 100) << "the rim at " << x << "," << y << " is too dark on black";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconAtSize, ::testing::Values(16, 32, 48, 64, 128, 256));

// --- PNG writer against ImageMagick --------------------------------------

class Decoder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/setup.sh installs it)";
    }
    char name[] = "/tmp/upswing-png-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    if (!dir_.empty() && std::system(("rm -rf '" + dir_ + "'").c_str()) != 0) {
      ADD_FAILURE() << "could not remove " << dir_;
    }
  }

  // Writes the file and returns ImageMagick's reading of it as raw bytes in
  // `format` ("rgba" or "rgb").
  std::vector<std::uint8_t> round_trip(const std::vector<std::uint8_t>& file,
                                       const std::string& format) {
    const std::string png = dir_ + "/image.png", raw = dir_ + "/image.raw";
    EXPECT_TRUE(png::write_file(png, file));
    const std::string cmd = "convert '" + png + "' -depth 8 " + format + ":'" + raw + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir_;
};

// Noise, flat runs and copies of earlier rows (near and up to ~40 KiB back):
// long and short repeats, near and far, and bytes that do not repeat.
std::vector<std::uint8_t> mixed_rgba(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> p(static_cast<std::size_t>(width) * height * 4);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = &p[y * row];
    switch (random() % 4) {
      case 0:  // noise
        for (std::size_t i = 0; i < row; ++i) out[i] = static_cast<std::uint8_t>(random());
        break;
      case 1:  // one flat colour
        for (std::size_t i = 0; i < row; ++i) out[i] = static_cast<std::uint8_t>(i % 4 * 60);
        break;
      default: {  // a copy of some earlier row, then a little noise
        const int from = y == 0 ? 0 : static_cast<int>(random() % y);
        for (std::size_t i = 0; i < row; ++i) out[i] = y == 0 ? 0 : p[from * row + i];
        out[random() % row] ^= 0x5A;
      }
    }
  }
  return p;
}

TEST_F(Decoder, RgbaImagesComeBackByteForByte) {
  const struct {
    int width, height;
    unsigned seed;
  } cases[] = {{1, 1, 1}, {3, 2, 2}, {48, 48, 3}, {257, 131, 4}, {640, 96, 5}};
  for (const auto& c : cases) {
    const auto pixels = mixed_rgba(c.width, c.height, c.seed);
    EXPECT_EQ(round_trip(png::encode_rgba(c.width, c.height, pixels.data()), "rgba"), pixels)
        << c.width << " x " << c.height;
  }
}

TEST_F(Decoder, IconFilesHoldTheIcon) {
  for (int size : {48, 256}) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    draw_icon(size, pixels.data());
    EXPECT_EQ(round_trip(png::encode_rgba(size, size, pixels.data()), "rgba"), pixels) << size;
  }
}

TEST_F(Decoder, IndexedImagesComeBackThroughTheirPalette) {
  const std::vector<png::Rgb> palette = {{0, 0, 0}, {255, 255, 255}, {255, 255, 85}, {0, 0, 170}};
  const int width = 640, height = 480;
  std::mt19937 random(7);
  std::vector<std::uint8_t> indexes(width * height);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    indexes[i] = static_cast<std::uint8_t>(i % 640 < 300 ? (i / 640) % 2 : random() % 4);
  }
  std::vector<std::uint8_t> expected;
  for (std::uint8_t i : indexes) {
    expected.insert(expected.end(), {palette[i].r, palette[i].g, palette[i].b});
  }
  EXPECT_EQ(round_trip(png::encode_indexed(width, height, indexes.data(), palette), "rgb"),
            expected);
}

TEST(PngWriter, FlatPicturesCompress) {
  // A title-like screen must not be stored raw: that would put ~300 KB per
  // screenshot into the repository.
  std::vector<std::uint8_t> indexes(640 * 480, 0);
  for (int x = 100; x < 540; ++x) indexes[240 * 640 + x] = 1;
  const auto file = png::encode_indexed(640, 480, indexes.data(), {{0, 0, 0}, {255, 255, 255}});
  EXPECT_LT(file.size(), 4000u);
}

}  // namespace
