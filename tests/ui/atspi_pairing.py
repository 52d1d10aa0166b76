#!/usr/bin/python3
"""Reads the pairing screen of the real program over AT-SPI, as a screen reader would.

Runs inside the test session (Xvfb and the accessibility bus already up). Usage:
    atspi_pairing.py PROGRAM
Prints one line per check and ends with "N passed, N failed".
"""
import os
import subprocess
import sys
import time

import pyatspi

program = sys.argv[1]
env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
passed = failed = 0


def check(what, ok):
    global passed, failed
    print(("ok   " if ok else "FAIL ") + what)
    if ok:
        passed += 1
    else:
        failed += 1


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
                return app
        time.sleep(0.5)
    return None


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
    return [(n, n.getRoleName(), n.name or "", n.description or "") for n in walk(app, [])]


def first(app, role, name=None, contains=None):
    for node, r, n, _ in nodes(app):
        if r == role and (name is None or n == name) and (contains is None or contains in n):
            return node
    return None


try:
    app = find_app()
    check("the program appears on the accessibility bus", app is not None)
    if app is None:
        raise SystemExit
    # Without an event loop here the cache would never learn of lines that appear later.
    pyatspi.Atspi.Accessible.set_cache_mask(app, pyatspi.Atspi.Cache.NONE)
    deadline = time.time() + 20
    while time.time() < deadline and first(app, "push button", "Подключить") is None:
        time.sleep(0.5)

    texts = [(r, n) for _, r, n, _ in nodes(app)]
    # Qt 6.4's bridge reports headings as labels.
    check("the title", any(r in ("heading", "label") and n == "Подключение устройства" for r, n in texts))
    check("the paragraph", any(n.startswith("Откройте Telegram-бота Vitrella") for _, n in texts))
    field = first(app, "text", "Код привязки")
    check("the code field, named", field is not None)
    check("the field tells its placeholder",
          field is not None and field.description == "Вставьте код из бота")
    button = first(app, "push button", "Подключить")
    check("the button with its label", button is not None)
    check("the footer text",
          any(n.startswith("Код хранится только на вашем устройстве") for _, n in texts))

    if field is not None and button is not None:
        # Typed as a person would: focus the field, then key presses through the X server.
        field.queryComponent().grabFocus()
        time.sleep(0.3)
        pyatspi.Registry.generateKeyboardEvent(0, ":no", pyatspi.KEY_STRING)
        time.sleep(0.8)
        box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")
        deadline = time.time() + 10
        alert = None
        while time.time() < deadline and alert is None:
            alert = first(app, "alert", "Неверный код — скопируйте его целиком из бота")
            time.sleep(0.3)
        check("the error line as an alert", alert is not None)
        if alert is None:
            print("     roles with the error:", [(r, n) for _, r, n, _ in nodes(app) if "Неверный" in n])
finally:
    process.kill()
    process.wait()

print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
