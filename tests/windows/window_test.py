#!/usr/bin/env python3
"""The Windows program as a user meets it, under wine on a display of its
own: the window at its defaults, Tab and Shift+Tab, ticking LINE, a drawing
corrected through the file dialog with the status in green and what changed
in its tip, a bad value shown in the error box and the window carrying on,
Return on Fix, the dialog showing the last file, a cancelled press, closing
with exit code 0; then the same window on a screen at 144 dots per inch.

    window_test.py --program tarvilo.exe --probe tarvilo_probe.exe
                   --wine-run cmake/wine-run --prefix PREFIX --work FOLDER

Gives up after --timeout seconds in all, saying which step it was at."""

import argparse
import os
import shutil
import signal
import sys
import time

from winedesktop import CAPTION, Desktop, Timeout, child

DRAWING = ("  0\nSECTION\n  2\nENTITIES\n"
           "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2345\n 20\n2.5\n"
           "  0\nLWPOLYLINE\n 70\n     1\n 10\n3.0\n"
           "  0\nLINE\n 10\n1.2345\n"
           "  0\nENDSEC\n  0\nEOF\n")
# With LINE ticked: polylines to 0.01, lines to 0.001, the closed one gone.
CORRECTED = ("  0\nSECTION\n  2\nENTITIES\n"
             "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n 20\n2.50\n"
             "  0\nLINE\n 10\n1.235\n"
             "  0\nENDSEC\n  0\nEOF\n").replace("\n", "\r\n")
BAD = ("  0\nSECTION\n  2\nENTITIES\n"
       "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n"
       "  0\nENDSEC\n  0\nEOF\n")

WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_THICKFRAME, WS_SYSMENU = 0x10000, 0x20000, 0x40000, 0x80000
SS_TYPEMASK, SS_ICON = 0x1F, 0x3
READ_ERROR = "Ошибка открытия файла DXF для чтения"
# What the pass on DRAWING changed, as the status's tip tells it, with the
# warning that the closed polyline removed was no circle.
SUMMARY = ("Округлено значений: 2 (наибольшее изменение 0,0045), уже точных: 1, удалено "
           "замкнутых полилиний: 1. Объекты: LWPOLYLINE 2, LINE 1, прочие 0.\n"
           "Внимание: удалено замкнутых полилиний, которые не окружности: 1 из 1 — возможно, "
           "это контуры деталей. Чтобы сохранить их, снимите «Удалить окружности».")


