"""Drives the browser build in a headless Chromium over the DevTools protocol.

    page_driver.py WEBDIR LUMVORA WORKDIR

Serves WEBDIR on 127.0.0.1, starts its own Chromium, and checks:
  * the start-up dialog's texts; a click on Yes starts the presentation;
    a few seconds later the canvas shows a picture (neither black nor one
    colour), the song position advances and the audio context runs;
    Escape then ends it: a black canvas, the end line, the audio closed;
  * Cancel ends the page without a frame or an audio context;
  * one frame, answered Yes and No: the page frozen on the capture clock
    shows exactly the pixels of the same frame of the native capture
    (LUMVORA --capture, 1*1 and 2*2);
  * no error reached the console on the way.
Exit 0 on success, 1 on a failed check.
"""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

# No bytecode files in the source tree.
sys.dont_write_bytecode = True
from browser_page import Failure, Session, check

# The compared frame: frame 80 of a 5 fps capture from order 28 is four
# seconds into the carved ball (the loader takes the first 60 frames).
FROM_ORDER, FPS, FROZEN_FRAME = 28, 5, 80


def check_dialog(page):
    page.wait_for("!!document.querySelector('.question')", 30, "the start-up dialog")
    dialog = page.eval("""(() => {
      const q = document.querySelector('.question');
      return {caption: q.querySelector('.caption').textContent,
              text: q.querySelector('p').textContent,
              buttons: [...q.querySelectorAll('button')].map(b => b.textContent)};
    })()""")
    check(dialog == {"caption": "Render resolution",
                     "text": "Do you want 1*1 rendering?\n(No for 2*2)",
                     "buttons": ["Yes", "No", "Cancel"]}, f"the dialog reads {dialog}")


def live_run(page, base):
    page.open(base + "index.html")
    check_dialog(page)
    page.click(".question button")  # Yes
    page.wait_for("window.lumvora.state === 'playing'", 240, "the music to start")
    time.sleep(2)
    before = page.eval("window.lumvora.milliseconds")
    time.sleep(3)
    state = page.eval("({ms: lumvora.milliseconds, order: lumvora.order, row: lumvora.row,"
                      " audio: lumvora.audioState(), state: lumvora.state,"
                      " peak: lumvora.sound ? lumvora.sound.peak : 0})")
    check(state["state"] == "playing", f"the presentation stopped: {state}")
    check(state["audio"] == "running", f"the audio context is {state['audio']}")
    # What the audio node took from the ring is the song, not silence.
    check(state["peak"] > 0.01, f"the sound played so far peaks at {state['peak']}")
    # Three seconds of song are some 2850 ms of its clock; a page that
    # polls the stream too seldom falls far behind.
    advanced = state["ms"] - before
    check(advanced > 2000, f"the song time moved {advanced} ms in 3 s")
    canvas = page.canvas_summary()
    check(canvas["width"] == 320 and canvas["height"] == 240, f"the canvas is {canvas}")
    check(canvas["lit"] > canvas["width"] * canvas["height"] // 20 and canvas["colours"] > 16,
          f"the canvas shows no picture: {canvas}")
    page.press_escape()
    page.wait_for("window.lumvora.state === 'ended'", 30, "Escape to end the presentation")
    ended = page.eval("({audio: lumvora.audioState(),"
                      " line: document.getElementById('end-line').textContent,"
                      " shown: !document.getElementById('end-line').hidden})")
    check(ended["shown"] and "over" in ended["line"], f"no end line after Escape: {ended}")
    check(ended["audio"] == "closed", f"the audio context is {ended['audio']} after Escape")
    check(page.canvas_summary()["lit"] == 0, "the canvas is not black after Escape")
    print(f"web: live run: {advanced} ms of song in 3 s at order {state['order']} row "
          f"{state['row']}, sound peak {state['peak']:.2f}, {canvas['colours']} colours; "
          "Escape ended it")


def cancelled_run(page, base):
    page.open(base + "index.html")
    check_dialog(page)
    page.click(".question button:nth-child(3)")
    page.wait_for("window.lumvora.state === 'ended'", 30, "Cancel to end the page")
    ended = page.eval("({audio: lumvora.audioState(), frames: lumvora.frames,"
                      " line: document.getElementById('end-line').textContent})")
    # Nothing ran: no frame, no audio context.
    check(ended["audio"] == "none" and ended["frames"] == 0 and "Cancelled" in ended["line"],
          f"after Cancel: {ended}")


def native_frame(lumvora, work, answer):
    out = os.path.join(tempfile.mkdtemp(dir=work), "capture")
    run = subprocess.run([lumvora, answer, "--capture", out, "--fps", str(FPS), "--from-order",
                          str(FROM_ORDER)], stderr=subprocess.PIPE, text=True, timeout=300)
    check(run.returncode == 0, f"the native capture failed: {run.stderr.strip()}")
    png = os.path.join(out, f"frame-{FROZEN_FRAME:06d}.png")
    check(os.path.exists(png), f"the capture has no {png}")
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt",
                          "rgb24", "-"], check=True, capture_output=True).stdout
    shutil.rmtree(os.path.dirname(out))
    return raw


def frozen_frame(page, base, button):
    page.open(f"{base}index.html?from-order={FROM_ORDER}&fps={FPS}&freeze={FROZEN_FRAME}")
    check_dialog(page)
    page.click(f".question button:nth-child({button})")
    page.wait_for("window.lumvora.state === 'frozen'", 300, "the frozen frame")
    frames = page.eval("lumvora.frames")
    check(frames == FROZEN_FRAME + 1, f"the page stopped after {frames} frames")
    return base64.b64decode(page.canvas_rgb())


def main():
    webdir, lumvora, work = sys.argv[1:4]
    try:
        with Session(webdir, tempfile.mkdtemp(prefix="chromium-", dir=work)) as session:
            page = session.page
            live_run(page, session.base)
            cancelled_run(page, session.base)
            # Yes and No against the native 1*1 and 2*2 captures.
            for button, answer in ((1, "--1x1"), (2, "--2x2")):
                expected = native_frame(lumvora, work, answer)
                shown = frozen_frame(page, session.base, button)
                check(len(shown) == len(expected),
                      f"{answer}: {len(shown)} canvas bytes, {len(expected)} captured")
                differing = sum(1 for i in range(0, len(shown), 3)
                                if shown[i:i + 3] != expected[i:i + 3])
                check(differing == 0, f"{answer}: {differing} of {len(shown) // 3} pixels of "
                                      f"frame {FROZEN_FRAME} differ from the native capture's")
            check(not page.errors, "errors on the console: " + "; ".join(map(str, page.errors)))
        print(f"web: Cancel plays nothing; frame {FROZEN_FRAME} from order {FROM_ORDER} at {FPS} "
              "fps equals the native capture's at 1*1 and 2*2; no console errors")
        return 0
    except Failure as failure:
        print(f"web: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
