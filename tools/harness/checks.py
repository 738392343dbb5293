"""How a desktop test says what went wrong, and how it waits for a change."""
import sys
import time


class Failure(Exception):
    """A test's expectation that did not hold; the message says which."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(*parts):
    print(*parts, flush=True)


def run_test(what, body):
    """A test script's whole run: body(), then "WHAT: passed in N s", or
    "FAILED: why" and status 1 when it raised a Failure."""
    started = time.monotonic()
    try:
        body()
    except Failure as e:
        log("FAILED: %s" % e)
        sys.exit(1)
    log("%s: passed in %.1f s" % (what, time.monotonic() - started))


def wait_until(predicate, timeout, interval=0.02, what="condition"):
    """Polls predicate until it returns something true and returns that; fails
    after timeout seconds. A slow machine makes a test slower, not red."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)
