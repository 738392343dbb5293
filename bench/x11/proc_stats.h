// What /proc tells about a running process: CPU time of each of its threads
// and its resident memory. Reads only; never signals or traces the process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace xbench {

struct ThreadTime {
  long tid = 0;
  std::string name;     // /proc/PID/task/TID/comm
  double stat_ms = 0;   // utime + stime of task/TID/stat, in ms (tick resolution)
  double sched_ms = 0;  // on-CPU time of task/TID/schedstat, in ms (ns resolution)
};

struct ProcessTimes {
  bool ok = false;
  double wall_ms = 0;  // when the snapshot was taken
  double stat_ms = 0;  // utime + stime of /proc/PID/stat (the whole process, dead threads included)
  std::vector<ThreadTime> threads;
};

ProcessTimes snapshot(pid_t pid);

// CPU used between two snapshots of one process, per thread and in all.
struct ThreadUse {
  long tid = 0;
  std::string name;
  double stat_ms = 0;
  double sched_ms = 0;
};
struct Usage {
  double wall_ms = 0;
  double process_stat_ms = 0;
  double threads_sched_ms = 0;     // sum over the threads alive at the end
  std::vector<ThreadUse> threads;  // busiest first
  void add(const Usage& more);     // sums intervals of the same process
  double pct(double ms) const { return wall_ms > 0 ? ms / wall_ms * 100.0 : 0; }
  // The thread whose id is `tid`, or a zero entry.
  ThreadUse thread(long tid) const;
  // The busiest thread other than `tid`, or a zero entry.
  ThreadUse busiest_except(long tid) const;
};
Usage usage_between(const ProcessTimes& before, const ProcessTimes& after);

long rss_kb(pid_t pid);  // VmRSS, -1 when the process is gone

}  // namespace xbench
