#!/usr/bin/python3
"""Pairs the real program with the stand-in platform and reads the voice onboarding screen over
AT-SPI: the heading, the privacy note, the three consents as named check boxes, and the start
button that explains why it is inactive until all three are ticked.

Usage: atspi_onboarding.py PROGRAM EMULATOR
The emulator listens on the program's compiled-in origin (port 8787) with a fixed pairing code.
"""
import subprocess
import sys

import pyatspi

from atspi_support import (Checks, attach, click, die_with_parent, first, has_state, nodes,
                           start_program, type_text, wait_for)

CODE = "dev-a11y:rt-a11y"
CONSENTS = (
    "Даю согласие на обработку моего голоса (биометрические данные)",
    "Понимаю, что участие добровольно",
    "Понимаю, что каждый ролик — это реклама с обязательной маркировкой",
)

checks = Checks()
emulator = subprocess.Popen([sys.argv[2], "--port", "8787", "--pairing-code", CODE],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            preexec_fn=die_with_parent)
if "listening on" not in emulator.stdout.readline():
    print("FAIL the stand-in platform did not start on port 8787")
    emulator.kill()
    sys.exit(1)
process = start_program(sys.argv[1])
try:
    app = attach(checks)
    field = wait_for(lambda: first(app, "text", "Код привязки"), timeout=20)
    type_text(field, CODE)
    click(first(app, "push button", "Подключить"))

    title = wait_for(lambda: first(app, "label", "Запись голоса") or first(app, "heading", "Запись голоса"),
                     timeout=20)
    checks.check("the onboarding title", title is not None)
    texts = [n for _, _, n, _ in nodes(app)]
    checks.check("the privacy note", "🔒 Ваш голос остаётся на вашем устройстве." in texts)
    boxes = [first(app, "check box", startswith=consent) for consent in CONSENTS]
    checks.check("three consents as named check boxes", all(box is not None for box in boxes))

    start = first(app, "push button", "Разрешить микрофон и записать")
    checks.check("the start button", start is not None)
    if start is not None and all(box is not None for box in boxes):
        # Qt 6.4's bridge reports a disabled Qt Quick control as enabled, so the reason in the
        # description is what tells a screen-reader user that the button waits for the ticks.
        checks.check("says why it waits", start.description == "Отметьте все согласия выше")
        for box in boxes:
            click(box)
            wait_for(lambda: has_state(box, pyatspi.STATE_CHECKED))
        checks.check("every box reads as checked",
                     all(has_state(box, pyatspi.STATE_CHECKED) for box in boxes))
        checks.check("no hint left once all three are ticked",
                     wait_for(lambda: start if start.description == "" else None) is not None)
finally:
    process.kill()
    process.wait()
    emulator.kill()
    emulator.wait()

sys.exit(checks.summary())
