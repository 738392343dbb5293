// Measures the game (or the naive baseline, or the raw-Xlib floor) from
// outside, through the X server, the way a player's eye would see it:
//   xmeasure startup -d :N [--runs R] [--log FILE] -- CMD...
//       exec -> window mapped, -> first non-black picture, -> title visible;
//       each run starts the program anew and ends it with Esc typed on the title.
//   xmeasure session -d :N [--trials T] [--idle-seconds S] [--xserver-pid P] [--log FILE] -- CMD...
//       one run: idle CPU on the title (per thread), RSS, then T trials of
//       Space released at a prompt -> first changed pixel with a one-row probe
//       (the ground row, which also times every frame of the stage by the
//       trail's end and the CPU during play), then T more with a whole-window
//       probe, and T more of the whole window grabbed 0.25 ms apart ("paced");
//       each trial lets the ball crash and waits for the retry prompt.
// The row and window probes grab flat out, as the shared yardstick does; a
// probe grabbing the whole window flat out keeps the X server to itself for
// much of the time it measures, hence the paced pass. The trail is followed
// with short pauses between grabs too (see track_poll_ms).
// Each result is one line "WHAT key=value ...", times in ms, for bench/run.sh.
// It does not judge the figures against any goal.
#include <X11/keysym.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "clock.h"
#include "game_picture.h"
#include "launch.h"
#include "proc_stats.h"
#include "stats.h"
#include "x_display.h"

namespace xbench {
namespace {

struct Options {
  std::string display;
  std::string log;
  int runs = 10;
  int trials = 30;
  double idle_seconds = 10;
  pid_t xserver_pid = 0;
  double hold_ms = 100;   // Space held before the release that is timed
  double settle_ms = 40;  // the probed region must stand still this long before the release
  double poll_ms = 0;     // pause between grabs while waiting for the change (0: flat out)
  double gap_ms = 0;      // the prompt stands this long before Space goes down
  // Pause between grabs while following the trail: a probe that grabs flat out
  // keeps the X server busy and delays the very pictures it times.
  double track_poll_ms = 0.25;
  double paced_poll_ms = 0.25;  // the same for the "paced" whole-window pass
  std::string probes = "row,window,paced";
  bool raw = false;  // one line a trial with monotonic times, to line up with a trace
  std::vector<std::string> command;
};

[[noreturn]] void usage() {
  std::fputs(
      "usage: xmeasure startup -d DISPLAY [--runs R] [--log FILE] -- CMD...\n"
      "       xmeasure session -d DISPLAY [--trials T] [--idle-seconds S] [--xserver-pid P]\n"
      "                        [--log FILE] [--probes row,window,paced] [--hold-ms MS] [--poll-ms "
      "MS]\n"
      "                        [--track-poll-ms MS] [--raw] -- CMD...\n",
      stderr);
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (a == "--") {
      for (++i; i < argc; ++i) o.command.emplace_back(argv[i]);
    } else if (a == "-d") {
      o.display = value();
    } else if (a == "--log") {
      o.log = value();
    } else if (a == "--runs") {
      o.runs = std::atoi(value().c_str());
    } else if (a == "--trials") {
      o.trials = std::atoi(value().c_str());
    } else if (a == "--idle-seconds") {
      o.idle_seconds = std::atof(value().c_str());
    } else if (a == "--xserver-pid") {
      o.xserver_pid = static_cast<pid_t>(std::atoi(value().c_str()));
    } else if (a == "--hold-ms") {
      o.hold_ms = std::atof(value().c_str());
    } else if (a == "--track-poll-ms") {
      o.track_poll_ms = std::atof(value().c_str());
    } else if (a == "--gap-ms") {
      o.gap_ms = std::atof(value().c_str());
    } else if (a == "--poll-ms") {
      o.poll_ms = std::atof(value().c_str());
    } else if (a == "--probes") {
      o.probes = value();
    } else if (a == "--raw") {
      o.raw = true;
    } else {
      usage();
    }
  }
  if (o.display.empty() || o.command.empty() || o.runs < 1 || o.trials < 1 || o.idle_seconds <= 0)
    usage();
  return o;
}

bool alive(pid_t pid) { return rss_kb(pid) >= 0; }

// Waits for the process's window and the title in it. Fills the times (ms
// after exec) that were reached; false on time-out or when the program ended.
struct StartTimes {
  double mapped = -1, first_picture = -1, title = -1;
};
bool wait_for_title(XDisplay& x, const Launched& l, WindowInfo& win, StartTimes& t,
                    double timeout_ms) {
  std::unique_ptr<Grabber> whole;
  while (now_ms() - l.exec_ms < timeout_ms) {
    if (wait_exit(l.pid, 0) >= 0) return false;
    if (!whole) {
      if (x.find_window(l.pid, win) && win.width >= 640 && win.height >= 480) {
        if (t.mapped < 0) t.mapped = now_ms() - l.exec_ms;
        whole = std::make_unique<Grabber>(x.dpy(), win.id, 0, 0, 640, 480);
        if (!whole->ok()) whole.reset();  // gone already, or not the window that stays
      }
    }
    if (whole && !whole->grab()) {
      // SDL may replace its first window by one with another visual (for
      // OpenGL): look for the window again.
      whole.reset();
      t.mapped = -1;
    } else if (whole) {
      double seen = now_ms() - l.exec_ms;
      if (t.first_picture < 0 && picture::any_lit(*whole, {0, 0, 639, 479})) t.first_picture = seen;
      if (picture::shows_title(*whole)) {
        t.title = seen;
        return true;
      }
    }
    sleep_ms(1);
  }
  return false;
}

void type_key(XDisplay& x, unsigned long keysym, double hold_ms) {
  x.key(keysym, true);
  sleep_ms(hold_ms);
  x.key(keysym, false);
}

std::string join(const std::vector<double>& v) {
  std::string s;
  char buf[32];
  for (double d : v) {
    std::snprintf(buf, sizeof buf, "%s%.2f", s.empty() ? "" : ",", d);
    s += buf;
  }
  return s;
}

int cmd_startup(const Options& o) {
  XDisplay x(o.display);
  std::vector<double> mapped, first, title;
  int worst_exit = 0, failures = 0;
  for (int run = 0; run < o.runs; ++run) {
    Launched l = launch(o.command, o.display, o.log);
    if (l.pid < 0) return 1;
    WindowInfo win;
    StartTimes t;
    if (!wait_for_title(x, l, win, t, 20000)) {
      ++failures;
      std::fprintf(stderr, "run %d: no title within 20 s\n", run + 1);
      stop(l.pid);
      continue;
    }
    mapped.push_back(t.mapped);
    first.push_back(t.first_picture);
    title.push_back(t.title);
    // Leave the way a player does: Esc typed on the title.
    x.focus(win);
    type_key(x, XK_Escape, 30);
    int st = wait_exit(l.pid, 3000);
    if (st < 0) st = 1000 + stop(l.pid);  // did not leave on Esc
    if (st > worst_exit) worst_exit = st;
    sleep_ms(200);
  }
  Summary m = summarize(mapped), f = summarize(first), t = summarize(title);
  std::printf(
      "startup runs=%d failures=%d mapped_median_ms=%.2f first_picture_median_ms=%.2f "
      "title_median_ms=%.2f "
      "title_min_ms=%.2f title_max_ms=%.2f exit_status=%d title_samples_ms=%s\n",
      o.runs, failures, m.median, f.median, t.median, t.min, t.max, worst_exit,
      join(title).c_str());
  return failures ? 1 : 0;
}

class Session {
 public:
  Session(const Options& o, XDisplay& x, const Launched& l, const WindowInfo& w)
      : o_(o),
        x_(x),
        l_(l),
        win_(w),
        whole_(x.dpy(), w.id, 0, 0, 640, 480),
        jitter_(std::random_device{}()) {}

