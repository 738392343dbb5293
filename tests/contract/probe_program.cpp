// The probe as a program of its own, on whichever backend it is linked with.
#include "app/identity.h"
#include "platform/screen.h"
#include "probe.h"

int main(int argc, char** argv) {
  register_identity();
  screen::register_program_name(argc > 0 ? argv[0] : nullptr);
  return screen::run_platform(probe::probe_main);
}
