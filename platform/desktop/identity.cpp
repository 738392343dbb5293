// Keeps what main() registers for the window and names the window after the
// executable.
#include "desktop/identity.h"

#include "desktop/system.h"
#include "platform/screen.h"

namespace screen {
namespace {

// Holds what is registered as bare pointers, with no copy and no lock, so the strings and icon
// pixels must stay valid for as long as they are read.
const char* registered_app_id = "";
desktop::Icon registered_icon;
const char* registered_program_name = nullptr;

}  // namespace

void register_app_id(const char* app_id) { registered_app_id = app_id != nullptr ? app_id : ""; }

void register_window_icon(const std::uint8_t* rgba, int width, int height) {
  // Missing pixels or a size that is not positive stores the empty Icon, replacing any earlier
  // one.
  registered_icon = rgba != nullptr && width > 0 && height > 0 ? desktop::Icon{rgba, width, height}
                                                               : desktop::Icon{};
}

void register_program_name(const char* argv0) { registered_program_name = argv0; }

namespace desktop {

const char* app_id() { return registered_app_id; }

Icon window_icon() { return registered_icon; }

std::string caption() {
  std::string name = system::program_name(registered_program_name);
  // Only the last extension goes, so "a.b.exe" gives "a.b"; a name whose only dot comes first is
  // kept whole.
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace desktop
}  // namespace screen
