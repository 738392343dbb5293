// The random source against outputs of an independent MT19937 (CPython's,
// given the same 624 words of state) for this source's own seeding, and its
// repeat-last operation. Each value is a 32-bit output / 2^32.
#include <cmath>
#include <limits>

#include "page_fixture.h"

namespace {

constexpr double TWO_32 = 4294967296.0;

struct SeedCase {
  double seed;
  std::uint32_t first[3];  // outputs 1-3
  std::uint32_t after[4];  // outputs 624-627, across the second twist
};

// Word 0 of the state: 1 for 1.9, 4294967294 for -2.7 (truncated toward zero,
// mod 2^32), 12345 for 4294979641 (= 2^32 + 12345).
const SeedCase kSeeds[] = {
    {0, {1417766733, 1413209507, 2286996103}, {750487635, 1968666426, 378794928, 1752324490}},
    {1.9, {2036278952, 2285994594, 2752314166}, {1746686840, 458269587, 1615338914, 4217431445}},
    {12345.678,
     {214456958, 1679725369, 1766403005},
     {2389030245, 3848219186, 887404703, 3837182150}},
    {4294979641.0,
     {214456958, 1679725369, 1766403005},
     {2389030245, 3848219186, 887404703, 3837182150}},
    {-2.7, {2302592688, 3601669447, 1087858939}, {2857424337, 3573821911, 1766448140, 4010432971}},
    {1e20,  // 1e20 mod 2^32 = 1661992960
     {2197155280, 852397342, 3422190957},
     {2243131793, 2683089172, 632463608, 3808435670}},
    {86399.99,  // a clock reading just before midnight
     {759365297, 2124908242, 3480144920},
     {4264098574, 3112385671, 2962198604, 3255947132}},
};

class RandomSeeding : public ::testing::TestWithParam<SeedCase> {
 protected:
  void SetUp() override { headless::reset(); }
};

TEST_P(RandomSeeding, GivesTheReferenceOutputs) {
  const SeedCase& c = GetParam();
  screen::seed_random(c.seed);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(screen::next_random(), c.first[i] / TWO_32) << i + 1;
  for (int i = 4; i < 624; ++i) screen::next_random();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(screen::next_random(), c.after[i] / TWO_32) << 624 + i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSeeding, ::testing::ValuesIn(kSeeds));

TEST(Random, SeedsWithoutAnIntegerPartActAsZero) {
  for (double seed :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -0.5}) {
    headless::reset();
    screen::seed_random(seed);
    EXPECT_EQ(screen::next_random(), 1417766733 / TWO_32) << seed;
  }
}

TEST(Random, LastRandomRepeatsWithoutDrawing) {
  headless::reset();
  EXPECT_EQ(screen::last_random(), 0.0);
  screen::seed_random(1);
  const double first = screen::next_random();
  EXPECT_EQ(screen::last_random(), first);
  EXPECT_EQ(screen::last_random(), first);
  EXPECT_EQ(screen::next_random(), 2285994594 / TWO_32);  // repeating drew nothing
  EXPECT_EQ(screen::last_random(), 2285994594 / TWO_32);
}

TEST(Random, ReseedingStartsTheSequenceAgain) {
  headless::reset();
  screen::seed_random(12345);
  screen::next_random();
  screen::seed_random(12345);
  EXPECT_EQ(screen::next_random(), 214456958 / TWO_32);
}

TEST(Random, ValuesStayInTheUnitInterval) {
  headless::reset();
  screen::seed_random(3);
  for (int i = 0; i < 10000; ++i) {
    const double v = screen::next_random();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

}  // namespace