  void idle_on_title() {
    ProcessTimes a = snapshot(l_.pid), xa = snapshot(o_.xserver_pid);
    sleep_ms(o_.idle_seconds * 1e3);
    ProcessTimes b = snapshot(l_.pid), xb = snapshot(o_.xserver_pid);
    print_cpu("idle", usage_between(a, b), o_.xserver_pid ? usage_between(xa, xb) : Usage{});
    print_rss("title");
  }

  // T trials of one probe. `frames` also tracks the trail on the ground row.
  bool latency_pass(const char* probe, int x, int y, int w, int h, bool frames, double poll_ms) {
    Grabber region(x_.dpy(), win_.id, x, y, w, h);
    if (!region.ok()) return false;
    std::vector<double> lat;
    int timeouts = 0;
    grab_ms_ = 0;
    grabs_ = 0;
    for (int trial = 0; trial < o_.trials; ++trial) {
      double seen = trial_once(region, frames, poll_ms);
      if (seen < 0) {
        ++timeouts;
        if (timeouts > 3) break;
      } else {
        lat.push_back(seen);
      }
      if (!wait_for_retry_prompt()) {
        std::fprintf(stderr, "%s trial %d: no retry prompt\n", probe, trial + 1);
        break;
      }
      ++games_;
      // The first game touches code and data the title never did; a leak
      // shows as growth from there to after ten retries.
      if (games_ == 1) print_rss("first");
      if (games_ == 11) print_rss("after10");
    }
    Summary s = summarize(lat);
    std::printf(
        "latency probe=%s region=%dx%d+%d+%d shm=%d n=%zu timeouts=%d min_ms=%.2f median_ms=%.2f "
        "p95_ms=%.2f "
        "max_ms=%.2f mean_ms=%.2f grab_ms=%.3f samples_ms=%s\n",
        probe, w, h, x, y, region.uses_shm() ? 1 : 0, s.n, timeouts, s.min, s.median, s.p95, s.max,
        s.mean, grabs_ ? grab_ms_ / static_cast<double>(grabs_) : 0, join(lat).c_str());
    std::fflush(stdout);
    return s.n > 0;
  }

