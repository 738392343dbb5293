// The runtime error report: built from its pieces when the game reports a
// failed platform call, kept until run_platform() writes it to stderr once the
// window is gone.
#include <string>

#include "core/core.h"

namespace screen {

namespace {

std::string report;  // guarded by core::lock()

// The error's text for the numbers that have one; nullptr otherwise.
const char* error_text(int number) {
  switch (number) {
    case ERROR_ILLEGAL_FUNCTION_CALL:
      return "illegal function call";
    default:
      return nullptr;
  }
}

// The source file's name without its folder and its last extension.
std::string module_name(const char* file) {
  if (!file) return "";
  std::string name = file;
  const auto slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

int runtime_error(int number, int line, const char* module, const char* routine) {
  std::string text = "\r\nAborting due to runtime error " + std::to_string(number);
  if (number <= 15) {
    if (const char* what = error_text(number)) text += std::string(" (") + what + ")";
  }
  text += " at line " + std::to_string(line);
  text += " of " + module_name(module) + "::" + (routine ? routine : "") + "()\r\n\r\n";
  std::lock_guard<std::mutex> guard(core::lock());
  report = std::move(text);
  return number;
}

namespace core {

std::string error_report() {
  std::lock_guard<std::mutex> guard(lock());
  return report;
}

void clear_error_report() {
  std::lock_guard<std::mutex> guard(lock());
  report.clear();
}

}  // namespace core

}  // namespace screen
