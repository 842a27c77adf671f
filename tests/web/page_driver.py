"""Drives the browser build in a headless Chromium over the DevTools protocol.

    page_driver.py WEBDIR LUMVORA WORKDIR

Serves WEBDIR on 127.0.0.1, starts its own Chromium, and checks:
  * the start-up dialog's texts; a click on Yes starts the presentation;
    a few seconds later the canvas shows a picture (neither black nor one
    colour), the song position advances and the audio context runs;
    Escape then ends it: a black canvas, the end line, the audio closed;
  * one frame: the page frozen on the capture clock shows exactly the
    pixels of the same frame of the native capture (LUMVORA --capture);
  * no error reached the console on the way.
Exit 0 on success, 1 on a failed check.
"""

import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

# The compared frame: frame 80 of a 5 fps capture from order 28 is four
# seconds into the carved ball (the loader takes the first 60 frames).
FROM_ORDER, FPS, FROZEN_FRAME = 28, 5, 80


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Page:
    """One page target of the browser: commands and the console's errors."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=30, suppress_origin=True)
        self.next_id = 0
        self.errors = []
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})
            self.note(message)

    def note(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append(" ".join(str(a.get("value", a.get("description")))
                                        for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.errors.append(details.get("exception", {}).get("description")
                               or details.get("text"))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            self.errors.append(params["entry"].get("text"))

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure(f"page script failed: {expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.eval(expression):
                return
            time.sleep(0.25)
        raise Failure(f"gave up waiting {seconds} s for {what} "
                      f"(page state: {self.eval('window.lumvora && window.lumvora.state')})")

    def open(self, url):
        self.call("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete' && !!window.lumvora", 30, "the page")

    def click(self, selector):
        box = self.eval(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                        ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def press_escape(self):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape",
                      windowsVirtualKeyCode=27, nativeVirtualKeyCode=27)

    def canvas_summary(self):
        return self.eval("""(() => {
          const c = document.getElementById('screen');
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          const colours = new Set();
          let lit = 0;
          for (let i = 0; i < d.length; i += 4) {
            const v = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
            colours.add(v);
            if (v) ++lit;
          }
          return {width: c.width, height: c.height, colours: colours.size, lit: lit};
        })()""")

    def canvas_rgb(self):
        # Base64 of the canvas's RGB bytes, row by row.
        return self.eval("""(() => {
          const c = document.getElementById('screen');
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let s = '';
          for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
          return btoa(s);
        })()""")


def start_browser(profile):
    chromium = shutil.which("chromium") or "/usr/bin/chromium"
    flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--autoplay-policy=no-user-gesture-required", "--remote-debugging-port=0",
             "--remote-debugging-address=127.0.0.1", f"--user-data-dir={profile}"]
    if os.getuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    browser = subprocess.Popen([chromium, *flags, "about:blank"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + 30
    while not os.path.exists(port_file) or not open(port_file).read().strip():
        if time.monotonic() > deadline or browser.poll() is not None:
            browser.kill()
            raise Failure("Chromium did not start its DevTools endpoint")
        time.sleep(0.1)
    port = int(open(port_file).read().split()[0])
    targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
    page = next(t for t in targets if t["type"] == "page")
    return browser, page["webSocketDebuggerUrl"]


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
                      " audio: lumvora.audioState(), state: lumvora.state})")
    check(state["state"] == "playing", f"the presentation stopped: {state}")
    check(state["audio"] == "running", f"the audio context is {state['audio']}")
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
          f"{state['row']}, {canvas['colours']} colours; Escape ended it")


def native_frame(lumvora, work):
    out = os.path.join(tempfile.mkdtemp(dir=work), "capture")
    run = subprocess.run([lumvora, "--1x1", "--capture", out, "--fps", str(FPS), "--from-order",
                          str(FROM_ORDER)], stderr=subprocess.PIPE, text=True, timeout=300)
    check(run.returncode == 0, f"the native capture failed: {run.stderr.strip()}")
    png = os.path.join(out, f"frame-{FROZEN_FRAME:06d}.png")
    check(os.path.exists(png), f"the capture has no {png}")
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt",
                          "rgb24", "-"], check=True, capture_output=True).stdout
    return raw


def frozen_frame(page, base):
    import base64
    page.open(f"{base}index.html?from-order={FROM_ORDER}&fps={FPS}&freeze={FROZEN_FRAME}")
    check_dialog(page)
    page.click(".question button")
    page.wait_for("window.lumvora.state === 'frozen'", 300, "the frozen frame")
    frames = page.eval("lumvora.frames")
    check(frames == FROZEN_FRAME + 1, f"the page stopped after {frames} frames")
    return base64.b64decode(page.canvas_rgb())


def main():
    webdir, lumvora, work = sys.argv[1:4]
    handler = functools.partial(Quiet, directory=webdir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
    browser = None
    try:
        browser, url = start_browser(profile)
        page = Page(url)
        live_run(page, base)
        expected = native_frame(lumvora, work)
        shown = frozen_frame(page, base)
        check(len(shown) == len(expected), f"{len(shown)} canvas bytes, {len(expected)} captured")
        differing = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] != expected[i:i + 3])
        check(differing == 0, f"{differing} of {len(shown) // 3} pixels of frame {FROZEN_FRAME} "
                              "differ from the native capture's")
        check(not page.errors, "errors on the console: " + "; ".join(map(str, page.errors)))
        print(f"web: frame {FROZEN_FRAME} from order {FROM_ORDER} at {FPS} fps equals the "
              "native capture's; no console errors")
        return 0
    except Failure as failure:
        print(f"web: {failure}", file=sys.stderr)
        return 1
    finally:
        if browser:
            browser.terminate()
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                browser.kill()
                browser.wait()
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