  void print_frames() {
    Summary s = summarize(periods_);
    std::printf(
        "frames n=%zu stages=%d mean_ms=%.3f median_ms=%.3f p99_ms=%.3f max_ms=%.3f min_ms=%.3f "
        "merged_updates=%d\n",
        s.n, stages_, s.mean, s.median, s.p99, s.max, s.min, merged_);
    print_cpu("play", play_, xplay_);
  }

  void print_rss(const char* where) {
    std::printf("rss where=%s kb=%ld games=%d\n", where, rss_kb(l_.pid), games_);
    std::fflush(stdout);
  }

  int quit() {
    // Esc held at the retry prompt ends the program.
    type_key(x_, XK_Escape, 100);
    int st = wait_exit(l_.pid, 3000);
    if (st < 0) st = 1000 + stop(l_.pid);
    std::printf("quit exit_status=%d\n", st);
    return st;
  }

 private:
  bool timed_grab(Grabber& g) {
    double t = now_ms();
    bool ok = g.grab();
    grab_ms_ += now_ms() - t;
    ++grabs_;
    return ok;
  }

  // The latency of one Space release, or -1 on time-out.
  double trial_once(Grabber& region, bool frames, double poll_ms) {
    // A random phase against any tick, after the prompt has stood for gap_ms.
    sleep_ms(o_.gap_ms + std::uniform_real_distribution<double>(0, 20)(jitter_));
    x_.key(XK_space, true);
    sleep_ms(o_.hold_ms);
    std::vector<char> ref(region.bytes());
    if (!settle(region, ref)) {
      x_.release_held_key();
      return -1;
    }
    double t0 = now_ms();
    x_.key(XK_space, false);
    double seen = -1;
    while (now_ms() - t0 < 2000) {
      if (!timed_grab(region)) return -1;
      double t = now_ms();
      if (std::memcmp(ref.data(), region.data(), ref.size()) != 0) {
        seen = t - t0;
        break;
      }
      sleep_ms(poll_ms);
    }
    if (o_.raw) std::printf("trial t0_ms=%.3f seen_ms=%.3f\n", t0, seen >= 0 ? t0 + seen : -1.0);
    if (seen >= 0 && frames) track_trail(region);
    return seen;
  }

  // Grabs until the region has not changed for settle_ms; leaves it in `ref`.
  bool settle(Grabber& region, std::vector<char>& ref) {
    if (!timed_grab(region)) return false;
    std::memcpy(ref.data(), region.data(), ref.size());
    double start = now_ms(), still = start;
    while (now_ms() - still < o_.settle_ms) {
      if (now_ms() - start > 3000) return false;
      sleep_ms(2);
      if (!timed_grab(region)) return false;
      if (std::memcmp(ref.data(), region.data(), ref.size()) != 0) {
        std::memcpy(ref.data(), region.data(), ref.size());
        still = now_ms();
      }
    }
    return true;
  }

  // Polls the ground row flat out while the ball rolls: every advance of the
  // trail's end is one frame shown (two pixels; more when frames were shown
  // together). Ends 200 ms after the last advance (the crash).
  void track_trail(Grabber& row) {
    double start = now_ms(), last_t = -1;
    int last_end = -1;
    ProcessTimes cpu0, cpu1, x0, x1;
    while (now_ms() - start < 20000) {
      if (!row.grab()) return;
      sleep_ms(o_.track_poll_ms);
      double t = now_ms();
      int end = picture::trail_end(row, 0);
      if (last_end < 0) {
        // Frame 1 shown: the new stage's trail, not the last one's; the
        // stage's own picture (end 0) comes before any frame pause.
        if (end >= 2 && end <= 6) {
          last_end = end;
          last_t = t;
          cpu0 = snapshot(l_.pid);
          x0 = snapshot(o_.xserver_pid);
          cpu1 = cpu0;
          x1 = x0;
        } else if (t - start > 2000) {
          return;
        }
        continue;
      }
      if (end > last_end) {
        int shown = (end - last_end) / 2;
        if (shown > 1) ++merged_;
        for (int i = 0; i < shown; ++i) periods_.push_back((t - last_t) / shown);
        last_end = end;
        last_t = t;
        cpu1 = snapshot(l_.pid);  // right after a frame, while the game sleeps
        x1 = snapshot(o_.xserver_pid);
      } else if (t - last_t > 200) {
        break;
      }
    }
    if (last_end < 0) return;
    ++stages_;
    play_.add(usage_between(cpu0, cpu1));
    if (o_.xserver_pid) xplay_.add(usage_between(x0, x1));
  }

