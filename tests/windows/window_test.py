#!/usr/bin/env python3
"""The Windows program as a user meets it, under wine on a display of its
own: the window at its defaults, Tab and Shift+Tab, ticking LINE, a drawing
corrected through the file dialog with the status in orange for its warnings
and what changed in its tip and, on a click, in a box, the options dialog
opened, cancelled and answered, a bad value shown in the error box and the window carrying on,
Return on Fix, the dialog showing the last file, a cancelled press, closing
with exit code 0; then the same window, its options dialog and its status
box on a screen at 144 dots per inch.

    window_test.py --program tarvilo.exe --probe tarvilo_probe.exe
                   --wine-run cmake/wine-run --prefix PREFIX --work FOLDER

With --scales 96,120,144,192 --artefacts FOLDER it checks instead, at each of
those dots per inch (100, 125, 150 and 200 %), that every status the window
can show takes at most two lines beside the Fix button, measured in the
screen's picture; the window as it showed each status goes to
FOLDER/window-dpi-N.png, one picture a scale.

Gives up after --timeout seconds in all, saying which step it was at."""

import argparse
import os
import shutil
import signal
import sys
import time

import xwdimage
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
WITH_WARNINGS = "Завершено, есть замечания"
OPTIONS = "Параметры исправления"
BS_TYPEMASK, BS_DEFPUSHBUTTON = 0xF, 0x1
WS_EX_DLGMODALFRAME = 0x1
# What the pass on DRAWING changed, as the status's tip tells it, with the
# warning that the closed polyline removed was no circle.
# Each count is bound to its words by a no-break space.
SUMMARY = ("округлено значений:\u00a02 (наибольшее изменение\u00a00,0045), уже точных:\u00a01, "
           "удалено замкнутых полилиний:\u00a01; объекты: LWPOLYLINE\u00a02, LINE\u00a01, "
           "прочие\u00a00\n"
           "внимание: удалённая замкнутая полилиния — не окружность: возможно, это контур "
           "детали (чтобы не удалять замкнутые полилинии, снимите «Удалить окружности»)")


# The longest line of a tip, in characters.
TIP_LINE = 60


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
        self.button2 = next(c for c in main["children"] if c["class"].lower() == "button"
                            and c["text"].startswith("Параметры…"))
        self.label3 = child(main, "Static", "Корректировать:")
        self.label2 = child(main, "Static", "Точность, мм:")
        others = [c for c in main["children"] if c["class"].lower() == "static"
                  and c["text"] not in ("Корректировать:", "Точность, мм:")]
        if len(others) != 1:
            raise AssertionError("expected one status label, found %d" % len(others))
        self.label1 = others[0]

    def focused(self):
        focus = self.main["focus"]
        for name in ("button1", "checkbox1", "combobox1", "checkbox2", "checkbox3", "combobox2",
                     "button2"):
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


def orange(pixel):
    r, g, b = pixel
    return r >= 140 and 60 <= g <= 130 and b <= 40 and r - g >= 50


def dark(pixel):
    return sum(pixel) < 240


def coloured(pixel):
    """Red or green text on the grey of the form, its smoothed edges too."""
    return max(pixel) - min(pixel) >= 60


def text_rows(picture, rect, ink):
    """The lines of text in rect: (top, bottom) of each band of rows that
    hold ink, bands parted by rows that hold none. Over a line with no
    capital or tall letter, the dots of "ё" stand a row apart from it: a
    band of a row or two just over the next one is part of that line."""
    left, top, right, bottom = rect
    bands = []
    for y, row in enumerate(picture.crop(left, top, right, bottom).rows, top):
        if not any(ink(pixel) for pixel in row):
            continue
        if bands and (bands[-1][1] == y - 1
                      or (bands[-1][1] - bands[-1][0] < 2 and y - bands[-1][1] <= 2)):
            bands[-1][1] = y
        else:
            bands.append([y, y])
    return bands


def wrapped_from(shown, text):
    """Whether shown is text in lines of at most TIP_LINE characters, with a
    line break for each space where a line ends and nothing else changed."""
    return (len(shown) == len(text)
            and all(a == b or (a == "\n" and b == " ") for a, b in zip(shown, text))
            and all(len(line) <= TIP_LINE for line in shown.split("\n")))


