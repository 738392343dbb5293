// Telling Alt+F4 from the close button. Under a window manager Alt+F4 never
// reaches us as a key: the manager takes F4 and sends the same close request
// its close button sends. What we do see is our own Alt going down and, if
// the manager is quick, still down when the request arrives; if it is slow,
// an Alt tapped with no other key of ours in between, just before.
#pragma once

#include <cstdint>

namespace screen::desktop {

class AltF4Watch {
 public:
  // A close request this soon after the Alt+F4 it stands for is still it.
  static constexpr std::uint32_t WINDOW_MS = 1000;

  // Key events as they arrive, with their time stamps in milliseconds.
  void key_down(bool is_alt, bool is_f4, bool alt_held, std::uint32_t ms);
  void key_up(bool is_alt, std::uint32_t ms);
  // Whether a close request arriving now is an Alt+F4 (to be swallowed).
  bool close_is_alt_f4(bool alt_held, std::uint32_t ms);

 private:
  bool alt_alone_ = false;  // Alt is down and no other key came since
  bool alt_tapped_ = false;
  std::uint32_t alt_tapped_at_ = 0;
  bool f4_seen_ = false;  // an Alt+F4 came to us as keys (no window manager)
  std::uint32_t f4_at_ = 0;
};

}  // namespace screen::desktop
