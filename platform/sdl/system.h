// What the desktop backend needs of the operating system beneath SDL, with
// one implementation for each kind of system, chosen by the build: posix/
// (Linux and the other X11 and Wayland desktops) and windows/. Nothing here
// includes a system header, so the rest of the backend never meets one.
// Which video driver SDL starts on is video_driver.h's: video_driver.cpp
// chooses among the Unix desktops, windows/video_driver.cpp takes SDL's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace screen::sdl::system {

// Names the program's windows for the desktop (its window class); called
// before SDL's video starts.
void set_window_class(const char* name);

// The program's file name without its folder, in UTF-8: on a Unix system
// the name it was started by (argv0, when main() registered one), on Windows
// the module's own, from its UTF-16 path (argv[0] there is in the ANSI code
// page, which cannot spell every name).
std::string program_name(const char* argv0);

// Around the game on its own thread: while it runs, its 1 ms and 20 ms
// sleeps last as close to what they ask as the system can make them.
void begin_game_thread();
void end_game_thread();

// Memory for the updater's page copy whose pages can be handed back to the
// system between passes, their contents lost: nullptr when there is none.
std::uint8_t* map_pages(std::size_t size);
void unmap_pages(std::uint8_t* pages, std::size_t size);
void release_pages(std::uint8_t* pages, std::size_t size);

// Writes bytes to standard error exactly as they are.
void write_error_output(const std::string& bytes);

}  // namespace screen::sdl::system