def windows_path(path):
    """A path of this machine as a Windows program names it under wine."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Window:
    """The main window as last probed, its controls by name."""

    def __init__(self, state):
        self.state = state
        main = state["window"]
        self.main = main
        self.button1 = child(main, "Button", "Исправить")
        self.checkbox1 = child(main, "Button", "Удалить окружности")
        self.checkbox2 = child(main, "Button", "LWPOLYLINE")
        self.checkbox3 = child(main, "Button", "LINE")
        lists = sorted((c for c in main["children"] if c["class"].lower() == "combobox"),
                       key=lambda c: c["rect"][1])
        self.combobox1, self.combobox2 = lists
        self.label3 = child(main, "Static", "Корректировать:")
        self.label2 = child(main, "Static", "Точность, мм:")
        others = [c for c in main["children"] if c["class"].lower() == "static"
                  and c["text"] not in ("Корректировать:", "Точность, мм:")]
        if len(others) != 1:
            raise AssertionError("expected one status label, found %d" % len(others))
        self.label1 = others[0]

    def focused(self):
        focus = self.main["focus"]
        for name in ("button1", "checkbox1", "combobox1", "checkbox2", "checkbox3", "combobox2"):
            if getattr(self, name)["handle"] == focus:
                return name
        return "something else (%s)" % focus


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def owned_dialog(state, title=None):
    for window in state["owned"]:
        if window["class"] == "#32770" and (title is None or window["text"] == title):
            return window
    return None


def coloured_pixels(picture, rect, wanted):
    left, top, right, bottom = rect
    area = picture.crop(left, top, right, bottom)
    return sum(1 for row in area.rows for pixel in row if wanted(pixel))


def green(pixel):
    r, g, b = pixel
    return g >= 100 and r <= 60 and b <= 60


def red(pixel):
    r, g, b = pixel
    return r >= 200 and g <= 60 and b <= 60


def open_dialog_and_pick(desktop, window, path, step):
    desktop.click(window.button1["rect"])
    state = desktop.wait_for("the file dialog (" + step + ")", lambda s: owned_dialog(s))
    check(Window(state).label1["text"] == "", "the status is cleared before the dialog opens")
    dialog = owned_dialog(state)
    desktop.keys("ctrl+a")
    desktop.type(path)
    desktop.keys("Return")
    return dialog


def shown_tip(state):
    """The text of the tip the window shows now, or None."""
    for window in state["owned"]:
        if window["class"].lower() == "tooltips_class32":
            return window["text"]
    return None


def tip_over(desktop, window, what):
    """Rests the pointer on the status and reads the tip it brings up."""
    main = window.main["rect"]
    desktop.hover(window.label1["rect"], away=(main[0] + 5, main[3] + 20))
    state = desktop.wait_for(what, lambda s: shown_tip(s) is not None, 10)
    text = shown_tip(state)
    desktop.xdotool("mousemove", str(main[0] + 5), str(main[3] + 20))
    return text


def main_flow(desktop, work, program):
    plan = os.path.join(work, "plan.dxf")
    bad = os.path.join(work, "bad.dxf")
    with open(plan, "w", newline="") as out:
        out.write(DRAWING)
    with open(bad, "w", newline="") as out:
        out.write(BAD)

    desktop.start(program, work)
    state = desktop.wait_for("the window", lambda s: s["found"] and s["window"]["visible"], 90)
    window = Window(state)
    main = window.main
    print("window: %s" % main["rect"])
    check(main["text"] == CAPTION, "caption %r" % main["text"])
    check(main["client"] == [0, 0, 215, 136], "client area %s at 96 dpi" % main["client"])
    style = main["style"]
    check(style & WS_SYSMENU and style & WS_MINIMIZEBOX, "system menu and minimise")
    check(not style & WS_MAXIMIZEBOX and not style & WS_THICKFRAME, "no maximise, fixed size")
    work_area, rect = state["work"], main["rect"]
    for axis in (0, 1):
        off = (rect[axis] + rect[axis + 2]) - (work_area[axis] + work_area[axis + 2])
        check(abs(off) <= 2, "centred on the screen: window %s, work area %s" % (rect, work_area))

    check(window.checkbox2["checked"] and window.combobox1["enabled"], "LWPOLYLINE on")
    check(window.combobox1["selection"] == 1, "0,01 for LWPOLYLINE")
    check(not window.checkbox3["checked"] and not window.combobox2["enabled"], "LINE off")
    check(window.combobox2["selection"] == 2, "0,001 for LINE")
    check(window.checkbox1["checked"] and window.checkbox1["enabled"], "closed ones removed")
    check(window.label1["text"] == "", "an empty status")
    check(window.focused() == "button1", "the focus on Fix, not %s" % window.focused())

    # Tab skips the disabled list; Shift+Tab goes back.
    seen = []
    for keys in ["Tab"] * 5 + ["shift+Tab"]:
        desktop.keys(keys)
        seen.append(Window(desktop.probe()).focused())
    check(seen == ["checkbox1", "combobox1", "checkbox2", "checkbox3", "button1", "checkbox3"],
          "Tab order %s" % seen)

    desktop.click(window.checkbox3["rect"])
    window = Window(desktop.wait_for("LINE ticked", lambda s: Window(s).checkbox3["checked"]))
    check(window.combobox2["enabled"], "ticking LINE enables its list")

    open_dialog_and_pick(desktop, window, windows_path(plan), "plan.dxf")
    fixed = os.path.join(work, "plan_fix.dxf")
    state = desktop.wait_for("the green status",
                             lambda s: Window(s).label1["text"] == "Завершено успешно")
    window = Window(state)
    with open(fixed, newline="") as result:
        check(result.read() == CORRECTED, "the corrected drawing")
    check(coloured_pixels(desktop.picture(), window.label1["rect"], green) > 10,
          "the status is green")
    tip = tip_over(desktop, window, "the tip over the status")
    check(tip == SUMMARY, "the tip %r" % tip)
    bad_value_flow(desktop, window, bad)
    last = "bad.dxf"

    # Return presses the focused Fix; the dialog shows the last file.
    desktop.keys("Return")
    state = desktop.wait_for("the dialog again", lambda s: owned_dialog(s) is not None)
    names = [c["text"] for c in owned_dialog(state)["children"]
             if c["class"].lower() in ("edit", "combobox", "comboboxex32")]
    check(any(name.endswith(last) for name in names), "the last file in %s" % names)
    desktop.keys("Escape")
    state = desktop.wait_for("the cancelled dialog", lambda s: not s["owned"])
    check(Window(state).label1["text"] == "", "a cancelled press leaves the status empty")
    check(Window(state).focused() == "button1", "the focus back on Fix")

    # A name that is not there: the open error in red, and no output.
    open_dialog_and_pick(desktop, window, windows_path(os.path.join(work, "missing.dxf")),
                         "missing.dxf")
    state = desktop.wait_for("the red status", lambda s: Window(s).label1["text"] == READ_ERROR)
    check(coloured_pixels(desktop.picture(), Window(state).label1["rect"], red) > 10,
          "the status is red")
    check(not os.path.exists(os.path.join(work, "missing_fix.dxf")), "no output for it")

    os.remove(fixed)
    open_dialog_and_pick(desktop, window, windows_path(plan), "plan.dxf again")
    desktop.wait_for("green again", lambda s: Window(s).label1["text"] == "Завершено успешно")
    check(os.path.exists(fixed), "the window still corrects drawings")

    desktop.keys("alt+F4")
    code = desktop.program.wait(timeout=30)
    check(code == 0, "exit code %s" % code)


def bad_value_flow(desktop, window, bad):
    """A bad value: the error box, then the window carries on."""
    open_dialog_and_pick(desktop, window, windows_path(bad), "bad.dxf")
    state = desktop.wait_for("the error box", lambda s: owned_dialog(s, "tarvilo") is not None)
    box = owned_dialog(state, "tarvilo")
    texts = [c["text"] for c in box["children"] if c["class"].lower() == "static"]
    check("'2.3' is not a valid integer value." in texts, "the message in %s" % texts)
    check(any(c["style"] & SS_TYPEMASK == SS_ICON for c in box["children"]
              if c["class"].lower() == "static"), "an icon in the box")
    buttons = [c["text"] for c in box["children"] if c["class"].lower() == "button"
               and c["visible"]]
    check(buttons == ["OK"], "one OK button, not %s" % buttons)
    check(not state["window"]["enabled"], "the window waits while the box is open")
    check(Window(state).label1["text"] == "", "no status after the error")
    desktop.keys("Return")
    state = desktop.wait_for("the window back from the box",
                             lambda s: not s["owned"] and s["window"]["enabled"]
                             and Window(s).focused() == "button1")
    # The press cleared the earlier pass's tip, and the failed one has none.
    window = Window(state)
    main = window.main["rect"]
    desktop.hover(window.label1["rect"], away=(main[0] + 5, main[3] + 20))
    time.sleep(2)
    check(shown_tip(desktop.probe()) is None, "no tip after the error")
    desktop.xdotool("mousemove", str(main[0] + 5), str(main[3] + 20))


def scaled_flow(desktop, work, program):
    desktop.start(program, work)
    state = desktop.wait_for("the window at 144 dpi",
                             lambda s: s["found"] and s["window"]["visible"], 90)
    window = Window(state)
    check(state["dpi"] == 144, "the window's dpi is %s" % state["dpi"])
    check(window.main["client"] == [0, 0, 323, 204],
          "client area %s at 144 dpi" % window.main["client"])
    client_right = window.main["origin"][0] + 323
    for name in ("checkbox1", "checkbox2", "checkbox3", "label2", "label3", "button1"):
        check(getattr(window, name)["rect"][2] <= client_right, "%s inside the window" % name)
    desktop.keys("alt+F4")
    check(desktop.program.wait(timeout=30) == 0, "exit code at 144 dpi")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--program", "--probe", "--wine-run", "--prefix", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--timeout", type=int, default=240)
    args = parser.parse_args()

    def give_up(*_):
        raise Timeout("the test took longer than %d s" % args.timeout)

    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(args.timeout)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    steps = [("at 96 dpi", 96, main_flow), ("at 144 dpi", 144, scaled_flow)]
    for name, dpi, flow in steps:
        try:
            with Desktop(args.wine_run, args.prefix, args.probe, dpi=dpi) as desktop:
                flow(desktop, args.work, args.program)
        except (AssertionError, Timeout) as failure:
            print("FAILED %s: %s" % (name, failure), file=sys.stderr)
            return 1
        print("passed %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
