// A player for the end-to-end tests: it plays the real program in its real
// window the way a person does, by looking at the picture (through the X
// server) and pressing Space (through XTest). It knows the game's rules (the
// ball steps 2 px a frame; a charge of n passes jumps along
// y = 469 + k(k - 1 - 2n); white is deadly) but nothing of its memory.
//
// At the start of each stage it reads the playfield once and plans, for every
// position the ball can roll at, whether to jump and how hard (a small
// dynamic program over positions that prefers jumps whose neighbours n - 1
// and n + 1 would also get through, then the widest clearance). While playing
// it watches the status line change to time the frames, presses Space just
// after the frame before the take-off position has been drawn, and releases
// it in the middle of the 20 ms window that gives the planned charge.
//
// usage: e2e_player WINDOW STAGES [SECONDS]
// Exits 0 once STAGES stages are cleared (Space released), 2 on a crash,
// 3 when time runs out, 4 when it cannot follow the picture. Logs to stdout.
#define _POSIX_C_SOURCE 200809L  // NOLINT(bugprone-reserved-identifier): the feature macro
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum {
  W = 640,
  FIELD_ROWS = 470,  // rows 0..469: everything the ball can touch
  GROUND = 469,
  STATUS_TOP = 472,
  STATUS_LEFT = 8,
  STATUS_RIGHT = 359,
  END_X = 642,  // the frame that reaches this x clears the stage
  MIN_N = 2,    // a one-pass hop never gets over a pillar's base
  MAX_N = 21,
  BIG = 1 << 30,
};

static const double SHOW_MS = 0.5;     // least delay from drawing to picture
static const double RELEASE_MS = 1.0;  // from our key release to the game seeing it

static Display* dpy;
static Window win;
static int space_code;
static int space_down;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
  if (ms <= 0) return;
  struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (double)(long)(ms / 1e3) * 1e3) * 1e6)};
  nanosleep(&t, NULL);
}

static void space(int down) {
  XTestFakeKeyEvent(dpy, (unsigned)space_code, down ? True : False, CurrentTime);
  XFlush(dpy);
  space_down = down;
}

static int lost_window(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  printf("player: X error (window gone?)\n");
  exit(4);
}

// --- The picture -----------------------------------------------------------

enum { BLACK = 0, WHITE = 1, YELLOW = 2, OTHER = 3 };

static int classify(unsigned long p) {
  unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  if (r == 255 && g == 255 && b == 255) return WHITE;
  if (r == 255 && g == 255 && b == 85) return YELLOW;
  if (r == 0 && g == 0 && b == 0) return BLACK;
  return OTHER;
}

static XImage* grab(int x, int y, int w, int h) {
  XImage* img = XGetImage(dpy, win, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!img) {
    printf("player: XGetImage failed\n");
    exit(4);
  }
  return img;
}

// What is watched every poll: the rightmost yellow pixel on the ground row
// (where a rolling ball is) and a fingerprint of the status line, which
// changes in every frame the ball survives.
struct strip {
  int right_yellow;  // -1 if none
  int start_yellow;  // (0, 469) is yellow
  unsigned long status_hash;
  int status_blank;
};

static struct strip look(void) {
  struct strip s = {-1, 0, 1469598103934665603UL, 1};
  XImage* img = grab(0, GROUND, W, 480 - GROUND);
  for (int x = W - 1; x >= 0; --x) {
    if (classify(XGetPixel(img, x, 0)) == YELLOW) {
      s.right_yellow = x;
      break;
    }
  }
  s.start_yellow = classify(XGetPixel(img, 0, 0)) == YELLOW;
  for (int y = STATUS_TOP - GROUND; y < 480 - GROUND; ++y) {
    for (int x = STATUS_LEFT; x <= STATUS_RIGHT; ++x) {
      unsigned long p = XGetPixel(img, x, y) & 0xffffff;
      if (p) s.status_blank = 0;
      s.status_hash = (s.status_hash ^ p) * 1099511628211UL;
    }
  }
  XDestroyImage(img);
  return s;
}

