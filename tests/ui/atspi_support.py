"""Reading the real program over AT-SPI, as a screen reader would: start it, find it on the
accessibility bus, walk its tree, count the checks.

Runs inside the test session (Xvfb and the accessibility bus already up).
"""
import atexit
import base64
import ctypes
import json
import os
import signal
import sqlite3
import subprocess
import tempfile
import time

import pyatspi


class Checks:
    def __init__(self):
        self.passed = self.failed = 0
        self.app = None  # the program's node once attached: its screen is shown at a failure
        self.shown = None  # what print_screen printed last

    def check(self, what, ok):
        print(("ok   " if ok else "FAIL ") + what)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            # As it stands now, the program is gone by the summary; again only when it changed.
            self.shown = print_screen(self.app, self.shown)

    def summary(self):
        print(f"{self.passed} passed, {self.failed} failed")
        if self.failed:
            print_program_logs()
        return 1 if self.failed else 0


# The error output of each program started, shown when a check failed; removed at the end.
program_logs = []
atexit.register(lambda: [os.remove(path) for path in program_logs if os.path.exists(path)])


def print_screen(app, before=None, lines=80):
    """Prints what the program shows, as a screen reader reads it, unless that is before; returns
    what it shows."""
    if app is None:
        return None
    shown = [f"{role}: {name}" for _, role, name, _ in nodes(app) if name][:lines]
    if shown != before:
        print(f"--- what the program shows ({len(shown)} named nodes); the last click: {last_click}")
        print("\n".join(shown))
    return shown


def print_program_logs(lines=40):
    for path in program_logs:
        with open(path, errors="replace") as log:
            tail = log.read().splitlines()[-lines:]
        print(f"--- the program's last {len(tail)} lines of error output")
        print("\n".join(tail))


def die_with_parent():
    """Run in a child before it starts: when this script is killed (a ctest timeout), the child
    goes too rather than living on with the port, the display and the inherited file handles."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start_program(program, env=None):
    """The program on the session's display; env adds to or overrides the session's variables."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               **(env or {}))
    log = tempfile.NamedTemporaryFile(prefix="vitrella-program-", suffix=".log", delete=False)
    program_logs.append(log.name)
    with log:
        return subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=log,
                                preexec_fn=die_with_parent)


def window_shown(timeout):
    # The registry's view is read once without an event loop, so first wait for the window.
    deadline = time.time() + timeout
    while time.time() < deadline:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        if "Vitrella · Промоутер" in tree:
            return True
        time.sleep(0.3)
    return False


def find_app(timeout=30):
    window_shown(timeout)
    time.sleep(2)
    deadline = time.time() + 10
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name in ("vitrella-promoter", "Vitrella Promoter"):
                # Without an event loop here the cache would never learn of later changes.
                pyatspi.Atspi.Accessible.set_cache_mask(app, pyatspi.Atspi.Cache.NONE)
                return app
        time.sleep(0.5)
    return None


def attach(checks):
    """The program's node on the bus, counted as a check; ends the script when it never shows."""
    app = find_app()
    checks.check("the program appears on the accessibility bus", app is not None)
    checks.app = app
    if app is None:
        raise SystemExit(checks.summary())  # a bare SystemExit would end the script as a pass
    return app


def walk(node, out):
    try:
        out.append(node)
        for child in node:
            if child is not None:
                walk(child, out)
    except Exception:
        pass
    return out


def nodes(app):
    found = []
    for node in walk(app, []):
        try:
            found.append((node, node.getRoleName(), node.name or "", node.description or ""))
        except Exception:
            pass  # gone while the screen changed
    return found


def first(app, role, name=None, contains=None, startswith=None):
    for node, r, n, _ in nodes(app):
        if (r == role and (name is None or n == name) and (contains is None or contains in n)
                and (startswith is None or n.startswith(startswith))):
            return node
    return None


def wait_for(find, timeout=10):
    deadline = time.time() + timeout
    found = find()
    while found is None and time.time() < deadline:
        time.sleep(0.3)
        found = find()
    return found


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


last_click = None  # where click() pressed last, and on what


def click(node, settle=5):
    """A click at the middle of the node once it has stopped moving: a banner that comes or goes
    above it shifts it, and a click at where it was lands beside it."""
    box = extents(node)
    deadline = time.time() + settle
    while time.time() < deadline:
        time.sleep(0.25)
        now = extents(node)
        if now == box:
            break
        box = now
    x, y, width, height = box
    global last_click
    last_click = f"{node.name!r} at {box}"
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "b1c")


def press(node):
    """The node's press action, as a screen reader invokes it."""
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    action.doAction(names.index("press") if "press" in names else 0)


def has_state(node, state):
    return node if node.getState().contains(state) else None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def type_text(field, text):
    """Typed as a person would: focus the field, then key presses through the X server; returns
    once the field shows the text."""
    field.queryComponent().grabFocus()
    wait_for(lambda: has_state(field, pyatspi.STATE_FOCUSED))
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    return wait_for(lambda: field if text_of(field).endswith(text) else None) is not None


# The program keeps its voice record in its data folder (no organisation name, so directly under
# the product's name).
voice_database = os.path.join(
    os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share")),
    "Vitrella Promoter", "vitrella-voice.sqlite")


def store_voice_sample():
    """A sample as the voice store keeps it without encryption: base64 bytes and their meta."""
    os.makedirs(os.path.dirname(voice_database), exist_ok=True)
    record = {"b64": base64.b64encode(b"OggS" + bytes(2000)).decode(),
              "meta": {"mime": "audio/ogg; codecs=opus", "durationSec": 35,
                       "createdAt": int(time.time() * 1000)}}
    with sqlite3.connect(voice_database) as db:
        db.execute("CREATE TABLE IF NOT EXISTS voice (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
        db.execute("PRAGMA user_version = 1")
        db.execute("INSERT OR REPLACE INTO voice (key, value) VALUES ('ref', ?)", (json.dumps(record),))
    os.chmod(voice_database, 0o600)


def start_emulator(emulator, code, *options):
    """The stand-in platform on the program's compiled-in origin (port 8787) with a fixed pairing
    code; None when it did not start."""
    process = subprocess.Popen([emulator, "--port", "8787", "--pairing-code", code, *options],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               preexec_fn=die_with_parent)
    if "listening on" not in process.stdout.readline():
        print("FAIL the stand-in platform did not start on port 8787")
        process.kill()
        return None
    return process
