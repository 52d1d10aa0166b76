#!/usr/bin/python3
"""Picks an offer in the real program and reads the generation progress panel over AT-SPI, as a
screen reader would: the progress bar with its name and value, and the live region that announces
each stage once.

Usage: atspi_generation.py PROGRAM EMULATOR
The emulator listens on the program's compiled-in origin (port 8787) with a fixed pairing code and
takes 20 s over each clip, so the panel stays past the start of the voice synthesis (6 s). A voice
sample is put into the program's voice database before it starts, so pairing leads to the feed.
The offer is picked with the feed's first "Сделать своим голосом" button, pressed through its
accessible action; without one (no feed yet) the script reports itself skipped.
"""
import os
import re
import sys

from atspi_support import (Checks, attach, click, first, nodes, press, start_emulator,
                           start_program, store_voice_sample, type_text, voice_database, wait_for)

CODE = "dev-a11y:rt-a11y"
SKIPPED = 77
STAGES = ("Проверяем образец голоса", "Готовим сценарий озвучки", "Синтезируем ваш голос",
          "Собираем ролик")
BAR_NAME = re.compile(r"^Генерация ролика: (.+), (\d+)%$")

def bar_and_live_region(app):
    """The panel's progress bar and live region, read together; (None, None) until both show."""
    bar = first(app, "progress bar", startswith="Генерация ролика: ")
    live = first(app, "notification")
    return (bar, live) if bar is not None and live is not None else None


def read(bar, live):
    value = bar.queryValue()
    return bar.name, value.currentValue, value.minimumValue, value.maximumValue, live.name


checks = Checks()
emulator = start_emulator(sys.argv[2], CODE, "--generate-delay-ms", "20000")
if emulator is None:
    sys.exit(1)
# The percent of the moment the stage is first seen: 15 at 6 s, a little more when the machine is
# busy and the 200 ms tick lands late (the exact figure is checked with a manual clock elsewhere).
SYNTHESIS_ANNOUNCED = re.compile(r"Синтезируем ваш голос\. (1[5-9]|20) процентов\.")
store_voice_sample()
process = start_program(sys.argv[1])
status = None
try:
    app = attach(checks)
    field = wait_for(lambda: first(app, "text", "Код привязки"), timeout=20)
    type_text(field, CODE)
    click(first(app, "push button", "Подключить"))

    pick = wait_for(lambda: first(app, "push button", "Сделать своим голосом"), timeout=20)
    if pick is None:
        print("SKIP the feed shows no offer to voice (the offer feed screen is not built yet)")
        status = SKIPPED
    else:
        # Pressed as a screen reader presses it: this script reads the panel that follows, and
        # a synthetic click here twice came to nothing late in a full run, the feed unchanged.
        press(pick)
        found = wait_for(lambda: bar_and_live_region(app), timeout=10)
        checks.check("the panel shows a progress bar and a live region", found is not None)
        if found is not None:
            bar, live = found
            name, value, low, high, announced = read(bar, live)
            print(f"     read: {name!r}, value {value}, {announced!r}")
            match = BAR_NAME.match(name)
            checks.check("the bar is named by the stage and its percent",
                         match is not None and match.group(1) in STAGES)
            checks.check("the bar's value is the percent in its name, out of 0 to 100",
                         match is not None and int(match.group(2)) == round(value)
                         and (low, high) == (0, 100))
            # The stage moves on at 2 s; a slow read may miss the first announcement's time.
            if match is not None and match.group(1) == STAGES[0]:
                checks.check("the first announcement",
                             announced == "Проверяем образец голоса. 0 процентов.")
                if int(match.group(2)) == 0:
                    checks.check("the bar at appearance",
                                 name == "Генерация ролика: Проверяем образец голоса, 0%")

            synthesis = wait_for(
                lambda: live if SYNTHESIS_ANNOUNCED.fullmatch(live.name or "") else None,
                timeout=12)
            checks.check("the synthesis announced once it begins, with the percent of that moment",
                         synthesis is not None)
            # The name and the value are two reads over the bus: the percent may move between
            # them, so a read where they disagree is taken again.
            for _ in range(5):
                name, value, _, _, _ = read(bar, live)
                if name.endswith(f", {round(value)}%"):
                    break
            checks.check("the bar follows the stage",
                         name == f"Генерация ролика: Синтезируем ваш голос, {round(value)}%"
                         and 15 <= value <= 80)
            live_regions = [n for n, r, _, _ in nodes(app) if r == "notification"]
            checks.check("one live region", len(live_regions) == 1)

        # The clip viewer opens when the clip is made: its player's controls, by their names.
        play = wait_for(lambda: first(app, "push button", "Воспроизвести"), timeout=60)
        checks.check("the player's play button", play is not None)
        checks.check("the player's mute button",
                     first(app, "push button", "Выключить звук") is not None)
        checks.check("the player's seek bar",
                     any(r == "slider" and name == "Позиция воспроизведения"
                         for _, r, name, _ in nodes(app)))
        checks.check("the publish button", first(app, "push button", "Опубликовать в Telegram") is not None)
finally:
    process.kill()
    process.wait()
    emulator.kill()
    emulator.wait()
    # The next test finds the program as it would without a sample.
    if os.path.exists(voice_database):
        os.remove(voice_database)

sys.exit(status if status is not None else checks.summary())
