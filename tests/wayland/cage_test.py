#!/usr/bin/env python3
"""The Wayland display in a kiosk: cage (tools/harness/cage.py) on wlroots'
X11 backend in the tests' own Xvfb, which shows its one program full screen
on the output. The probe (probe.cpp) is that program.

One run checks:
  - the whole output: the probe's picture the largest whole multiple that
    fits it, centred on black, exact;
  - Alt+Enter (the window's own request to leave full screen, which a kiosk
    refuses) leaves it so;
  - nothing on stderr, no GL, EGL or Vulkan library.
"""
import argparse
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
sys.path.insert(0, here)
from harness import Desktop, check, log, placed, run_test  # noqa: E402
from harness.cage import OUTPUT, Cage, can_start  # noqa: E402
from wayland_test import GPU_LIBRARIES, HEIGHT, WIDTH, Probe, wait_output  # noqa: E402

# A line of wlroots' log, which cage writes to the stderr it shares with
# its program: "00:00:00.021 [ERROR] [backend/x11/backend.c:710] ...".
CAGE_LOG = re.compile(rb"^\d\d:\d\d:\d\d\.\d{3} \[")


def check_quiet(probe):
    """Nothing on stderr but cage's log; no GPU library in the probe (cage's
    child: cage itself maps wlroots' renderers)."""
    other = [line for line in probe.process.stderr().splitlines() if not CAGE_LOG.match(line)]
    check(not other, "stderr has only cage's log (%r)" % other[:5])
    cage = probe.process.pid
    with open(f"/proc/{cage}/task/{cage}/children") as f:
        children = f.read().split()
    check(len(children) == 1, "cage runs the probe (%r)" % children)
    with open("/proc/%s/maps" % children[0], "rb") as f:
        gpu = sorted({m.group(0) for m in GPU_LIBRARIES.finditer(f.read())})
    check(not gpu, "no GL, EGL or Vulkan library mapped (%r)" % gpu)


def run(args):
    with Desktop(screen=(OUTPUT[0] + 8, OUTPUT[1]), prefix="upswing-cage-") as desktop:
        cage = Cage(desktop)
        probe = Probe(desktop, cage, args.probe, spawn=cage.spawn)
        full = placed(probe.rgb(), WIDTH, HEIGHT, cage.width, cage.height)
        wait_output(cage, full, "the picture full screen on the kiosk's output")
        check_quiet(probe)
        desktop.x.motion(cage.width // 2, cage.height - 1)
        desktop.x.press("Alt_L+Return")
        probe.expect_lines([], "Alt+Enter queues nothing")
        wait_output(cage, full, "still full screen after Alt+Enter")
        check_quiet(probe)
        probe.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    args = parser.parse_args()
    if not can_start():
        log("skipped: no user, mount and network namespaces to be had here for cage (it "
            "refuses root, and its Xwayland display must not reach the machine's)")
        sys.exit(77)
    run_test("cage", lambda: run(args))


if __name__ == "__main__":
    main()
