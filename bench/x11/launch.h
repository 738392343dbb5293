// Starting the program under test on the measurement display and ending it.
// The child gets its own process group, DISPLAY set, stdin from /dev/null
// and its output appended to a log file.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace xbench {

struct Launched {
  pid_t pid = -1;
  double exec_ms = -1;  // when execve succeeded (the close-on-exec pipe closed)
};

// Empty pid (-1) when the command could not be started.
Launched launch(const std::vector<std::string>& command, const std::string& display,
                const std::string& log);

// The exit status once the process has ended within `timeout_ms`, else -1.
int wait_exit(pid_t pid, double timeout_ms);

// SIGTERM to the process group, SIGKILL after 2 s; reaps the child. Returns
// its exit status (128 + signal when killed).
int stop(pid_t pid);

}  // namespace xbench