def open_dialog_and_pick(desktop, window, path, step):
    desktop.click(window.button1["rect"])
    state = desktop.wait_for("the file dialog (" + step + ")", lambda s: owned_dialog(s))
    check(Window(state).label1["text"] == "", "the status is cleared before the dialog opens")
    dialog = owned_dialog(state)
    desktop.keys("ctrl+a")
    desktop.type(path)
    desktop.keys("Return")
    return dialog


def tip_window(state):
    """The tip the window shows now, or None."""
    for window in state["owned"]:
        if window["class"].lower() == "tooltips_class32":
            return window
    return None


def shown_tip(state):
    """The text of the tip the window shows now, or None."""
    tip = tip_window(state)
    return tip["text"] if tip is not None else None


def tip_over(desktop, window, what):
    """Rests the pointer on the status and reads the tip it brings up: its
    text, and the lines of text its picture shows."""
    main = window.main["rect"]
    desktop.hover(window.label1["rect"], away=(main[0] + 5, main[3] + 20))
    state = desktop.wait_for(what, lambda s: shown_tip(s) is not None, 10)
    time.sleep(1)  # let the tip's paint finish
    tip = tip_window(desktop.probe()) or tip_window(state)
    left, top, right, bottom = tip["rect"]
    # Inside its frame, which is drawn dark too.
    lines = text_rows(desktop.picture(), (left + 3, top + 3, right - 3, bottom - 3), dark)
    desktop.xdotool("mousemove", str(main[0] + 5), str(main[3] + 20))
    return tip["text"], tip["rect"], lines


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
    check(main["client"] == [0, 0, 255, 136], "client area %s at 96 dpi" % main["client"])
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

    # Tab skips the disabled list, the fifth press reaching "Параметры…";
    # Shift+Tab goes back.
    seen = []
    for keys in ["Tab"] * 6 + ["shift+Tab"]:
        desktop.keys(keys)
        seen.append(Window(desktop.probe()).focused())
    check(seen == ["checkbox1", "combobox1", "checkbox2", "checkbox3", "button2", "button1",
                   "button2"], "Tab order %s" % seen)
    desktop.keys("Tab")

    desktop.click(window.checkbox3["rect"])
    window = Window(desktop.wait_for("LINE ticked", lambda s: Window(s).checkbox3["checked"]))
    check(window.combobox2["enabled"], "ticking LINE enables its list")

    open_dialog_and_pick(desktop, window, windows_path(plan), "plan.dxf")
    fixed = os.path.join(work, "plan_fix.dxf")
    state = desktop.wait_for("the orange status",
                             lambda s: Window(s).label1["text"] == WITH_WARNINGS)
    window = Window(state)
    with open(fixed, newline="") as result:
        check(result.read() == CORRECTED, "the corrected drawing")
    check(coloured_pixels(desktop.picture(), window.label1["rect"], orange) > 10,
          "the status is orange")
    # The tip is the summary in lines of at most 60 characters, every word
    # kept, and the tip on the screen shows those lines, no more, no fewer.
    tip, tip_rect, tip_lines = tip_over(desktop, window, "the tip over the status")
    check(wrapped_from(tip, SUMMARY), "the tip %r" % tip)
    print("tip: %d lines of text, %d shown, %d pixels wide"
          % (tip.count("\n") + 1, len(tip_lines), tip_rect[2] - tip_rect[0]))
    check(len(tip_lines) == tip.count("\n") + 1,
          "the tip shows %d lines of text, not %d: rows %s"
          % (len(tip_lines), tip.count("\n") + 1, tip_lines))
    status_box_flow(desktop, window, SUMMARY)
    options_flow(desktop, window)
    window = Window(desktop.probe())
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
    desktop.wait_for("orange again", lambda s: Window(s).label1["text"] == WITH_WARNINGS)
    check(os.path.exists(fixed), "the window still corrects drawings")

    desktop.keys("alt+F4")
    code = desktop.program.wait(timeout=30)
    check(code == 0, "exit code %s" % code)