  bool wait_for_retry_prompt() {
    double start = now_ms();
    std::vector<char> prev(whole_.bytes());
    bool candidate = false;
    while (now_ms() - start < 15000) {
      if (!alive(l_.pid) || !whole_.grab()) return false;
      bool same = candidate && std::memcmp(prev.data(), whole_.data(), prev.size()) == 0;
      if (same) return true;  // the prompt, and nothing moved since
      candidate = picture::shows_retry_prompt(whole_);
      std::memcpy(prev.data(), whole_.data(), prev.size());
      sleep_ms(candidate ? 30 : 20);
    }
    return false;
  }

  void print_cpu(const char* what, const Usage& u, const Usage& xu) {
    long main_tid = l_.pid;  // the main thread's id is the process id
    ThreadUse main = u.thread(main_tid), other = u.busiest_except(main_tid);
    std::string by;
    char buf[96];
    for (std::size_t i = 0; i < u.threads.size() && i < 8; ++i) {
      std::snprintf(buf, sizeof buf, "%s%s/%ld:%.3f", i ? "," : "", u.threads[i].name.c_str(),
                    u.threads[i].tid, u.pct(u.threads[i].sched_ms));
      by += buf;
    }
    std::printf(
        "cpu during=%s seconds=%.2f process_pct=%.3f process_stat_pct=%.2f main_pct=%.3f "
        "main_stat_pct=%.2f "
        "other_pct=%.3f other_name=%s threads=%zu xserver_pct=%.3f by_thread=%s\n",
        what, u.wall_ms / 1e3, u.pct(u.threads_sched_ms), u.pct(u.process_stat_ms),
        u.pct(main.sched_ms), u.pct(main.stat_ms), u.pct(other.sched_ms), other.name.c_str(),
        u.threads.size(), xu.pct(xu.threads_sched_ms), by.c_str());
    std::fflush(stdout);
  }

  const Options& o_;
  XDisplay& x_;
  Launched l_;
  WindowInfo win_;
  Grabber whole_;
  std::mt19937 jitter_;
  double grab_ms_ = 0;
  long grabs_ = 0;
  int games_ = 0;  // games ended at a retry prompt (the title's first, then the retries)
  std::vector<double> periods_;
  int merged_ = 0, stages_ = 0;
  Usage play_, xplay_;
};

int cmd_session(const Options& o) {
  XDisplay x(o.display);
  Launched l = launch(o.command, o.display, o.log);
  if (l.pid < 0) return 1;
  WindowInfo win;
  StartTimes t;
  if (!wait_for_title(x, l, win, t, 30000)) {
    std::fprintf(stderr, "no title within 30 s\n");
    stop(l.pid);
    return 1;
  }
  std::printf("title pid=%d title_ms=%.2f\n", static_cast<int>(l.pid), t.title);
  x.focus(win);
  sleep_ms(1000);
  Session s(o, x, l, win);
  s.idle_on_title();
  bool ok = true;
  if (o.probes.find("row") != std::string::npos) {
    ok = s.latency_pass("row", 0, picture::GROUND_ROW, 640, 1, true, o.poll_ms);
    s.print_frames();
  }
  if (o.probes.find("window") != std::string::npos)
    ok = s.latency_pass("window", 0, 0, 640, 480, false, o.poll_ms) && ok;
  // The whole window again, with pauses between grabs: what the program does
  // when the probe does not keep the X server to itself.
  if (o.probes.find("paced") != std::string::npos)
    ok = s.latency_pass("paced", 0, 0, 640, 480, false, o.paced_poll_ms) && ok;
  s.print_rss("end");
  int st = s.quit();
  return ok && st == 0 ? 0 : 1;
}

}  // namespace
}  // namespace xbench

int main(int argc, char** argv) {
  if (argc < 2) xbench::usage();
  setvbuf(stdout, nullptr, _IOLBF, 0);
  prctl(PR_SET_TIMERSLACK, 1UL);  // short pauses between grabs really are short
  std::string mode = argv[1];
  xbench::Options o = xbench::parse(argc, argv);
  if (mode == "startup") return xbench::cmd_startup(o);
  if (mode == "session") return xbench::cmd_session(o);
  xbench::usage();
}
