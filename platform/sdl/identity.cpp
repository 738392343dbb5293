// Keeps what main() registers for the window and names the window after the
// executable.
#include "sdl/identity.h"

#include <unistd.h>

#include <cerrno>

#include "platform/screen.h"

namespace screen {
namespace {

const char* registered_app_id = "";
sdl::Icon registered_icon;

}  // namespace

void register_app_id(const char* app_id) { registered_app_id = app_id != nullptr ? app_id : ""; }

void register_window_icon(const std::uint8_t* rgba, int width, int height) {
  registered_icon =
      rgba != nullptr && width > 0 && height > 0 ? sdl::Icon{rgba, width, height} : sdl::Icon{};
}

namespace sdl {

const char* app_id() { return registered_app_id; }

Icon window_icon() { return registered_icon; }

std::string caption() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string name = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                                : std::string(program_invocation_name);
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace sdl
}  // namespace screen