def status_box_flow(desktop, window, summary):
    """A click on the status: the box with the status, the summary and the
    warning, captioned like the window; Return closes it."""
    desktop.click(window.label1["rect"])
    # Captioned like the window, the box is what the probe finds by the
    # caption while it is open.
    state = desktop.wait_for("the status box", lambda s: s["window"]["class"] == "#32770")
    box = state["window"]
    texts = [c["text"].replace("\r\n", "\n") for c in box["children"]
             if c["class"].lower() == "static"]
    check(WITH_WARNINGS + "\n\n" + summary in texts, "the status box's text in %s" % texts)
    check(any(c["style"] & SS_TYPEMASK == SS_ICON for c in box["children"]
              if c["class"].lower() == "static"), "an icon in the status box")
    desktop.keys("Return")
    desktop.wait_for("the window back from the status box",
                     lambda s: s["window"]["class"] != "#32770" and not s["owned"]
                     and s["window"]["enabled"])


def options_window(state):
    for window in state["owned"]:
        if window["text"] == OPTIONS:
            return window
    return None


def options_flow(desktop, window):
    """"Параметры…": the dialog at the command line's defaults, over the
    window, which waits; Esc leaves the choices, Return takes them and marks
    the button."""
    desktop.click(window.button2["rect"])
    state = desktop.wait_for("the options dialog", lambda s: options_window(s) is not None)
    dialog = options_window(state)
    check(not state["window"]["enabled"], "the window waits while the dialog is open")
    check(dialog["exstyle"] & WS_EX_DLGMODALFRAME, "a dialog's frame")
    boxes = {c["text"]: c for c in dialog["children"] if c["class"].lower() == "button"}
    for name in ("POLYLINE (R12)", "Объекты в блоках", "Не размыкать стыки",
                 "Удалять отрезки нулевой длины", "Сохранить рисунок изменений (SVG)",
                 "только окружности"):
        check(name in boxes and not boxes[name]["checked"], "%s off" % name)
    check(boxes["все замкнутые полилинии"]["checked"], "all closed polylines by default")
    check(boxes["OK"]["style"] & BS_TYPEMASK == BS_DEFPUSHBUTTON, "OK the default button")
    check("Отмена" in boxes, "a Cancel button")
    r12 = [c for c in dialog["children"] if c["class"].lower() == "combobox"]
    check(len(r12) == 1 and not r12[0]["enabled"] and r12[0]["selection"] == 1,
          "the R12 list at 0,01, disabled")
    check(dialog["focus"] == boxes["POLYLINE (R12)"]["handle"], "the focus on the first box")
    right, bottom = dialog["origin"][0] + dialog["client"][2], dialog["origin"][1] + dialog["client"][3]
    for control in dialog["children"]:
        check(control["rect"][2] <= right and control["rect"][3] <= bottom,
              "%s inside the dialog" % control["text"])

    desktop.click(boxes["Объекты в блоках"]["rect"])
    desktop.keys("Escape")
    state = desktop.wait_for("the dialog cancelled", lambda s: options_window(s) is None
                             and s["window"]["enabled"])
    check(Window(state).button2["text"] == "Параметры…", "Esc keeps no choice")

    desktop.click(window.button2["rect"])
    state = desktop.wait_for("the options dialog again", lambda s: options_window(s) is not None)
    boxes = {c["text"]: c for c in options_window(state)["children"]}
    check(not boxes["Объекты в блоках"]["checked"], "the cancelled tick is gone")
    desktop.click(boxes["Объекты в блоках"]["rect"])
    desktop.keys("Return")
    state = desktop.wait_for("the dialog answered", lambda s: options_window(s) is None
                             and s["window"]["enabled"])
    check(Window(state).button2["text"] == "Параметры… *", "the button marks a choice on")


