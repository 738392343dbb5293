// What the desktop backends need of the operating system beneath them, with
// one implementation for each kind of system, chosen by the build:
// platform/posix/ (Linux and the other X11 and Wayland desktops) and
// platform/windows/. Nothing here includes a system header, so the rest of a
// backend never meets one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace screen::desktop::system {

// Opens any of standard input, output and error that is closed on the null
// device, so that no connection or file the backend opens later takes its
// number (a display connection on descriptor 2 would receive the report).
void open_standard_streams();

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
// The same with one system call and no allocation, for a process in any
// state (a handler of a lost connection).
void write_error_bytes(const char* bytes, std::size_t size);

// Ends the process now with `status`, whatever the other threads are doing:
// no exit handlers, no static destructors.
[[noreturn]] void end_process(int status);

}  // namespace screen::desktop::system
