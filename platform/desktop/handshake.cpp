// The one set of requests between the game thread and the main thread.
#include "desktop/handshake.h"

namespace screen::desktop {

Requests& requests() {
  static Requests the_requests;
  return the_requests;
}

std::condition_variable& requests_changed() {
  static std::condition_variable changed;
  return changed;
}

}  // namespace screen::desktop