def bad_value_flow(desktop, window, bad):
    """A bad value: the error box, then the window carries on."""
    open_dialog_and_pick(desktop, window, windows_path(bad), "bad.dxf")
    state = desktop.wait_for("the error box", lambda s: owned_dialog(s, "tarvilo") is not None)
    box = owned_dialog(state, "tarvilo")
    texts = [c["text"] for c in box["children"] if c["class"].lower() == "static"]
    check(any(t.startswith("'2.3' is not a valid integer value.\n") and "не число" in t
              for t in texts), "the message in %s" % texts)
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
    check(window.main["client"] == [0, 0, 383, 204],
          "client area %s at 144 dpi" % window.main["client"])
    client_right = window.main["origin"][0] + 383
    for name in ("checkbox1", "checkbox2", "checkbox3", "label2", "label3", "button1",
                 "button2"):
        check(getattr(window, name)["rect"][2] <= client_right, "%s inside the window" % name)
    plan = os.path.join(work, "plan.dxf")
    with open(plan, "w", newline="") as out:
        out.write(DRAWING)
    open_dialog_and_pick(desktop, window, windows_path(plan), "plan.dxf at 144 dpi")
    state = desktop.wait_for("the orange status at 144 dpi",
                             lambda s: Window(s).label1["text"] == WITH_WARNINGS)
    window = Window(state)
    check(coloured_pixels(desktop.picture(), window.label1["rect"], orange) > 10,
          "the status is orange at 144 dpi")
    # LINE as it starts, not ticked: one value fewer rounded.
    status_box_flow(desktop, window, SUMMARY.replace("значений:\u00a02", "значений:\u00a01"))
    options_flow(desktop, window)
    desktop.keys("alt+F4")
    check(desktop.program.wait(timeout=30) == 0, "exit code at 144 dpi")


# The line the drawing below stops at: a large number, as a drawing of many
# entities gives, makes the longest status.
BAD_CODE_LINE = 12345679


