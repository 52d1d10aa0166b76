#!/usr/bin/python3
"""Starts the real program from a fresh home over damaged or missing local state and reads over
AT-SPI where it ends: each time a screen the promoter can act on, with a clear message, never a
crash or a blank window.

  damaged voice database      garbage bytes in the SQLite file: onboarding after pairing, the
                              bytes set aside and a new database in their place
  voice record of wrong shape a valid database whose record holds the wrong types: onboarding
  unreadable settings file    garbage bytes in the settings: both accounts not connected
  no Secret Service           a session bus without one: the storage error on the pairing screen
  locked Secret Service       its login collection locked, no prompter to unlock it: the same
  no audio service            PulseAudio unreachable: the microphone message on onboarding
  refused API origin          nothing on port 8787: the network error on the pairing screen

Usage: atspi_badstate.py PROGRAM EMULATOR
"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

from atspi_support import (Checks, attach, click, die_with_parent, first, has_state, nodes,
                           press, start_emulator, start_program, type_text, wait_for)

import pyatspi

CODE = "dev-a11y:rt-badstate"
GARBAGE = bytes(range(256)) * 16
MIC_FAILED = ("Не удалось получить доступ к микрофону. Разрешите доступ в системе и "
              "попробуйте снова.")
CONSENTS = ("Даю согласие на обработку", "Понимаю, что участие", "Понимаю, что каждый ролик")


def fresh_home(root, name):
    """A home of its own for one start: the settings and the data folder under it."""
    home = os.path.join(root, name)
    paths = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
             "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
             "XDG_CACHE_HOME": os.path.join(home, ".cache")}
    for path in paths.values():
        os.makedirs(path)
    return paths


def voice_database(home):
    path = os.path.join(home["XDG_DATA_HOME"], "Vitrella Promoter", "vitrella-voice.sqlite")
    os.makedirs(os.path.dirname(path))
    return path


def settings_file(home):
    path = os.path.join(home["XDG_CONFIG_HOME"], "vitrella.io", "Vitrella Promoter.conf")
    os.makedirs(os.path.dirname(path))
    return path


def pair(app):
    field = wait_for(lambda: first(app, "text", "Код привязки"), timeout=20)
    if field is not None:
        type_text(field, CODE)
        click(first(app, "push button", "Подключить"))


def onboarding_title(app):
    return first(app, "label", "Запись голоса") or first(app, "heading", "Запись голоса")


def alert_text(app):
    return next((n for _, r, n, _ in nodes(app) if r == "alert" and n), None)


def accessibility_bus_address():
    return subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                           "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                          capture_output=True, text=True).stdout.strip()


def serve_accessibility_bus(address):
    """Answers for org.a11y.Bus on the session bus of DBUS_SESSION_BUS_ADDRESS with the given
    accessibility bus: Qt 6.4 finds that bus only through this service."""
    from gi.repository import Gio, GLib
    node = Gio.DBusNodeInfo.new_for_xml(
        '<node><interface name="org.a11y.Bus"><method name="GetAddress">'
        '<arg type="s" direction="out"/></method></interface>'
        '<interface name="org.a11y.Status"><property name="IsEnabled" type="b" access="read"/>'
        '<property name="ScreenReaderEnabled" type="b" access="read"/></interface></node>')
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    for interface in node.interfaces:
        bus.register_object(
            "/org/a11y/bus", interface,
            lambda *call: call[-1].return_value(GLib.Variant("(s)", (address,))),
            lambda *read: GLib.Variant("b", True), None)
    Gio.bus_own_name_on_connection(bus, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE,
                                   lambda *owned: print("ready", flush=True), None)
    GLib.MainLoop().run()


def private_bus(root):
    """A session bus of its own with no Secret Service on it and none to start, but the
    accessibility bus's service; answers the processes to end and the bus's address."""
    config = os.path.join(root, "bus.conf")
    with open(config, "w") as file:
        file.write('<!DOCTYPE busconfig PUBLIC'
                   ' "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
                   ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                   f'<busconfig><type>session</type><listen>unix:dir={root}</listen>'
                   '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                   '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n')
    daemon = subprocess.Popen(
        ["dbus-daemon", "--nofork", "--print-address=1", f"--config-file={config}"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, preexec_fn=die_with_parent)
    address = daemon.stdout.readline().strip()
    service = subprocess.Popen([sys.executable, __file__, "--serve-accessibility-bus",
                                accessibility_bus_address()],
                               env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address),
                               stdout=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    service.stdout.readline()
    return [service, daemon], address


def locked_secret_service(home, address):
    """A gnome-keyring of its own on the bus at address, its login collection created and then
    locked, with no prompter on that bus to unlock it; answers the daemon to end."""
    runtime = os.path.join(home["HOME"], "run")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, XDG_RUNTIME_DIR=runtime, **home)
    daemon = subprocess.Popen(
        ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"], env=env,
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True,
        preexec_fn=die_with_parent)
    daemon.stdin.write("vt-throwaway")
    daemon.stdin.close()
    lock = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
            "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
            "array:objpath:/org/freedesktop/secrets/collection/login"]
    locked = wait_for(lambda: "/collection/login" in subprocess.run(
        lock, env=env, capture_output=True, text=True).stdout or None, timeout=10)
    if locked:
        return daemon
    daemon.kill()
    daemon.wait()
    return None


def storage_error_on_pairing(checks, program, root, name, locked_keyring=False):
    """Pairs on a session bus of its own, with no Secret Service or with a locked one: the storage
    error on the pairing screen, and the promoter can try again."""
    home = fresh_home(root, name.lower().replace(" ", "-"))
    bus, address = private_bus(root)
    try:
        if locked_keyring:
            keyring = locked_secret_service(home, address)
            checks.check(f"{name}: the login collection locked", keyring is not None)
            if keyring is None:
                return
            bus.append(keyring)
        with Case(checks, program, home, name, DBUS_SESSION_BUS_ADDRESS=address) as app:
            pair(app)
            alert = wait_for(lambda: alert_text(app), timeout=20)
            print("     the pairing screen says:", alert)
            checks.check(f"{name}: the storage error on the pairing screen",
                         alert is not None and alert.startswith(
                             "Couldn't access platform secure storage: "))
            # Its label reads "Подключение…" while an attempt runs.
            checks.check(f"{name}: the attempt is over, the button back",
                         first(app, "push button", "Подключить") is not None)
            field = first(app, "text", "Код привязки")
            checks.check(f"{name}: the field can take another code",
                         field is not None and type_text(field, "x"))
    finally:
        for process in bus:
            process.kill()
            process.wait()


class Case:
    """One start of the program from a fresh home: ends with the check that it is still running."""

    def __init__(self, checks, program, home, name, **env):
        self.checks, self.name = checks, name
        self.program, self.env = program, dict(home, **env)

    def __enter__(self):
        self.process = start_program(self.program, self.env)
        try:
            return attach(self.checks)
        except SystemExit:
            self.process.kill()
            raise

    def __exit__(self, *failure):
        self.checks.check(f"{self.name}: the program is still running",
                          self.process.poll() is None)
        self.process.kill()
        self.process.wait()


if sys.argv[1] == "--serve-accessibility-bus":
    sys.exit(serve_accessibility_bus(sys.argv[2]))

checks = Checks()
program = sys.argv[1]
root = tempfile.mkdtemp(prefix="vt-badstate-")
emulator = start_emulator(sys.argv[2], CODE)
if emulator is None:
    sys.exit(1)
try:
    home = fresh_home(root, "damaged-database")
    database = voice_database(home)
    with open(database, "wb") as file:
        file.write(GARBAGE)
    with Case(checks, program, home, "damaged voice database") as app:
        pair(app)
        checks.check("damaged voice database: onboarding after pairing",
                     wait_for(lambda: onboarding_title(app), timeout=20) is not None)
        checks.check("damaged voice database: the consents to record again",
                     first(app, "check box", startswith=CONSENTS[0]) is not None)
    folder = os.path.dirname(database)
    aside = [name for name in os.listdir(folder)
             if name.startswith("vitrella-voice.sqlite.damaged-")]
    checks.check("damaged voice database: its bytes kept aside",
                 any(open(os.path.join(folder, name), "rb").read() == GARBAGE for name in aside))
    with sqlite3.connect(database) as db:
        checks.check("damaged voice database: a new one in its place, for the next sample",
                     db.execute("PRAGMA user_version").fetchone()[0] == 1)

    home = fresh_home(root, "wrong-shape")
    with sqlite3.connect(voice_database(home)) as db:
        db.execute("CREATE TABLE voice (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
        db.execute("PRAGMA user_version = 1")
        db.execute("INSERT INTO voice (key, value) VALUES ('ref', ?)",
                   (json.dumps({"b64": 42, "enc": "text", "meta": ["audio/ogg", "35"]}),))
    with Case(checks, program, home, "voice record of the wrong shape") as app:
        pair(app)
        checks.check("voice record of the wrong shape: onboarding after pairing",
                     wait_for(lambda: onboarding_title(app), timeout=20) is not None)
        checks.check("voice record of the wrong shape: no tabs",
                     first(app, "page tab", "Ролики") is None)

    home = fresh_home(root, "unreadable-settings")
    with open(settings_file(home), "wb") as file:
        file.write(GARBAGE)
    # The settings tab needs a sample, so this home holds a good one.
    with sqlite3.connect(voice_database(home)) as db:
        db.execute("CREATE TABLE voice (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
        db.execute("PRAGMA user_version = 1")
        db.execute("INSERT INTO voice (key, value) VALUES ('ref', ?)", (json.dumps(
            {"b64": "T2dnUw==", "meta": {"mime": "audio/ogg; codecs=opus", "durationSec": 35,
                                         "createdAt": 1700000000000}}),))
    with Case(checks, program, home, "unreadable settings file") as app:
        pair(app)
        tab = wait_for(lambda: first(app, "page tab", "Настройки"), timeout=20)
        checks.check("unreadable settings file: paired, with the tabs", tab is not None)
        if tab is not None:
            click(tab)
            wait_for(lambda: first(app, "push button", "Подключить Telegram"), timeout=15)
            statuses = [n for _, r, n, _ in nodes(app) if n in ("Подключён", "Не подключён")]
            checks.check("unreadable settings file: both accounts not connected",
                         statuses == ["Не подключён", "Не подключён"])
            checks.check("unreadable settings file: both can be connected",
                         first(app, "push button", "Подключить Telegram") is not None
                         and first(app, "push button", "Подключить ВКонтакте") is not None)

    storage_error_on_pairing(checks, program, root, "no Secret Service")
    storage_error_on_pairing(checks, program, root, "locked Secret Service", locked_keyring=True)

    home = fresh_home(root, "no-audio-service")
    with Case(checks, program, home, "no audio service",
              PULSE_SERVER="unix:" + os.path.join(root, "no-such-socket")) as app:
        pair(app)
        boxes = [wait_for(lambda: first(app, "check box", startswith=consent), timeout=20)
                 for consent in CONSENTS]
        checks.check("no audio service: onboarding after pairing", all(boxes))
        if all(boxes):
            for box in boxes:
                click(box)
                wait_for(lambda: has_state(box, pyatspi.STATE_CHECKED))
            # Pressed through its action: the button lies below the fold of the window.
            start = first(app, "push button", "Разрешить микрофон и записать")
            press(start)
            alert = wait_for(lambda: first(app, "alert", MIC_FAILED), timeout=15)
            if alert is None:
                print("     the onboarding screen says:", alert_text(app))
            checks.check("no audio service: the microphone message", alert is not None)

    emulator.kill()
    emulator.wait()
    home = fresh_home(root, "refused-origin")
    with Case(checks, program, home, "refused API origin") as app:
        pair(app)
        alert = wait_for(lambda: alert_text(app), timeout=20)
        print("     the pairing screen says:", alert)
        checks.check("refused API origin: the network error on the pairing screen",
                     alert is not None and alert.startswith("Connection refused"))
        checks.check("refused API origin: still on the pairing screen",
                     first(app, "push button", "Подключить") is not None)
finally:
    emulator.kill()
    emulator.wait()
    shutil.rmtree(root, ignore_errors=True)

sys.exit(checks.summary())
