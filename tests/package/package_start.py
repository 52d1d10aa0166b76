#!/usr/bin/python3
"""Installs the Debian package package_deb.py made into a throwaway root and starts the installed
program under Xvfb, as it is, to its pairing screen, which it reads over AT-SPI.

Usage: package_start.py PACKAGE_DIR
Runs inside the test session (Xvfb and the accessibility bus already up). Prints one line per
check and ends with "N passed, N failed".
"""
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from atspi_support import Checks, attach, die_with_parent, first, wait_for  # noqa: E402

checks = Checks()
debs = glob.glob(os.path.join(sys.argv[1], "*.deb"))
if len(debs) != 1:
    print(f"FAIL no package in {sys.argv[1]}: package_deb makes it")
    sys.exit(1)

with tempfile.TemporaryDirectory(prefix="vt-package-") as scratch:
    root = os.path.join(scratch, "root")
    installed = subprocess.run(["dpkg", "--extract", debs[0], root], capture_output=True, text=True)
    program = os.path.join(root, "usr", "bin", "vitrella-promoter")
    checks.check("the package unpacks into a throwaway root", installed.returncode == 0 and os.access(program, os.X_OK))
    if installed.returncode != 0:
        print(installed.stderr)
        sys.exit(checks.summary())

    # A home of its own, so nothing another test left there (a voice record, settings) changes
    # the first screen; and no device credentials in the Secret Service, which the program would
    # take as a pairing.
    home = os.path.join(scratch, "home")
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_LIBRARY_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH", "QT_PLUGIN_PATH")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    os.makedirs(home)
    subprocess.run(["secret-tool", "clear", "server", "io.vitrella.promoter"], env=env)

    process = subprocess.Popen([program], env=env, cwd=scratch, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    try:
        app = attach(checks)
        field = wait_for(lambda: first(app, "text", "Код привязки"), timeout=20)
        checks.check("the installed program reaches its pairing screen: the code field", field is not None)
        checks.check("and its button", first(app, "push button", "Подключить") is not None)
        # The Qt it runs on is the system's, from the package's dependencies.
        with open(f"/proc/{process.pid}/maps") as f:
            quick = {line.split()[-1] for line in f if "libQt6Quick.so" in line}
        checks.check("Qt Quick loaded from the system",
                     bool(quick) and all(path.startswith("/usr/lib/") for path in quick))
        if not quick or any(not path.startswith("/usr/lib/") for path in quick):
            print("     Qt Quick from:", sorted(quick))
    finally:
        process.kill()
        _, errors = process.communicate()
    if checks.failed:
        print("     the program's output:\n" + errors[-4000:])

sys.exit(checks.summary())
