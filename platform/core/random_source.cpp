// The game's random source: a 624-word MT19937 with its own seeding (word 0 the
// seed truncated toward zero, mod 2^32; word i = word(i-1) * 1664525 +
// 1013904223 mod 2^32), standard generation and tempering, each value the
// 32-bit output / 2^32. A test rig may supply values through the random hook.
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/core.h"

namespace screen {

namespace {

// MT19937 from a state given whole: the 624 words of this source's seeding,
// then the standard twist (its next output comes from a fresh twist, as
// after the reference seeding) and tempering. std::mt19937 takes a state only
// through a stream, and a stream brings the whole locale machinery into the
// page's module, a third of its code.
class Twister {
 public:
  explicit Twister(std::uint32_t first_word) {
    std::uint32_t word = first_word;
    for (std::uint32_t& w : state_) {
      w = word;
      word = word * 1664525u + 1013904223u;
    }
  }

  std::uint32_t operator()() {
    if (next_ == SIZE) twist();
    std::uint32_t y = state_[next_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    return y ^ (y >> 18);
  }

 private:
  static constexpr std::size_t SIZE = 624;
  static constexpr std::size_t SHIFT = 397;

  // In place, word by word: the words past SIZE - SHIFT mix in ones already
  // twisted, as the reference's do.
  void twist() {
    for (std::size_t i = 0; i < SIZE; ++i) {
      const std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % SIZE] & 0x7fffffffu);
      state_[i] = state_[(i + SHIFT) % SIZE] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    }
    next_ = 0;
  }

  std::array<std::uint32_t, SIZE> state_{};
  std::size_t next_ = SIZE;
};

Twister generator(0);
double last_value = 0.0;
std::atomic<core::RandomHook> random_hook{nullptr};

// The seed truncated toward zero, as a 32-bit word (mod 2^32). Values beyond
// what a double can hold as an integer are already integers; NaN and the
// infinities have no integer part and give 0.
std::uint32_t seed_word(double seed) {
  if (!std::isfinite(seed)) return 0;
  constexpr double TWO_32 = 4294967296.0;
  double word = std::fmod(std::trunc(seed), TWO_32);  // exact, in (-2^32, 2^32)
  if (word < 0) word += TWO_32;
  return static_cast<std::uint32_t>(word);
}

}  // namespace

void seed_random(double seed) { generator = Twister(seed_word(seed)); }

double next_random() {
  double value = 0.0;
  auto hook = random_hook.load();
  if (!(hook && hook(value))) value = static_cast<double>(generator()) / 4294967296.0;
  last_value = value;
  return value;
}

double last_random() { return last_value; }

namespace core {

void set_random_hook(RandomHook hook) { random_hook.store(hook); }

void reset_random() {
  generator = Twister(0);
  last_value = 0.0;
  random_hook.store(nullptr);
}

}  // namespace core

}  // namespace screen