// The highest yellow pixel in column x of the playfield (GROUND if none).
static int top_yellow(int x) {
  XImage* img = grab(x, 0, 1, FIELD_ROWS);
  int y = 0;
  while (y < GROUND && classify(XGetPixel(img, 0, y)) != YELLOW) ++y;
  XDestroyImage(img);
  return y;
}

// --- The plan ----------------------------------------------------------------

static unsigned char white[FIELD_ROWS][W];
static int column_has_white[W];

static int is_white(int x, int y) {
  return x >= 0 && x < W && y >= 0 && y < FIELD_ROWS && white[y][x];
}

// Flies a jump of n passes taken from ground position x0. Returns the
// position it lands at (END_X if the stage is cleared on the way), or -1 on a
// crash; *clearance gets the least vertical distance to white in any pillar
// column the flight goes through.
static int fly(int x0, int n, int* clearance) {
  int clear = 999;
  for (int k = 1;; ++k) {
    int x = x0 + 2 * k;
    if (x >= END_X) {
      *clearance = clear;
      return END_X;
    }
    int y = GROUND + k * (k - 1 - 2 * n);
    int landed = y > GROUND;
    if (landed) y = GROUND;
    if (is_white(x, y)) return -1;
    if (x < W && column_has_white[x]) {
      for (int d = 1; d < clear; ++d) {
        if (is_white(x, y - d) || (y + d <= GROUND && is_white(x, y + d))) {
          clear = d;
          break;
        }
      }
    }
    if (landed) {
      *clearance = clear;
      return x;
    }
  }
}

static long value[END_X + 2];  // best worst-jump score from rolling at x; -1 unreachable
static int policy[END_X + 2];  // charge to take at x, 0 to roll on
static int forced[END_X + 2];  // best charge if a jump must be taken at x
static int lean[END_X + 2];    // +1: only n + 1 is also safe, so release late; -1: early

// Reads where the white is. Two looks must agree, since one can fall between
// two of the window's row uploads.
static void read_field(void) {
  static unsigned char again[FIELD_ROWS][W];
  for (int tries = 0; tries < 10; ++tries) {
    XImage* img = grab(0, 0, W, FIELD_ROWS);
    for (int y = 0; y < FIELD_ROWS; ++y) {
      for (int x = 0; x < W; ++x) {
        // Row 0 is the top border; the ball lives in rows 1..469.
        again[y][x] = y > 0 && classify(XGetPixel(img, x, y)) == WHITE;
      }
    }
    XDestroyImage(img);
    int same = memcmp(again, white, sizeof white) == 0;
    memcpy(white, again, sizeof white);
    if (same) break;
    sleep_ms(3);
  }
  memset(column_has_white, 0, sizeof column_has_white);
  for (int y = 0; y < FIELD_ROWS; ++y) {
    for (int x = 0; x < W; ++x) column_has_white[x] |= white[y][x];
  }
}

static void plan(void) {
  read_field();

  for (int x = END_X; x <= END_X + 1; ++x) value[x] = BIG;
  for (int x = END_X - 2; x >= 0; x -= 2) {
    long best = -1, best_own = -1;
    int choice = 0, forced_choice = 0;
    lean[x] = 0;
    long forced_best = -1;
    int next = x + 2;
    if (next >= END_X || !is_white(next, GROUND)) best = value[next < END_X ? next : END_X];
    for (int n = MIN_N; n <= MAX_N; ++n) {
      int clear;
      int land = fly(x, n, &clear);
      if (land < 0 || value[land] < 0) continue;
      // Would the neighbouring charges also get through (and on to the end)?
      int safe[2] = {0, 0};
      for (int side = 0; side < 2; ++side) {
        int m = side ? n + 1 : n - 1, c2;
        if (m > MAX_N) m = MAX_N;
        int l2 = fly(x, m, &c2);
        safe[side] = l2 >= 0 && value[l2] >= 0;
      }
      long robust = 1 + safe[0] + safe[1];
      long own = robust * 1000 + clear;
      long v = own < value[land] ? own : value[land];
      if (v > best || (v == best && choice && own > best_own)) {
        best = v;
        best_own = own;
        choice = n;
        lean[x] = safe[1] - safe[0];
      }
      if (v > forced_best) {
        forced_best = v;
        forced_choice = n;
      }
    }
    value[x] = best;
    policy[x] = choice;
    forced[x] = forced_choice;
  }
}

