#!/usr/bin/env python3
"""Plays the browser build in headless Chromium, driven over the DevTools protocol (on a pipe).

Serves the page folder on 127.0.0.1, opens index.html?autoplay&levels=N at a phone's size, and
prints the page's console lines as they come until the program exits. The bot plays on the fixed
frame time that the app uses for screenshots (the game's own shot of the first outcome goes into
the page's memory), so a level plays as it does headless however slowly the browser's software
renderer draws; --real-time plays on the wall clock instead, as a person does. With --check it
then opens the page again in the same browser profile with ?print-prefs, and fails unless the
level and cash it reads from the browser's storage are the ones the bot reached, and opens it once
more to press Esc, click Resume, press Esc and tap Quit, which must end the program. Exit 0 when the
program exited with 0, every level was won and the checks held; 1 otherwise.
"""
import argparse
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from serve import serve


def find_chromium(given):
    for name in [given, os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"]:
        if name and shutil.which(name):
            return shutil.which(name)
    sys.exit("web driver: no chromium found (name it with --chromium or $CHROMIUM)")


class DevTools:
    """The browser's end of --remote-debugging-pipe: JSON messages ending in NUL on fds 3 and 4."""

    def __init__(self, chromium, profile, width, height, extra):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [chromium, "--headless", "--remote-debugging-pipe", f"--user-data-dir={profile}",
                f"--window-size={width},{height}", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-quic", "--disable-extensions", "--mute-audio",
                "--autoplay-policy=no-user-gesture-required",
                # WebGL 2 on the CPU: the machines that run this have no GPU.
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", *extra]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start as root with its sandbox
        args.append("about:blank")

        def fds():  # the browser reads commands on fd 3 and writes replies on fd 4
            r, w = os.dup(to_browser_r), os.dup(from_browser_w)  # out of the way of 3 and 4
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.log = open(os.path.join(profile, "chromium.log"), "w")
        self.process = subprocess.Popen(args, preexec_fn=fds, pass_fds=(3, 4),
                                        stdout=self.log, stderr=subprocess.STDOUT)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.replies = {}
        self.events = queue.Queue()
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                self.events.put(None)
                with self.lock:
                    self.lock.notify_all()
                return
            buffer += chunk
            *messages, buffer = buffer.split(b"\0")
            for raw in messages:
                message = json.loads(raw)
                if "id" in message:
                    with self.lock:
                        self.replies[message["id"]] = message
                        self.lock.notify_all()
                else:
                    self.events.put(message)

    def send(self, method, params=None, session=None, timeout=30):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.lock:
            while ident not in self.replies:
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise RuntimeError(f"no answer to {method}")
                self.lock.wait(min(left, 0.5))
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
            self.process.wait(timeout=10)
        except (RuntimeError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def console_text(params):
    parts = []
    for arg in params.get("args", []):
        parts.append(str(arg["value"]) if "value" in arg else arg.get("description", ""))
    return " ".join(parts)


class Page:
    def __init__(self, browser, width, height, scale):
        self.browser = browser
        target = next(t for t in browser.send("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self.session = browser.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True})["sessionId"]
        for domain in ("Runtime", "Page", "Log"):
            self.send(f"{domain}.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, self.session, timeout)

    def evaluate(self, expression, timeout=30):
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True}, timeout)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def lines(self, url, until, timeout, on_line=None, send=None):
        """Opens url (or, with send, calls it instead); yields console lines until one matches
        `until` (a regex) or time runs out."""
        if send:
            while not self.browser.events.empty():  # what came before the action
                self.browser.events.get_nowait()
            send()
        else:
            self.send("Page.navigate", {"url": url})
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"no line matching /{until}/ within {timeout} s")
            try:
                event = self.browser.events.get(timeout=min(left, 1))
            except queue.Empty:
                continue
            if event is None:
                raise RuntimeError("the browser went away")
            if event.get("sessionId") != self.session:
                continue
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.consoleAPICalled":
                text = console_text(params)
            elif method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                text = "page error: " + details.get("exception", {}).get("description", details.get("text", ""))
            elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                text = "page: " + params["entry"]["text"]
            else:
                continue
            for line in text.splitlines() or [""]:
                if on_line:
                    on_line(line)
                yield line
                if re.search(until, line):
                    return


EXIT = r"^throwback: exit -?\d+$"  # pre.js says so when the program ends


def exit_status(line):
    return int(line.rsplit(" ", 1)[1]) if re.match(EXIT, line) else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("page", help="the page folder (index.html, throwback.js, ...)")
    parser.add_argument("--levels", type=int, default=1, help="levels the bot plays (default 1)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", default="412x915", help="the viewport in CSS pixels (default 412x915)")
    # The software renderer's frames take longer the more pixels they have: by default the page
    # has a phone's layout and half as many device pixels across.
    parser.add_argument("--scale", type=float, default=0.5, help="device pixels per CSS pixel (default 0.5)")
    parser.add_argument("--screenshot", help="write a PNG of the page here")
    parser.add_argument("--screenshot-on", default=r"LevelScript: level started",
                        help="the shot is taken at the first console line matching this regex "
                             "(default: the start of the first level)")
    parser.add_argument("--real-time", action="store_true", help="frames take the wall-clock time between them")
    parser.add_argument("--check", action="store_true", help="then check the stored progress on a reload")
    parser.add_argument("--timeout", type=float, default=600, help="seconds for the bot's run (default 600)")
    parser.add_argument("--chromium", help="the browser (default: chromium on PATH, or $CHROMIUM)")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.lower().split("x"))
    page_dir = os.path.abspath(args.page)
    if not os.path.exists(os.path.join(page_dir, "throwback.wasm")):
        sys.exit(f"web driver: no web build in {page_dir}")

    server = serve(page_dir)
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    profile = tempfile.mkdtemp(prefix="tb-web-")
    browser = DevTools(find_chromium(args.chromium), profile, width, height, [])
    ok = False
    try:
        page = Page(browser, width, height, args.scale)
        shot = False

        def maybe_shoot(line):
            nonlocal shot
            if args.screenshot and not shot and re.search(args.screenshot_on, line):
                page.screenshot(args.screenshot)
                shot = True

        started = time.monotonic()
        query = f"autoplay&levels={args.levels}&seed={args.seed}" + ("" if args.real_time else "&screenshot=/outcome.png")
        summary, status = "", None
        for line in page.lines(f"{base}?{query}", EXIT, args.timeout, maybe_shoot):
            print(line, flush=True)
            if line.startswith("autoplay: played="):
                summary = line
            status = exit_status(line)
        wall = time.monotonic() - started
        won = re.search(r"\bwon=(\d+)", summary)
        ok = status == 0 and bool(won) and int(won.group(1)) == args.levels
        stats = page.evaluate("Module.frameStats()")
        print(f"web: {stats['frames']} frames, CPU per frame median {stats['median']:.2f} ms, "
              f"p95 {stats['p95']:.2f} ms, mean {stats['mean']:.2f} ms; {wall:.1f} s from opening the page", flush=True)
        if not ok:
            print(f"web: the bot's run did not end well (exit status {status}, {summary or 'no summary'})", file=sys.stderr)
        if args.check:
            ok = check_progress(page, base, summary) and ok
            ok = check_fingers(page, base, width, height) and ok
    except RuntimeError as e:
        print(f"web driver: {e}", file=sys.stderr)
        ok = False
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("web: passed" if ok else "web: FAILED", flush=True)
    return 0 if ok else 1


def check_fingers(page, base, width, height):
    """A mouse and a finger reach the game through the page: on the pause card (Esc) a click on
    Resume closes it, and on the card opened again a tap on Quit ends the program."""
    page.send("Page.navigate", {"url": base})
    wait_frames(page, 30, since=0)
    # The card's buttons as the desktop host lays them out: Resume 40 and Quit 150 reference units
    # above and below the middle, in a 1080x1920 reference fitted into the page.
    scale = min(width / 1080, height / 1920)
    middle_x, middle_y = width / 2, height / 2
    resume_y, quit_y = middle_y - 40 * scale, middle_y + 150 * scale

    def key_escape():
        for kind in ("keyDown", "keyUp"):
            page.send("Input.dispatchKeyEvent", {"type": kind, "key": "Escape", "code": "Escape",
                                                 "windowsVirtualKeyCode": 27, "nativeVirtualKeyCode": 27})
        wait_frames(page, 5)

    key_escape()
    for kind in ("mousePressed", "mouseReleased"):
        page.send("Input.dispatchMouseEvent", {"type": kind, "x": middle_x, "y": resume_y, "button": "left", "clickCount": 1})
        wait_frames(page, 3)
    key_escape()
    point = [{"x": middle_x, "y": quit_y}]
    page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
    wait_frames(page, 3)
    status = None
    try:
        for line in page.lines(None, EXIT, 60, send=lambda: page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})):
            status = exit_status(line)
    except RuntimeError as e:
        print(f"web: Esc, a click on Resume, Esc and a tap on Quit did not end the game ({e})", file=sys.stderr)
        return False
    print(f"web: Esc, a click on Resume, Esc and a tap on Quit end the game with status {status}", flush=True)
    return status == 0


