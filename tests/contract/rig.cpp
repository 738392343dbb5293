// The contract on the headless backend, and the pictures every other world is
// held to: plays one case of cases.txt on the probe with the rig's hands,
// checks the case's `see` lines, and with --out writes the page at each look
// (CASE-N.bin, colour indexes row by row) and a failed start's report
// (CASE.report). Steps a world without a window cannot take are played by
// their effect on the keys (the focus lost releases them all, the close
// button queues its key), for the other worlds' pictures; a check run of such
// a case ends with status 77, skipped, saying why.
//   contract_rig CASES_FILE CASE [--out DIR]
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "case_file.h"
#include "headless/headless.h"
#include "probe.h"

namespace {

using contract::Step;

// Drives the probe from inside its own sleeps: main() installs player() on the headless backend,
// and when the probe sleeps, player() takes case steps until a look has to wait or the steps run
// out. A look lets the probe loop a few more times before the picture is captured, and the `see`
// steps after it then read that same screen. The hands, the checks and the player share the global
// `run`, where failures pile up instead of ending the case, until finish() turns them into an exit
// status. A `no screen` case takes its own path, without the player.
constexpr int SKIPPED = 77;
constexpr int SETTLE_SLEEPS = 3;        // the probe's loop passes before a look
constexpr long long RUNAWAY = 1000000;  // sleeps: the probe never ended

// What the rig's hands do for a key: its scan code and what typing it queues.
struct Key {
  int scan;
  std::string queues;
};

// Built once, on the first call, and kept for the whole run, so the references key_named() returns
// stay valid.
const std::map<std::string, Key>& keys() {
  static const std::map<std::string, Key> table = [] {
    // An empty string marks a key that is held but queues nothing. F10's string is split in two
    // because D is a hex digit: written in one piece, the escape would swallow it.
    std::map<std::string, Key> t{{"Escape", {1, "\x1b"}},
                                 {"Return", {28, "\r"}},
                                 {"KP_Enter", {28, "\r"}},
                                 {"BackSpace", {14, "\b"}},
                                 {"Tab", {15, "\t"}},
                                 {"space", {57, " "}},
                                 {"Shift_L", {42, ""}},
                                 {"Shift_R", {54, ""}},
                                 {"Control_L", {29, ""}},
                                 {"Control_R", {29, ""}},
                                 {"Alt_L", {56, ""}},
                                 {"Up", {72, "\xFFH"}},
                                 {"Down", {80, "\xFFP"}},
                                 {"Left", {75, "\xFFK"}},
                                 {"Right", {77, "\xFFM"}},
                                 {"Home", {71, "\xFFG"}},
                                 {"End", {79, "\xFFO"}},
                                 {"Prior", {73, "\xFFI"}},
                                 {"Next", {81, "\xFFQ"}},
                                 {"Insert", {82, "\xFFR"}},
                                 {"Delete", {83, "\xFFS"}},
                                 {"F1", {59, "\xFF;"}},
                                 {"F4", {62, "\xFF>"}},
                                 {"F10",
                                  {68,
                                   "\xFF"
                                   "D"}},
                                 {"F11", {87, "\xFFW"}},
                                 {"F12", {88, "\xFFX"}},
                                 {"7", {8, "7"}}};
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    // Runs parallel to `letters`: entry 0 is a's scan code (30) and entry 16 is q's (16), so the
    // two must keep the same order and length.
    const int scans[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (std::size_t i = 0; i < letters.size(); ++i) {
      t[letters.substr(i, 1)] = {scans[i], letters.substr(i, 1)};
    }
    return t;
  }();
  return table;
}

// Chords whose modifiers change what the key queues.
const std::map<std::string, std::string> chord_queues{
    {"Shift_L+a", "A"}, {"Control_L+a", "\x01"}, {"Control_L+z", "\x1a"}, {"Alt_L+F4", ""}};

// Why a world without a window skips a step.
const std::map<std::string, std::string> no_window{
    {"focus", "no window, so no focus to lose"},    {"minimise", "no window to minimise"},
    {"restore", "no window to minimise"},           {"close", "no window, so no close button"},
    {"full", "no window to switch to full screen"}, {"caption", "no window to caption"}};

// The state of the one case being played, filled in by main() and then changed by the player and
// the steps it plays.
struct Run {
  std::vector<Step> steps;
  std::string name;
  std::string out;
  // Index of the step to play next. It moves on before the step runs, so a step that returns
  // control to the probe is not played again.
  std::size_t next = 0;
  // Sleeps still to pass before the pending look is captured; 0 when no look is pending.
  int settle = 0;
  int looks = 0;
  bool focused = true;
  bool quitting = false;
  std::set<int> down;  // scan codes the hands hold, focused or not
  std::vector<std::string> failures;
};

Run run;

// Exits with 2, as for a usage error, because an unknown name is a mistake in the case and not a
// failed check.
const Key& key_named(const std::string& name) {
  const auto found = keys().find(name);
  if (found != keys().end()) return found->second;
  std::fprintf(stderr, "contract_rig: no key %s in the rig's table\n", name.c_str());
  std::exit(2);
}

// The key goes into `down` even without focus, since the hands do press it, but the backend hears
// of it only while the probe has the focus.
void hold(int scan) {
  run.down.insert(scan);
  if (run.focused) headless::hold(scan);
}

void release(int scan) {
  run.down.erase(scan);
  headless::release(scan);
}

// Leaves `down` as it is, because the fingers have not moved: after a lost focus the backend sees
// the keys up, and a later release step still finds its key. Getting the focus back does not press
// them again.
void release_all() {
  for (int scan : run.down) headless::release(scan);
}

// Plays a chord as a person would: all its keys go down in order, the text is queued, and they
// come up in reverse. Shift_L+a holds 42 then 30, queues "A", and releases 30 then 42.
void type(const std::string& chord) {
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t plus = chord.find('+', start);
    // At the last name `plus` is npos, so the length is huge and substr() stops at the end of the
    // string.
    names.push_back(chord.substr(start, plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  for (const auto& name : names) hold(key_named(name).scan);
  const auto special = chord_queues.find(chord);
  // A chord outside chord_queues queues what its last key would queue alone, so a modifier that
  // changes the text needs an entry there.
  const std::string queued =
      special != chord_queues.end() ? special->second : key_named(names.back()).queues;
  if (run.focused && !queued.empty()) headless::type(queued);
  for (auto name = names.rbegin(); name != names.rend(); ++name) release(key_named(*name).scan);
}

void fail(const std::string& what) { run.failures.push_back(what); }

// Reads the panel back from the picture. Scan code 54 is column 6, row 3, so its square is sampled
// at (563, 363), beside the centre, where a released key does not show white (15).
std::set<int> held_in_panel() {
  std::set<int> held;
  for (int code = 0; code < 256; ++code) {
    const int x = probe::PANEL_X + (code % 16) * probe::PANEL_CELL + probe::PANEL_CELL / 2 - 1;
    const int y = probe::PANEL_Y + (code / 16) * probe::PANEL_CELL + probe::PANEL_CELL / 2 - 1;
    if (headless::pixel(x, y) == 15) held.insert(code);
  }
  return held;
}

// Codes come out in ascending order, each with a leading space, so the result can follow "held:"
// directly.
std::string listed(const std::set<int>& codes) {
  std::string out;
  for (int code : codes) out += " " + std::to_string(code);
  return out.empty() ? " none" : out;
}

// Checks one expectation against the current screen and records a mismatch without stopping. A
// pixel or text check with the wrong number of words falls through to the unknown step failure.
void see(const Step& step) {
  const std::string what = step.size() > 1 ? step[1] : "";
  if (what == "pixel" && step.size() == 5) {
    const int x = std::stoi(step[2]), y = std::stoi(step[3]), colour = std::stoi(step[4]);
    const int shown = headless::pixel(x, y);
    if (shown != colour) {
      fail("(" + step[2] + ", " + step[3] + ") is " + std::to_string(shown) + ", not " + step[4]);
    }
  } else if (what == "text" && step.size() == 5) {
    const std::string& text = step[4];
    const std::string shown =
        headless::text_at(std::stoi(step[2]), std::stoi(step[3]), static_cast<int>(text.size()));
    if (shown != text) fail("row " + step[2] + " shows \"" + shown + "\", not \"" + text + "\"");
  } else if (what == "held") {
    std::set<int> expected;
    // With no codes listed the expected set stays empty, so a bare `see held` demands that no key
    // is shown as held.
    for (std::size_t i = 2; i < step.size(); ++i) expected.insert(std::stoi(step[i]));
    const std::set<int> shown = held_in_panel();
    if (shown != expected) fail("held:" + listed(shown) + ", expected" + listed(expected));
  } else if (what == "pointer") {
    if (!headless::pointer_hidden()) fail("the pointer is not hidden");
  } else if (what != "report") {
    fail("a step the rig does not know: see " + what);
  }
}

void capture() {
  // Looks are counted even when no pictures are written, because finish() prints the number; the
  // first picture is numbered 1.
  ++run.looks;
  if (run.out.empty()) return;
  const std::string path = run.out + "/" + run.name + "-" + std::to_string(run.looks) + ".bin";
  const auto page = headless::page();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
}

// One step; false when the probe must run on before the next.
bool play(const Step& step) {
  const std::string& verb = step[0];
  const std::string arg = step.size() > 1 ? step[1] : "";
  if (verb == "look") {
    // The probe needs a few passes of its loop to draw what the steps before did. A look met in
    // sleep call 10 is captured in call 13, and the same call goes on with the next steps.
    run.settle = SETTLE_SLEEPS;
    return false;
  }
  if (verb == "see") {
    see(step);
  } else if (verb == "hold") {
    hold(key_named(arg).scan);
  } else if (verb == "release") {
    release(key_named(arg).scan);
  } else if (verb == "type") {
    for (std::size_t i = 1; i < step.size(); ++i) type(step[i]);
  } else if (verb == "focus") {
    // Any word other than "back" counts as losing the focus.
    run.focused = arg == "back";
    release_all();
  } else if (verb == "minimise" || verb == "restore") {
    run.focused = verb == "restore";
    release_all();
  } else if (verb == "close") {
    // Goes straight to the key queue, without a held scan code and whatever the focus.
    headless::type("\xFFk");
  } else if (verb != "full" && verb != "pointer" && verb != "caption") {
    fail("a step the rig does not know: " + verb);
  }
  return true;
}

// The player: called after every sleep of the probe.
void player(int) {
  // A probe that never takes its "q" would sleep for ever, so the count of sleeps ends the run
  // instead.
  if (headless::sleeps() > RUNAWAY) {
    std::fprintf(stderr, "contract_rig: the probe did not end\n");
    std::exit(1);
  }
  if (run.settle > 0 && --run.settle == 0) capture();
  // While a look is pending no step may run, or it would change the screen before the capture.
  if (run.settle > 0) return;
  while (run.next < run.steps.size()) {
    if (!play(run.steps[run.next++])) return;
  }
  // Runs once, when the steps are used up. The probe takes typed keys while GATE is held, so the
  // "q" is queued first and the key then held down for good; both need the focus, so a case has to
  // end with it.
  if (!run.quitting) {
    run.quitting = true;
    type("q");
    hold(probe::GATE);
  }
}

std::string expected_report() {
  // The line number comes from the probe itself, so moving its code does not break the comparison.
  return "\r\nAborting due to runtime error 1 (illegal function call) at line " +
         std::to_string(probe::OPEN_LINE) + " of probe::()\r\n\r\n";
}

int finish() {
  for (const auto& failure : run.failures)
    std::printf("FAIL %s: %s\n", run.name.c_str(), failure.c_str());
  if (!run.failures.empty()) return 1;
  std::printf("ok  %s: %d looks\n", run.name.c_str(), run.looks);
  return 0;
}

int no_screen() {
  // Must come before run_platform(), whose opening of the screen is what has to fail.
  headless::fail_open(true);
  const int status = screen::run_platform(probe::probe_main);
  const std::string report = screen::core::error_report();
  if (status != 1) fail("status " + std::to_string(status) + ", not 1");
  if (report != expected_report()) fail("the report is \"" + report + "\"");
  if (headless::screen_is_open()) fail("a screen was left open");
  if (!run.out.empty())
    std::ofstream(run.out + "/" + run.name + ".report", std::ios::binary) << report;
  return finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--out")) {
    std::fprintf(stderr, "usage: contract_rig CASES_FILE CASE [--out DIR]\n");
    return 2;
  }
  const contract::Case found = contract::read_case(argv[1], argv[2]);
  if (found.steps.empty()) {
    std::fprintf(stderr, "contract_rig: no case %s in %s\n", argv[2], argv[1]);
    return 2;
  }
  run.name = found.name;
  run.steps = found.steps;
  if (argc == 5) run.out = argv[4];
  if (run.out.empty()) {
    for (const auto& step : run.steps) {
      // One step without a headless counterpart skips the whole case. With --out the case is
      // played anyway, since its pictures are wanted.
      const auto why = no_window.find(step[0]);
      if (why == no_window.end()) continue;
      std::printf("skipped %s: the headless backend has %s\n", run.name.c_str(),
                  why->second.c_str());
      return SKIPPED;
    }
  }
  headless::reset();
  // Matches a first step of exactly these two words; the other steps of such a case are not
  // played.
  if (run.steps[0] == Step{"no", "screen"}) return no_screen();
  headless::set_player(player);
  const int status = screen::run_platform(probe::probe_main);
  if (status != 0) fail("the probe ended with status " + std::to_string(status));
  // Without this check a probe that quit early would pass with its remaining steps never tried.
  if (run.next < run.steps.size()) fail("the probe ended before the case did");
  return finish();
}
