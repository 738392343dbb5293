// fork + execvp with a close-on-exec pipe that tells the parent the moment
// the exec succeeded (or why it failed).
#include "launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clock.h"

namespace xbench {

// Starts a command in its own process group, learns whether the exec worked, and later collects or
// ends the process. launch() blocks in read() on the pipe: a successful exec closes the child's
// end and gives 0 bytes, a failed one sends errno. Its pid then goes to wait_exit(), which polls,
// or to stop(), which signals the group. Both reap the child, so the pid is spent once a status
// comes back.
Launched launch(const std::vector<std::string>& command, const std::string& display,
                const std::string& log) {
  Launched l;
  int pfd[2];
  if (pipe2(pfd, O_CLOEXEC) != 0) return l;
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return l;
  if (pid == 0) {
    close(pfd[0]);
    setpgid(0, 0);
    setenv("DISPLAY", display.c_str(), 1);
    int out = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    execvp(argv[0], argv.data());
    int e = errno;
    if (write(pfd[1], &e, sizeof e) < 0) {
    }
    _exit(127);
  }
  // Parent and child both set the group, so it exists whichever runs first.
  setpgid(pid, pid);
  // With this write end still open, read() would never see the end of the pipe after a successful
  // exec.
  close(pfd[1]);
  int child_errno = 0;
  ssize_t got;
  do got = read(pfd[0], &child_errno, sizeof child_errno);
  while (got < 0 && errno == EINTR);
  double t = now_ms();
  close(pfd[0]);
  if (got > 0) {
    waitpid(pid, nullptr, 0);
    std::fprintf(stderr, "cannot run '%s': %s\n", command[0].c_str(), std::strerror(child_errno));
    return l;
  }
  l.pid = pid;
  l.exec_ms = t;
  return l;
}

int wait_exit(pid_t pid, double timeout_ms) {
  double start = now_ms();
  for (;;) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid)
      return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (now_ms() - start > timeout_ms) return -1;
    sleep_ms(5);
  }
}

int stop(pid_t pid) {
  // A child that has already ended is collected here without a signal.
  int st = wait_exit(pid, 0);
  if (st >= 0) return st;
  kill(-pid, SIGTERM);
  st = wait_exit(pid, 2000);
  if (st >= 0) return st;
  kill(-pid, SIGKILL);
  return wait_exit(pid, 5000);
}

}  // namespace xbench
