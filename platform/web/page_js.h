// The browser's side of the backend (platform/web/library.js), as the C++
// side calls it. All of it runs on the page's one thread.
#pragma once

#include <cstdint>

extern "C" {

// Starts listening to the keyboard, the pointer, focus and visibility.
void upswing_listen();
// Finds the page's canvas and its 2D context; 0 when there is none.
int upswing_open_canvas();
// Copies rows first..first+count-1 of the 640 x 480 RGBA picture at `rgba`
// onto the canvas.
void upswing_put_rows(const std::uint8_t* rgba, int first, int count);
// Text row `row` (1..60) shows the 80 characters at `cells` (0: none known),
// as the page's words for a screen reader.
void upswing_put_text(int row, const char* cells);
void upswing_hide_pointer();
// The page's clock in seconds: monotonic, its origin differing between loads.
double upswing_clock_seconds();
// Gives the browser the thread for `ms` milliseconds; returns when it is up.
void upswing_sleep(int ms);
// Shows the runtime error report on the page.
void upswing_show_report(const char* report);
// The game's main has returned with `status`: stop listening, tell the page.
void upswing_end(int status);
}
