#!/usr/bin/python3
"""Milliseconds per frame of every scene in the browser version, measured
inside the page (performance.now() around each pass of the main loop: the
stream's polls, the scene's render and the present).

    frame_times.py WEBDIR [--core N] [--2x2] [--from-order N]

Plays the presentation once to its end in a headless Chromium of its own
(pinned to core N with --core) and prints, per scene, the frames, the
median, the mean, the 95th percentile and the slowest frame. Run by
Debian's python3, which has the python3-websocket module the bootstrap
installs.
"""

import argparse
import os
import statistics
import sys
import tempfile

# No bytecode files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
from browser_page import Failure, Session  # noqa: E402

SCENES = ["loader", "title", "phrases", "cube", "tunnel", "balls", "greetings", "fountain",
          "carved ball", "credits", "end"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("webdir")
    parser.add_argument("--core", type=int)
    parser.add_argument("--2x2", dest="half", action="store_true")
    parser.add_argument("--from-order", type=int, default=0)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as profile:
        try:
            with Session(args.webdir, profile, args.core) as session:
                page = session.page
                page.open(f"{session.base}index.html?from-order={args.from_order}")
                page.wait_for("!!document.querySelector('.question')", 30, "the dialog")
                page.click(".question button" + (":nth-child(2)" if args.half else ""))
                page.wait_for("window.lumvora.state === 'ended'", 600, "the end")
                times = page.eval("window.lumvora.frameTimes")
                agent = page.eval("navigator.userAgent")
        except Failure as failure:
            print(f"frame_times: {failure}", file=sys.stderr)
            return 1
    print(f"{'2*2' if args.half else '1*1'}, core {args.core}, {agent}")
    print(f"{'scene':<12} {'frames':>6} {'median':>7} {'mean':>7} {'p95':>7} {'max':>7}  (ms)")
    for index, samples in enumerate(times):
        if not samples:
            continue
        ordered = sorted(samples)
        p95 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.95))]
        print(f"{SCENES[index]:<12} {len(samples):>6} {statistics.median(samples):>7.1f} "
              f"{statistics.fmean(samples):>7.1f} {p95:>7.1f} {ordered[-1]:>7.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
