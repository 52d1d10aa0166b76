#!/usr/bin/python3
"""Builds the Debian package with CPack from this build's program and checks what it carries.

Usage: package_deb.py CPACK_CONFIG OUT_DIR SOURCE_DIR
Leaves OUT_DIR/vitrella-promoter_<version>_<arch>.deb for package_start.py.
Prints one line per check and ends with "N passed, N failed".
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from atspi_support import Checks  # noqa: E402

APP_ID = "io.vitrella.promoter"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)

config, out, source = sys.argv[1:4]
checks = Checks()


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def depends_of(deb):
    """Package name → the version constraint of its clause ("" for none); alternatives are kept
    as their first choice."""
    field = run("dpkg-deb", "-f", deb, "Depends").stdout
    result = {}
    for clause in field.split(","):
        first = clause.split("|")[0].strip()
        m = re.fullmatch(r"([a-z0-9][a-z0-9+.-]*)(?::\w+)?\s*(?:\((.+)\))?", first)
        if m:
            result[m.group(1)] = (m.group(2) or "").strip()
    return result


def satisfied_here(name, constraint):
    version = run("dpkg-query", "-W", "-f", "${Status}\t${Version}", name).stdout
    status, _, installed = version.partition("\t")
    if not status.endswith(" installed"):
        return False
    if not constraint:
        return True
    op, wanted = constraint.split()
    return run("dpkg", "--compare-versions", installed, op, wanted).returncode == 0


IMPORT = re.compile(r"^\s*import\s+([A-Za-z_][\w.]*)", re.M)


def qml_imports(paths):
    found = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            found.update(IMPORT.findall(f.read()))
    return found


def qml_modules_needed(source):
    """The system's QML modules the interface imports, and every module those import in turn
    (through their qmldir or their own QML files); modules compiled into the program have no
    folder there and are left out."""
    root = run("qtpaths6", "--query", "QT_INSTALL_QML").stdout.strip()
    ours = [p for d in ("ui", "host") for p in glob.glob(os.path.join(source, d, "**", "*.qml"), recursive=True)]
    pending, seen = list(qml_imports(ours)), {}
    while pending:
        name = pending.pop()
        folder = os.path.join(root, *name.split("."))
        qmldir = os.path.join(folder, "qmldir")
        if name in seen or not os.path.isfile(qmldir):
            continue
        seen[name] = qmldir
        with open(qmldir, encoding="utf-8") as f:
            pending += [line.split()[1] for line in f if line.split()[:1] in (["import"], ["depends"])]
        pending += qml_imports(glob.glob(os.path.join(folder, "**", "*.qml"), recursive=True))
    return seen


shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
built = run("cpack", "--config", config, "-B", out)
debs = glob.glob(os.path.join(out, "*.deb"))
checks.check("cpack makes one Debian package", built.returncode == 0 and len(debs) == 1)
if built.returncode != 0 or len(debs) != 1:
    print(built.stdout, built.stderr)
    sys.exit(checks.summary())
deb = debs[0]

depends = depends_of(deb)
# dpkg-shlibdeps ran: the Qt libraries the program links are there with their least versions.
checks.check("the linked libraries, versioned, from dpkg-shlibdeps",
             depends.get("libqt6quick6", "").startswith(">=") and depends.get("libqt6core6", "").startswith(">="))
unmet = [f"{n} {c}".strip() for n, c in depends.items() if not satisfied_here(n, c)]
checks.check("every dependency names a package this machine has, in a version it has", not unmet)
if unmet:
    print("     not met here:", unmet)

modules = qml_modules_needed(source)
owners = run("dpkg", "-S", *modules.values()).stdout
packages = {line.split(":")[0] for line in owners.splitlines() if ":" in line}
missing = sorted(packages - depends.keys())
checks.check("every QML module the interface loads, directly or through another, is a dependency",
             "QtQuick.Controls.Basic" in modules and not missing)
if missing:
    print("     QML module packages not in Depends:", missing)

root = os.path.join(out, "contents")
subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
share = os.path.join(root, "usr", "share")
program = os.path.join(root, "usr", "bin", "vitrella-promoter")
checks.check("the program in /usr/bin", os.access(program, os.X_OK))
dynamic = run("readelf", "-d", program).stdout
checks.check("the program carries no library search path of its own",
             "RUNPATH" not in dynamic and "RPATH" not in dynamic)

# The media module, read on first use from the folder the program names relative to its own.
modules_found = glob.glob(os.path.join(root, "usr", "lib*", "**", "vitrella-media.so"), recursive=True)
module_ok = False
if len(modules_found) == 1:
    module = modules_found[0]
    module_dir = os.path.relpath(os.path.dirname(module), os.path.dirname(program))
    # The program holds the folder as a Qt string literal: UTF-16.
    with open(program, "rb") as binary:
        names_module_dir = module_dir.encode("utf-16-le") in binary.read()
    module_dynamic = run("readelf", "-d", module).stdout
    module_ok = (names_module_dir
                 and "vitrellaMediaFramework" in run("nm", "-D", "--defined-only", module).stdout
                 and "RUNPATH" not in module_dynamic and "RPATH" not in module_dynamic)
else:
    print("     vitrella-media.so under /usr/lib:", modules_found or "none")
checks.check("the media module, where the program looks for it, with its entry and no search path",
             module_ok)

# The libraries the program reads with dlopen (core/systemlibrary.h) are named in it by their
# installed names. They must not be linked, and their packages must be dependencies, which
# dpkg-shlibdeps cannot compute for them. Any other such name found in the program is held to
# the second rule.
READ_WITH_DLOPEN = {"libcrypto.so.3", "libopusenc.so.0", "libopusfile.so.0", "libgio-2.0.so.0",
                    "libsodium.so.23", "libarchive.so.13"}
with open(program, "rb") as binary:
    named = {n.decode() for n in re.findall(rb"lib[A-Za-z0-9_+-][A-Za-z0-9_+.-]*?\.so\.\d+", binary.read())}
linked = set(re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic))


def owners_of(name):
    found = run("dpkg", "-S", "*/" + name).stdout
    return {line.split(":")[0] for line in found.splitlines() if ":" in line}


undeclared = sorted(n for n in (named - linked) | READ_WITH_DLOPEN if not owners_of(n) & depends.keys())
checks.check("the libraries read with dlopen are named, not linked, and come from dependencies",
             READ_WITH_DLOPEN <= named and not READ_WITH_DLOPEN & linked and not undeclared)
if not READ_WITH_DLOPEN <= named or READ_WITH_DLOPEN & linked or undeclared:
    print("     not named:", sorted(READ_WITH_DLOPEN - named), "linked:", sorted(READ_WITH_DLOPEN & linked),
          "not in Depends:", undeclared)

wrong = [s for s in ICON_SIZES
         if png_size(os.path.join(share, "icons", "hicolor", f"{s}x{s}", "apps", APP_ID + ".png")) != (s, s)]
checks.check("the icon in every hicolor size", not wrong)
if wrong:
    print("     missing or of another size:", wrong)

desktop = os.path.join(share, "applications", APP_ID + ".desktop")
validated = run("desktop-file-validate", desktop)
checks.check("desktop-file-validate passes the desktop entry",
             validated.returncode == 0 and not validated.stdout.strip())
if validated.stdout.strip() or validated.returncode:
    print(validated.stdout, validated.stderr)
# validate-tree reads the metainfo file as installed and checks it against the desktop entry it
# launches.
metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
validated = run("appstreamcli", "validate-tree", "--no-net", "--pedantic", root)
checks.check("appstreamcli passes the AppStream data with its desktop entry",
             os.path.isfile(metainfo) and validated.returncode == 0)
if validated.returncode:
    print(validated.stdout, validated.stderr)

sys.exit(checks.summary())
