#!/usr/bin/python3
"""Walks My clips, Balance and Settings of the real program over AT-SPI, as a screen reader user
would: every control is found by its role and name, the clip menu and its item, the undo toast
with its button, the amount field, and the message box before an account is connected.

Usage: atspi_tabs.py PROGRAM EMULATOR
The emulator listens on the program's compiled-in origin (port 8787) with a fixed pairing code and
its two seeded clips. A voice sample is put into the program's voice database before it starts, so
pairing leads to the tabs.
"""
import os
import sys

from atspi_support import (Checks, attach, click, first, nodes, start_emulator, start_program,
                           store_voice_sample, type_text, voice_database, wait_for)

CODE = "dev-a11y:rt-tabs"


def named(app, role, name, timeout=10):
    return wait_for(lambda: first(app, role, name), timeout=timeout)


def check_named(checks, app, role, name, timeout=10):
    found = named(app, role, name, timeout)
    checks.check(f"{role} {name!r}", found is not None)
    return found


def open_tab(checks, app, label, landmark_role, landmark):
    tab = first(app, "page tab", label)
    checks.check(f"the sidebar's tab {label!r}", tab is not None)
    if tab is not None:
        click(tab)
    return check_named(checks, app, landmark_role, landmark, timeout=15)


checks = Checks()
emulator = start_emulator(sys.argv[2], CODE)
if emulator is None:
    sys.exit(1)
store_voice_sample()
process = start_program(sys.argv[1])
try:
    app = attach(checks)
    field = wait_for(lambda: first(app, "text", "Код привязки"), timeout=20)
    type_text(field, CODE)
    click(first(app, "push button", "Подключить"))
    found = check_named(checks, app, "page tab", "Ролики", timeout=20)


    # My clips: the open buttons, the menu and its item, the toast and its undo.
    if open_tab(checks, app, "Мои ролики", "heading", "Готовые ролики"):
        # A push button (Qt 6.4 reports the button of a menu as a plain button) whose description
        # tells whether its menu is open.
        menu = wait_for(lambda: first(app, "push button", "Действия с роликом"), timeout=15)
        checks.check("the clip menu's button", menu is not None)
        if menu is not None:
            checks.check("the menu button tells it is closed", menu.description == "меню закрыто")
        checks.check("the open buttons",
                     sum(1 for _, r, n, _ in nodes(app) if r == "push button" and n == "Открыть")
                     == 2)
        if menu is not None:
            click(menu)
            check_named(checks, app, "popup menu", "Действия с роликом")
            item = check_named(checks, app, "menu item", "Удалить ролик")
            if item is not None:
                click(item)
                check_named(checks, app, "alert", "Ролик удалён")
                undo = check_named(checks, app, "push button", "Отменить")
                if undo is not None:
                    click(undo)
                    gone = wait_for(lambda: None if first(app, "alert", "Ролик удалён") else True)
                    checks.check("the toast goes with the undo", gone is not None)

    # Balance: the amount field and the payout button.
    if open_tab(checks, app, "Баланс", "heading", "Баланс"):
        check_named(checks, app, "text", "Сумма")
        check_named(checks, app, "push button", "Вывести")
        check_named(checks, app, "heading", "История выплат")

    # Settings: every button, then the message box of a connect.
    if open_tab(checks, app, "Настройки", "heading", "Настройки"):
        for name in ("Перезаписать", "Скачать голос", "Удалить", "Подключить Telegram",
                     "Отвязать устройство"):
            check_named(checks, app, "push button", name)
        connect = check_named(checks, app, "push button", "Подключить ВКонтакте")
        if connect is not None:
            click(connect)
            dialog = check_named(checks, app, "dialog", "Vitrella · Промоутер")
            checks.check("the message box's text", any(
                n == "Здесь откроется окно авторизации ВКонтакте. Токен сохранится только на "
                     "этом устройстве." for _, _, n, _ in nodes(app)))
            ok = check_named(checks, app, "push button", "OK")
            if ok is not None:
                click(ok)
                check_named(checks, app, "push button", "Отключить ВКонтакте")
finally:
    process.kill()
    process.wait()
    emulator.kill()
    emulator.wait()
    if os.path.exists(voice_database):
        os.remove(voice_database)

sys.exit(checks.summary())
