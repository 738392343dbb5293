// LeakSanitizer's settings, built into every program on the native backend in
// the address-sanitizer builds, so that a sanitized game run by hand ends as a
// test run does: status 0 on Esc. Only what libdecor's cairo plugin leaves
// behind is suppressed, never our own code: the plugin is unloaded with the
// window, and what fontconfig and libdbus keep for it until the process ends
// is then reachable from nothing.

// The sanitizer runtime looks these names up; they stay unmangled.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

// The table of suppressions used is noise once they are ours.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// NOLINTEND(bugprone-reserved-identifier)
