// The sanitizers' settings, built into every program on the native backend in
// the sanitizer builds, so that a sanitized game run by hand ends as a test run
// does: status 0 on Esc. Only what libdecor's cairo plugin and the libraries
// it loads do is suppressed, never our own code:
// - LeakSanitizer: the plugin is unloaded with the window, and what
//   fontconfig and libdbus keep for it until the process ends is then
//   reachable from nothing;
// - ThreadSanitizer: pango starts fontconfig on a thread of its own while the
//   plugin draws the title bar, and fontconfig's and glib's atomics are not
//   instrumented, so their own locking reads as races: what those two
//   libraries call (string and memory functions, their mutexes) is not
//   watched. Matching by module, this needs no symbolizer at run time.

// The sanitizer runtimes look these names up; they stay unmangled.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

// The table of suppressions used is noise once they are ours.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so\ncalled_from_lib:libglib-2.0.so\n";
}
// NOLINTEND(bugprone-reserved-identifier)
