// LeakSanitizer's settings, built into every program on the SDL backend in
// the address-sanitizer builds, so that a sanitized game run by hand ends as
// a test run does: status 0 on Esc. Only what SDL's libraries keep until the
// process ends is suppressed, never our own code: libdbus keeps the session
// bus connection SDL asks it for.

// The sanitizer runtime looks these names up; they stay unmangled.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// The table of suppressions used is noise once they are ours.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// NOLINTEND(bugprone-reserved-identifier)