// --- Playing -------------------------------------------------------------------

// Frame timing: observed times of the status line's changes in the current
// uninterrupted run of frames, to predict when the next frame starts.
enum { RUN = 32 };
static double seen[RUN];
static int seen_count;

static void frame_seen(double t) {
  if (seen_count == RUN) {
    memmove(seen, seen + 1, sizeof seen[0] * (RUN - 1));
    --seen_count;
  }
  seen[seen_count++] = t;
}

// The next frame's start: each frame shows its drawing right after it starts
// and then sleeps 20 ms, so starts lie one period apart; the observation with
// the least delay pins the phase.
static double period_used;
static double next_frame_start(void) {
  double period = 20.1;
  if (seen_count >= 6) period = (seen[seen_count - 1] - seen[0]) / (seen_count - 1);
  if (period < 20.0 || period > 23.0) period = 20.1;
  period_used = period;
  double best = 1e300;
  for (int i = 0; i < seen_count; ++i) {
    double t = seen[i] + (seen_count - i) * period - SHOW_MS;
    if (t < best) best = t;
  }
  return best;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: e2e_player WINDOW STAGES [SECONDS]\n");
    return 64;
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  dpy = XOpenDisplay(NULL);
  if (!dpy) return 4;
  XSetErrorHandler(lost_window);
  win = (Window)strtoul(argv[1], NULL, 0);
  int target = atoi(argv[2]);
  double deadline = now_ms() + 1e3 * (argc > 3 ? atof(argv[3]) : 120);
  space_code = XKeysymToKeycode(dpy, XStringToKeysym("space"));

  int cleared = 0, jumps = 0;
  enum { WAIT_STAGE, ROLL, PRESSED, FLIGHT } state = WAIT_STAGE;
  struct strip last = look();
  double last_frame = now_ms();
  int land_x = 0, x0 = 0, n = 0, misses = 0;
  int farthest = 0;  // the farthest the ball was seen rolling in this stage
  int frames = 0;    // frames seen in this stage: the ball is at 2 * frames
  double waiting_since = now_ms();
  double t0 = 0, release_at = 0, pressed_at = 0, released_at = 0, first_airborne = 0;

  for (;;) {
    double t = now_ms();
    if (t > deadline) {
      if (space_down) space(0);
      printf("player: out of time (cleared %d)\n", cleared);
      return 3;
    }
    struct strip s = look();
    int frame = s.status_hash != last.status_hash && !s.status_blank;
    int rx = s.right_yellow;
    if (state != WAIT_STAGE && frame && rx > farthest) farthest = rx;

    if (state == WAIT_STAGE) {
      // A freshly built stage: its start pixel shown, the ball rolling
      // and still short of the first pillar (x 145 or more).
      if (t - waiting_since > 10000) {
        printf("player: no stage to play\n");
        return 4;
      }
      if (s.start_yellow && rx >= 0 && rx <= 100 && frame) {
        double p0 = now_ms();
        plan();
        printf("player: stage %d planned in %.1f ms, value %ld\n", cleared + 1, now_ms() - p0,
               value[0]);
        if (value[0] < 0) printf("player: no way through this layout\n");
        state = ROLL;
        land_x = 0;
        farthest = rx;
        frames = rx / 2;
        seen_count = 0;
        misses = 0;
      }
      if (frame) last_frame = t;
      last = s;
      sleep_ms(0.5);
      continue;
    }

    if (frame) {
      last_frame = t;
      frame_seen(t);
      ++frames;
      // The picture was wiped and a new stage began: the last one is cleared.
      if (rx >= 0 && rx <= 8 && s.start_yellow && farthest > 100) {
        ++cleared;
        if (space_down) space(0);
        printf("player: stage cleared (%d) after %d jumps\n", cleared, jumps);
        if (cleared >= target) return 0;
        state = WAIT_STAGE;
        waiting_since = t;
        last = s;
        continue;
      }
    } else if (state != PRESSED && t - last_frame > (frames >= 320 ? 100 : 400)) {
      if (space_down) space(0);
      // The trail reached the right edge: the last stage, where no new one
      // follows and the frames just stop. (The frame count alone misses
      // frames shown between two of our reads on a slow machine.)
      if (frames >= 320 || last.right_yellow >= W - 2) {
        ++cleared;
        printf("player: stage cleared (%d) after %d jumps, no stage follows\n", cleared, jumps);
        return cleared >= target ? 0 : 2;
      }
      printf("player: crashed (no frame for %.0f ms, last x %d, state %d)\n", t - last_frame,
             last.right_yellow, (int)state);
      return 2;
    }

    switch (state) {
      case ROLL:
        if (frame && rx >= land_x && rx < END_X && policy[rx]) {
          // The ball rests at rx until the next frame starts: charge there.
          x0 = rx;
          n = policy[rx];
          t0 = next_frame_start();
          space(1);
          pressed_at = t;
          state = PRESSED;
        }
        break;
      case PRESSED:
        // Space is down. Until its release a frame should never be seen: one
        // means the charge has not started where planned (the press came late,
        // or the picture of a frame did), so it starts a frame further on.
        if (frame) {
          if (++misses > 3 || rx + 2 >= END_X || !forced[rx]) {
            space(0);
            printf("player: lost the take-off at x=%d\n", rx);
            state = ROLL;
            land_x = rx + 2;
            break;
          }
          printf("player: charge not started at %d, taking off at %d\n", x0, rx);
          x0 = rx;
          n = forced[rx];
          t0 = next_frame_start();
        }
        // Each pass of the charge loop lasts about as long as a frame (a 20 ms
        // sleep that overshoots alike), so its polls fall one period apart;
        // where only one neighbour is safe, the release leans towards it.
        release_at = t0 + period_used * (n - 1 + 0.5 + 0.2 * lean[x0]) - RELEASE_MS;
        if (t >= release_at) {
          space(0);
          released_at = t;
          first_airborne = -1;
          ++jumps;
          state = FLIGHT;
          last_frame = t;  // the charge froze the frames; the watch starts again
          seen_count = 0;
          printf("player: jump x0=%d n=%d pressed %.1f ms before the frame, held %.1f ms\n", x0, n,
                 t0 - pressed_at, now_ms() - pressed_at);
        }
        break;
      case FLIGHT:
        if (frame && first_airborne < 0) {
          // The charge loop's last pass ended at T0 + 20 n: how far off was T0?
          first_airborne = t;
          int got = (GROUND - top_yellow(x0 + 2)) / 2;
          if (got != n) printf("player: charge came out %d, planned %d\n", got, n);
          printf(
              "player:   charge %d seen, first airborne frame %.1f ms after the release, "
              "T0 off by %+.1f ms, period %.2f\n",
              got, t - released_at, t - period_used * got - t0, period_used);
        }
        // The ball is back on the ground row at frame 2n + 1 and lands next frame.
        if (frame && rx > x0 + 2) {
          land_x = rx + 2;
          state = ROLL;
        }
        break;
      default:
        break;
    }
    last = s;
    sleep_ms(0.5);
  }
}
