// The app id from the build (one definition, in the top CMakeLists.txt) and
// the icon drawn at build time, registered with the platform.
#include "app/identity.h"

#include "app/icon_pixels.h"
#include "platform/screen.h"

void register_identity() {
  screen::register_app_id(UPSWING_APP_ID);
  screen::register_window_icon(ICON_RGBA, ICON_SIZE, ICON_SIZE);
}
