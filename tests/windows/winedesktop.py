"""A Windows program under wine on a virtual X display of its own: started,
looked at from outside with the probe, driven with xdotool, and pictured.

Everything is bounded in time: a step that does not happen in time raises
Timeout naming what was awaited, and leaving the `with` block ends the
program, wine and the display, whatever happened."""

import glob
import json
import os
import select
import shutil
import subprocess
import time

import xwdimage

CAPTION = "ВЕЛМАР-Tarvilo"


class Timeout(Exception):
    pass


class Desktop:
    def __init__(self, wine_run, prefix, probe, dpi=96, size=(640, 480)):
        self.wine_run = wine_run
        self.prefix = prefix
        self.probe_program = probe
        self.dpi = dpi
        self.size = size
        self.xvfb = None
        self.display_pipe = None
        self.program = None
        self.env = None

    def __enter__(self):
        base = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                    WINEDLLOVERRIDES="mscoree,mshtml=")
        base.pop("DISPLAY", None)
        # The prefix is this test's own: a session left by an earlier run that
        # was stopped would keep its dead display.
        subprocess.run(["wineserver", "-k"], env=base, timeout=60, check=False,
                       stderr=subprocess.DEVNULL)
        # The prefix is made without a display, so wine shows no window of
        # its own while it sets the prefix up.
        self._wine(base, "cmd", "/c", "exit", timeout=180)
        # Wine draws title-bar buttons and dialogs with fonts of its own
        # (Debian's fonts-wine), which a new prefix does not find by itself.
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        for name in glob.glob("/usr/share/wine/fonts/*.ttf"):
            target = os.path.join(fonts, os.path.basename(name))
            if os.path.isdir(fonts) and not os.path.exists(target):
                shutil.copyfile(name, target)
        # Every program of the prefix runs in one virtual desktop, which wine
        # draws as Windows does, title bars included.
        width, height = self.size
        for key, name, kind, value in [
                (r"HKCU\Software\Wine\Explorer", "Desktop", "REG_SZ", "Default"),
                (r"HKCU\Software\Wine\Explorer\Desktops", "Default", "REG_SZ",
                 "%dx%d" % (width, height)),
                (r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", str(self.dpi))]:
            self._wine(base, "reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f",
                       timeout=60)
        # Settings take hold in a new wine session.
        subprocess.run(["wineserver", "-w"], env=base, timeout=60, check=False)

        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
             "-dpi", str(self.dpi), "-nolisten", "tcp"],
            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        # Xvfb may write to the pipe again later and ends if it cannot: the
        # pipe stays open as long as Xvfb runs.
        self.display_pipe = read
        ready, _, _ = select.select([read], [], [], 30)
        number = os.read(read, 16).decode().strip() if ready else ""
        if not number:
            self.__exit__(None, None, None)
            raise Timeout("Xvfb did not start within 30 s")
        self.env = dict(base, DISPLAY=":" + number)
        return self

    def __exit__(self, *_):
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
        if self.env is not None:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, check=False)
        if self.xvfb is not None:
            self.xvfb.kill()
            self.xvfb.wait()
            os.close(self.display_pipe)

    def _wine(self, env, *args, timeout):
        return subprocess.run([self.wine_run, self.prefix, *args], env=env, timeout=timeout,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True).stdout

    def start(self, program, cwd):
        self.program = subprocess.Popen([self.wine_run, self.prefix, program], env=self.env,
                                        cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def probe(self):
        """What the probe sees of the window captioned CAPTION."""
        return json.loads(self._wine(self.env, self.probe_program, CAPTION, timeout=60))

    def wait_for(self, what, condition, seconds=30):
        """Probes until condition(state) holds; returns that state."""
        deadline = time.monotonic() + seconds
        while True:
            state = self.probe()
            if condition(state):
                return state
            if self.program is not None and self.program.poll() is not None:
                raise Timeout("the program ended (code %s) while waiting for %s"
                              % (self.program.returncode, what))
            if time.monotonic() > deadline:
                raise Timeout("%s did not happen within %d s; last seen: %s"
                              % (what, seconds, json.dumps(state, ensure_ascii=False)[:2000]))
            time.sleep(0.3)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, timeout=30, check=True)

    def click(self, rect):
        left, top, right, bottom = rect
        self.xdotool("mousemove", str((left + right) // 2), str((top + bottom) // 2),
                     "click", "1")

    def hover(self, rect, away=None):
        """Rests the pointer on rect's centre, coming from `away` (a point
        outside it), so that the window sees it arrive."""
        left, top, right, bottom = rect
        if away is not None:
            self.xdotool("mousemove", str(away[0]), str(away[1]))
        self.xdotool("mousemove", str((left + right) // 2), str((top + bottom) // 2))

    def keys(self, *keys):
        self.xdotool("key", "--delay", "80", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def picture(self):
        return xwdimage.capture(env=self.env)


def child(window, cls=None, text=None):
    """The one control of a window of that class and text."""
    found = [c for c in window["children"]
             if (cls is None or c["class"].lower() == cls.lower())
             and (text is None or c["text"] == text)]
    if len(found) != 1:
        raise AssertionError("expected one %s %r, found %d" % (cls, text, len(found)))
    return found[0]
