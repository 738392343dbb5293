// The clock and the sleep of the window backend: the steady clock, and a
// sleep that nothing but its own end can cut short.
#include <chrono>
#include <thread>

#include "platform/screen.h"

namespace screen {

double clock_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int milliseconds) {
  // sleep_for resumes after a signal, so the whole time is always slept.
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace screen
