// The game thread's handshake with the main thread: what the game asks of the
// window (open it, hide the pointer) and the answers, plus the end of the
// game. Plain data guarded by core::lock(), signalled through changed().
#pragma once

#include <condition_variable>

namespace screen::desktop {

struct Requests {
  bool serving = false;  // run_platform() is running
  bool open_wanted = false;
  bool open_answered = false;
  bool open_result = false;
  bool window_open = false;
  bool hide_pointer = false;
  bool game_done = false;
  int game_status = 0;  // the game's exit status, once game_done
};

// Both guarded by core::lock().
Requests& requests();
std::condition_variable& requests_changed();

}  // namespace screen::desktop