def frames(page):
    return page.evaluate("typeof Module === 'object' && Module.frameStats ? Module.frameStats().frames : 0") or 0


def wait_frames(page, count, since=None, timeout=60):
    """Until the game has drawn `count` frames more than `since` (default: now)."""
    target = (frames(page) if since is None else since) + count
    deadline = time.monotonic() + timeout
    while frames(page) < target:
        if time.monotonic() > deadline:
            raise RuntimeError(f"the page drew fewer than {count} frames in {timeout} s")
        time.sleep(0.05)


def check_progress(page, base, summary):
    """The progress the bot made is in the browser's storage: a fresh page load reads it back."""
    stored = {}
    for line in page.lines(f"{base}?print-prefs", EXIT, 60):
        key, _, value = line.partition("=")
        stored[key] = value
    cash = re.search(r"\bcash=(-?\d+)", summary)
    won = re.search(r"\bwon=(\d+)", summary)
    if not cash or not won:
        return False
    cash, won = cash.group(1), won.group(1)
    print(f"web: after a reload the page reads level={stored.get('level')} cash={stored.get('cash')} "
          f"sensitivity={stored.get('sensitivity')}", flush=True)
    if stored.get("level") != won or stored.get("cash") != cash:
        print(f"web: expected level={won} cash={cash} from the browser's storage", file=sys.stderr)
        return False
    return True


if __name__ == "__main__":
    sys.exit(main())
