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
const char* registered_program_name = nullptr;

}  // namespace

void register_app_id(const char* app_id) { registered_app_id = app_id != nullptr ? app_id : ""; }

void register_window_icon(const std::uint8_t* rgba, int width, int height) {
  registered_icon =
      rgba != nullptr && width > 0 && height > 0 ? sdl::Icon{rgba, width, height} : sdl::Icon{};
}

void register_program_name(const char* argv0) { registered_program_name = argv0; }

namespace sdl {

const char* app_id() { return registered_app_id; }

Icon window_icon() { return registered_icon; }

std::string caption() {
  // argv[0] is the name a user started us by; /proc/self/exe would resolve
  // a symlink to its target.
  std::string name;
  if (registered_program_name != nullptr && *registered_program_name != '\0') {
    name = registered_program_name;
  } else {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    name = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                      : std::string(program_invocation_name);
  }
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace sdl
}  // namespace screen