def status_drawings(work):
    """Lays out a drawing for each status the window shows; returns the names
    to pick, each with the status it brings, a one-line status first."""
    def write(name, text):
        with open(os.path.join(work, name), "w", newline="") as out:
            out.write(text)

    def link(name, target):
        if os.path.lexists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
        os.symlink(target, os.path.join(work, name))

    write("plan.dxf", DRAWING)
    write("noentities.dxf", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n")
    write("cut.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n")
    write("full.dxf", DRAWING)
    link("full_fix.dxf", "/dev/full")
    # Reading a process's memory at address 0 fails after a good open.
    link("unreadable.dxf", "/proc/self/mem")
    write("long.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n"
          + "1" * 300000
          + ".5\n  0\nENDSEC\n  0\nEOF\n")
    # Read as code/value pairs (its codes are not right-justified), with the
    # code line BAD_CODE_LINE not a number.
    head = "0\nSECTION\n2\nENTITIES\n"
    entities = (BAD_CODE_LINE - 1 - head.count("\n")) // 2
    write("badcode.dxf", head + "0\nA\n" * entities + "x\nA\n0\nENDSEC\n0\nEOF\n")
    write("binary.dxf", "Drawing Binary DXF\r\n\x1a\x00SECTION")
    write("taken.dxf", DRAWING)
    os.makedirs(os.path.join(work, "taken_fix.dxf"), exist_ok=True)
    return [("plan.dxf", WITH_WARNINGS),
            ("noentities.dxf", "В файле нет секции ENTITIES"),
            ("cut.dxf", "Файл DXF обрывается до конца секции ENTITIES"),
            ("full.dxf", "Ошибка записи в файл DXF"),
            ("unreadable.dxf", "Ошибка чтения файла DXF"),
            ("long.dxf", "Слишком длинное значение координаты в файле DXF"),
            ("badcode.dxf", "Неверный код группы в строке %d файла DXF" % BAD_CODE_LINE),
            ("binary.dxf", "Двоичный файл DXF не поддерживается"),
            ("taken.dxf", "Ошибка открытия файла DXF для записи"),
            ("missing.dxf", "Ошибка открытия файла DXF для чтения")]


def stacked(pictures):
    """One picture of several, top to bottom, parted by white rows."""
    width = max(p.width for p in pictures)
    white = (255, 255, 255)
    rows = []
    for picture in pictures:
        if rows:
            rows += [[white] * width for _ in range(4)]
        rows += [row + [white] * (width - picture.width) for row in picture.rows]
    return xwdimage.Image(width, len(rows), rows)


def statuses_at(desktop, work, program, dpi, statuses):
    """Picks each drawing in turn at one scale and measures the status it
    brings: the lines of text in the picture of the label, and the lines its
    window is high, counted in the height of the first, one-line status.
    Returns the window's pictures, the measures and what was wrong."""
    desktop.start(program, work)
    state = desktop.wait_for("the window at %d dpi" % dpi,
                             lambda s: s["found"] and s["window"]["visible"], 90)
    check(state["dpi"] == dpi, "the window's dpi is %s, not %d" % (state["dpi"], dpi))
    window = Window(state)
    pictures, measures, wrong = [], [], []
    line_height = None
    for index, (name, status) in enumerate(statuses):
        # The dialog opens in the folder of the last file picked.
        open_dialog_and_pick(desktop, window, windows_path(os.path.join(work, name))
                             if index == 0 else name, name)
        state = desktop.wait_for("%s at %d dpi" % (status, dpi),
                                 lambda s: not s["owned"] and Window(s).label1["text"] == status,
                                 60)
        time.sleep(0.5)  # let the paint finish
        window = Window(desktop.probe())
        picture = desktop.picture()
        label, button = window.label1["rect"], window.button1["rect"]
        rows = text_rows(picture, label, coloured)
        height = label[3] - label[1]
        if line_height is None:
            line_height = height
        lines = round(height / line_height)
        measures.append((status, len(rows), lines))
        where = "%s at %d dpi" % (status, dpi)
        if not rows:
            wrong.append("%s: no text seen in the label %s" % (where, label))
        elif len(rows) > 2 or lines > 2:
            wrong.append("%s: %d lines in the picture (rows %s), %d by the label's height %d"
                         % (where, len(rows), rows, lines, height))
        if rows and (rows[0][0] < button[1] or rows[-1][1] >= button[3]):
            wrong.append("%s: text from row %d to %d, beyond the button's %d to %d"
                         % (where, rows[0][0], rows[-1][1], button[1], button[3] - 1))
        left, top, right, bottom = window.main["rect"]
        pictures.append(picture.crop(left, top, right, bottom))
    if measures[0][1] != 1:
        wrong.append("%s at %d dpi, the measure of one line, takes %d lines"
                     % (measures[0][0], dpi, measures[0][1]))
    desktop.keys("alt+F4")
    check(desktop.program.wait(timeout=30) == 0, "exit code at %d dpi" % dpi)
    return pictures, measures, wrong


def scales_flow(args):
    """Every status at every scale asked for; the pictures are kept whatever
    was found, and everything wrong is told before the test fails."""
    statuses = status_drawings(args.work)
    os.makedirs(args.artefacts, exist_ok=True)
    wrong = []
    try:
        for dpi in [int(value) for value in args.scales.split(",")]:
            with Desktop(args.wine_run, args.prefix, args.probe, dpi=dpi,
                         size=(800, 600)) as desktop:
                pictures, measures, found = statuses_at(desktop, args.work, args.program, dpi,
                                                        statuses)
            path = os.path.join(args.artefacts, "window-dpi-%d.png" % dpi)
            with open(path, "wb") as out:
                out.write(stacked(pictures).png())
            print("%d dpi: %s" % (dpi, path))
            for status, rows, lines in measures:
                print("  %d line(s) in the picture, %d by the label's height: %s"
                      % (rows, lines, status))
            wrong += found
    finally:
        os.remove(os.path.join(args.work, "badcode.dxf"))
    for what in wrong:
        print("FAILED %s" % what, file=sys.stderr)
    return 1 if wrong else 0


def main():
    parser = argparse.ArgumentParser()
    for option in ("--program", "--probe", "--wine-run", "--prefix", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--timeout", type=int, default=240)
    parser.add_argument("--scales", help="dots per inch to check the statuses at, as 96,120")
    parser.add_argument("--artefacts", help="the folder for the pictures --scales takes")
    args = parser.parse_args()

    def give_up(*_):
        raise Timeout("the test took longer than %d s" % args.timeout)

    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(args.timeout)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    if args.scales:
        try:
            return scales_flow(args)
        except (AssertionError, Timeout) as failure:
            print("FAILED: %s" % failure, file=sys.stderr)
            return 1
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
