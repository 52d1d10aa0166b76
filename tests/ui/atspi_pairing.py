#!/usr/bin/python3
"""Reads the pairing screen of the real program over AT-SPI, as a screen reader would.

Usage: atspi_pairing.py PROGRAM
Prints one line per check and ends with "N passed, N failed".
"""
import subprocess
import sys

from atspi_support import Checks, attach, click, first, nodes, start_program, type_text, wait_for

checks = Checks()
process = start_program(sys.argv[1])
try:
    app = attach(checks)
    wait_for(lambda: first(app, "push button", "Подключить"), timeout=20)

    # The title as the window system shows it, with nothing appended.
    windows = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    checks.check("the window title", '"Vitrella · Промоутер"' in windows and "Промоутер —" not in windows)

    texts = [(r, n) for _, r, n, _ in nodes(app)]
    # Qt 6.4's bridge reports headings as labels.
    checks.check("the title", any(r in ("heading", "label") and n == "Подключение устройства" for r, n in texts))
    checks.check("the paragraph", any(n.startswith("Откройте Telegram-бота Vitrella") for _, n in texts))
    field = first(app, "text", "Код привязки")
    checks.check("the code field, named", field is not None)
    checks.check("the field tells its placeholder",
                 field is not None and field.description == "Вставьте код из бота")
    button = first(app, "push button", "Подключить")
    checks.check("the button with its label", button is not None)
    checks.check("the footer text",
                 any(n.startswith("Код хранится только на вашем устройстве") for _, n in texts))

    if field is not None and button is not None:
        type_text(field, ":no")
        click(button)
        alert = wait_for(lambda: first(app, "alert", "Неверный код — скопируйте его целиком из бота"))
        checks.check("the error line as an alert", alert is not None)
        if alert is None:
            print("     roles with the error:", [(r, n) for _, r, n, _ in nodes(app) if "Неверный" in n])
finally:
    process.kill()
    process.wait()

sys.exit(checks.summary())
