// Test rig: the headless backend's controls. Link `upswing_platform_headless`
// instead of a desktop backend and the game runs with no window, on a virtual
// clock: sleep_ms() advances time by exactly the milliseconds asked, then
// hands control to the test's player, which can press keys and look at the
// page before the game goes on. Whole games run in milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"

namespace headless {

// Back to a just-started process: screen closed, clock at `clock_origin`
// seconds, no keys, no player, no scripted randoms, opening succeeds.
void reset(double clock_origin = 0.0);

// Called after every sleep with the milliseconds just slept.
void set_player(std::function<void(int slept_ms)> player);

// While set, every open_screen() fails (as with no display); reset() clears it.
void fail_open(bool fail);

// The next next_random() calls return these values in order, then the
// seeded generator takes over again.
void script_random(std::vector<double> values);

double now();        // virtual seconds
long long sleeps();  // sleep_ms() calls so far
bool screen_is_open();
bool pointer_hidden();

// The player's hands, on the keyboard.
void hold(int scan_code);
void release(int scan_code);
void type(const std::string& key);  // one queued key: "a", "\x1b", "\xFF" "k"
std::size_t queued();

// The player's eyes.
int pixel(int x, int y);           // -1 off the page
std::vector<std::uint8_t> page();  // every pixel, row by row from the top left
// The characters shown in text row `row` from `column` on, read back by
// matching each cell against the font ('?' where no glyph 15-on-0 matches).
std::string text_at(int row, int column, int length);
screen::core::Point pen();
int cursor_row();
int cursor_column();

}  // namespace headless
