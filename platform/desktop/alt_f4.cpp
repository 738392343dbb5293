// The Alt+F4 heuristics of alt_f4.h.
#include "desktop/alt_f4.h"

namespace screen::desktop {

void AltF4Watch::key_down(bool is_alt, bool is_f4, bool alt_held, std::uint32_t ms) {
  if (is_alt) {
    alt_alone_ = true;
    return;
  }
  alt_alone_ = false;
  alt_tapped_ = false;
  if (is_f4 && alt_held) {
    f4_seen_ = true;
    f4_at_ = ms;
  }
}

void AltF4Watch::key_up(bool is_alt, std::uint32_t ms) {
  if (!is_alt) return;
  if (alt_alone_) {
    alt_tapped_ = true;
    alt_tapped_at_ = ms;
  }
  alt_alone_ = false;
}

bool AltF4Watch::close_is_alt_f4(bool alt_held, std::uint32_t ms) {
  const bool alt_f4 = alt_held || (f4_seen_ && ms - f4_at_ < WINDOW_MS) ||
                      (alt_tapped_ && ms - alt_tapped_at_ < WINDOW_MS);
  // One Alt+F4, one request: its Alt going up later is no tap of its own.
  alt_alone_ = false;
  f4_seen_ = false;
  alt_tapped_ = false;
  return alt_f4;
}

}  // namespace screen::desktop
