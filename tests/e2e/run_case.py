#!/usr/bin/env python3
"""Runs one end-to-end case: each starts its own desktop (session.Session,
on the shared harness), the real program in it, and checks what a player
gets. Run one with
  run_case.py CASE --app upswing --player e2e_player --font e2e_font
              --source <repository>
The cases live by theme: play_cases.py, window_cases.py, input_cases.py,
hostile_cases.py, wm_cases.py; README.md in this folder says
what each case guards."""

from session import run
import play_cases  # noqa: E402 (after session, which puts tests/ on the path)
import window_cases  # noqa: E402
import input_cases  # noqa: E402
import hostile_cases  # noqa: E402
import wm_cases  # noqa: E402

CASES = {}
for cases in (play_cases, window_cases, input_cases, hostile_cases, wm_cases):
    CASES.update(cases.CASES)

if __name__ == "__main__":
    run(CASES)
