// The web backend: the game runs on the browser's one thread. Every sleep
// first shows the rows drawn since the last one (the updater's pass) and then
// hands control back to the browser until the time is up, so keys, pointer
// presses and painting are served while the game waits, as on the desktop.
#include <cstdio>
#include <string>

#include "core/core.h"
#include "web/canvas.h"
#include "web/page_js.h"

namespace {

bool screen_open = false;

}  // namespace

namespace screen {

int run_platform(int (*game)()) {
  upswing_listen();
  const int status = game();
  if (screen_open) web::show_changed_rows();
  screen_open = false;
  const std::string report = core::error_report();
  if (!report.empty()) {
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    upswing_show_report(report.c_str());
  }
  upswing_end(status);
  return status;
}

bool open_screen() {
  if (!upswing_open_canvas()) return false;
  core::reset_page();  // marks every row, so the next pass paints the whole canvas
  screen_open = true;
  return true;
}

// The page names itself: its title, icon files and manifest are the site's.
void register_app_id(const char*) {}
void register_window_icon(const std::uint8_t*, int, int) {}
void register_program_name(const char*) {}

void hide_pointer() {
  if (screen_open) upswing_hide_pointer();
}

double clock_seconds() { return upswing_clock_seconds(); }

void sleep_ms(int milliseconds) {
  if (screen_open) web::show_changed_rows();
  upswing_sleep(milliseconds < 0 ? 0 : milliseconds);
}

}  // namespace screen
