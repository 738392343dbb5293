// Parses /proc/PID/stat, /proc/PID/task/*/{stat,schedstat,comm} and
// /proc/PID/status. Thread ids that appear in both snapshots are diffed;
// a thread born in between counts whole.
#include "proc_stats.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "clock.h"

namespace xbench {
namespace {

// Samples CPU counters from /proc and turns pairs of samples into usage figures. snapshot() reads
// the running totals of the process and its threads, usage_between() subtracts two snapshots by
// thread id, and Usage::add() merges several such intervals. Both of these leave the threads
// sorted by on-CPU time, an order that busiest_except() depends on. A file that cannot be read
// gives an empty string, which the CPU time parser reports as -1.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// utime + stime (fields 14 and 15) in ms; -1 when unreadable.
double stat_cpu_ms(const std::string& path) {
  std::string s = read_all(path);
  std::size_t paren = s.rfind(')');  // the command name may hold spaces
  if (paren == std::string::npos) return -1;
  std::istringstream fields(s.substr(paren + 1));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  // The pid and the name, fields 1 and 2, lie before the cut, so the first word read is field 3.
  for (int field = 3; fields >> f; ++field) {
    if (field == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
    if (field == 15) {
      stime = std::strtoull(f.c_str(), nullptr, 10);
      // At 100 ticks a second a tick is 10 ms, so utime 7 and stime 3 give 100 ms.
      static const double ms_per_tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
      return static_cast<double>(utime + stime) * ms_per_tick;
    }
  }
  return -1;
}

}  // namespace

ProcessTimes snapshot(pid_t pid) {
  ProcessTimes p;
  p.wall_ms = now_ms();
  const std::string base = "/proc/" + std::to_string(pid);
  p.stat_ms = stat_cpu_ms(base + "/stat");
  // This return and the next leave ok false, though wall_ms and perhaps stat_ms are already set.
  if (p.stat_ms < 0) return p;
  DIR* dir = opendir((base + "/task").c_str());
  if (!dir) return p;
  while (dirent* de = readdir(dir)) {
    if (!std::isdigit(static_cast<unsigned char>(de->d_name[0]))) continue;
    const std::string t = base + "/task/" + de->d_name;
    ThreadTime th;
    th.tid = std::strtol(de->d_name, nullptr, 10);
    th.stat_ms = stat_cpu_ms(t + "/stat");
    std::string sched = read_all(t + "/schedstat");
    // Only the first number is used, as strtoll stops at the space after it; an empty file gives
    // 0.
    th.sched_ms = static_cast<double>(std::strtoll(sched.c_str(), nullptr, 10)) / 1e6;
    th.name = read_all(t + "/comm");
    while (!th.name.empty() && std::isspace(static_cast<unsigned char>(th.name.back())))
      th.name.pop_back();
    for (char& c : th.name)
      if (c == ' ' || c == '=' || c == ',') c = '_';
    // A thread can end between the directory listing and the read of its stat file; it is then
    // left out.
    if (th.stat_ms >= 0) p.threads.push_back(th);
  }
  closedir(dir);
  p.ok = true;
  return p;
}

Usage usage_between(const ProcessTimes& before, const ProcessTimes& after) {
  Usage u;
  u.wall_ms = after.wall_ms - before.wall_ms;
  u.process_stat_ms = after.stat_ms - before.stat_ms;
  for (const ThreadTime& t : after.threads) {
    // Starts from the thread's full totals, which stand if the earlier snapshot lacks it. With 50
    // ms before and 80 ms after, 30 ms remain. Threads that ended in between are not listed, but
    // their time is still in process_stat_ms.
    ThreadUse d{t.tid, t.name, t.stat_ms, t.sched_ms};
    for (const ThreadTime& b : before.threads) {
      if (b.tid == t.tid) {
        d.stat_ms -= b.stat_ms;
        d.sched_ms -= b.sched_ms;
        break;
      }
    }
    u.threads_sched_ms += d.sched_ms;
    u.threads.push_back(d);
  }
  std::sort(u.threads.begin(), u.threads.end(),
            [](const ThreadUse& a, const ThreadUse& b) { return a.sched_ms > b.sched_ms; });
  return u;
}

void Usage::add(const Usage& more) {
  wall_ms += more.wall_ms;
  process_stat_ms += more.process_stat_ms;
  threads_sched_ms += more.threads_sched_ms;
  for (const ThreadUse& t : more.threads) {
    // Threads are matched by id alone, and an entry keeps the name it had when first added.
    auto it = std::find_if(threads.begin(), threads.end(),
                           [&](const ThreadUse& x) { return x.tid == t.tid; });
    if (it == threads.end()) {
      threads.push_back(t);
    } else {
      it->stat_ms += t.stat_ms;
      it->sched_ms += t.sched_ms;
    }
  }
  std::sort(threads.begin(), threads.end(),
            [](const ThreadUse& a, const ThreadUse& b) { return a.sched_ms > b.sched_ms; });
}

ThreadUse Usage::thread(long tid) const {
  for (const ThreadUse& t : threads)
    if (t.tid == tid) return t;
  return ThreadUse{tid, "-", 0, 0};
}

// Takes the first entry with another id, which is the busiest only while the list is sorted.
ThreadUse Usage::busiest_except(long tid) const {
  for (const ThreadUse& t : threads)
    if (t.tid != tid) return t;
  return ThreadUse{0, "-", 0, 0};
}

long rss_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace xbench
