#!/usr/bin/env python3
"""Screenshots of the two windows for looking at them, at 100 % and at 200 %: the Qt
window (build/bin/kalvenor) on a virtual X display, and kalvenor.exe under wine.

    window_screenshots.py --out shots/ --native-bin build/bin \
        [--exe build-windows/bin/kalvenor.exe --wine-run scripts/wine-run] [--only qt|wine]
        [--percent 100|200]

At 200 % the Qt window runs with 192 logical dots per inch (QT_FONT_DPI), and wine
with LogPixels 192, each in a wine prefix of the script's own per resolution (kept
in --prefixes, by default the system's temporary folder). Each picture is named
<window>_<percent>_<step>.png. The steps: the window at start; after a matrix is
read; the Yes/No question before a file named like a corrected copy is corrected
(No the default); the success box of a pass with warnings, and the warnings box
after it; the statistics report after a pass with Shift held.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive_windows_window as drive  # noqa: E402

TITLE = drive.TITLE
CAPTION = drive.CAPTION
# The controls' places in design pixels (at 120 dots per inch): left, top, width, height.
READ_MATRIX = (10, 10, 180, 33)
CORRECT = (10, 114, 214, 32)


def make_data(native_bin, folder):
    """A matrix, a data file, the same file named like a corrected copy, and a file
    whose pass warns: single-grain records of a run that has no disc group of its
    own, after the first disc group (corrected with that group's geometry)."""
    demo = lambda *a: subprocess.run([os.path.join(native_bin, "kalvenor-demo"), *a],  # noqa: E731
                                     check=True, stdout=subprocess.DEVNULL)
    demo("matrix", os.path.join(folder, "matrix.csv"))
    demo("binfile", os.path.join(folder, "sample.binx"), "--version", "8")
    demo("binfile", os.path.join(folder, "run4.bin"), "--version", "4")
    shutil.copy(os.path.join(folder, "sample.binx"), os.path.join(folder, "sample_UniCorr.binx"))
    with open(os.path.join(folder, "run4.bin"), "rb") as f:
        data = f.read()
    recs, offset = [], 0
    while offset < len(data):  # the 272-byte layout: RecordLength at byte 2
        length = struct.unpack_from("<H", data, offset + 2)[0]
        recs.append((offset, length))
        offset += length
    grain = lambda k: struct.unpack_from("<H", data, recs[k][0] + 210)[0]  # noqa: E731
    first = next(k for k in range(len(recs)) if grain(k) == 1)
    end = recs[first + 99][0] + recs[first + 99][1]
    out = bytearray(data[:end])
    for k in (first + 4, first + 5):
        record = bytearray(data[recs[k][0]:recs[k][0] + recs[k][1]])
        record[34] = 99  # the run
        out += record
    out += data[end:]
    with open(os.path.join(folder, "warns.bin"), "wb") as f:
        f.write(out)


class Window:
    """One window on the display, driven by xdotool: the Qt window, or kalvenor.exe,
    which is found the same way."""

    def __init__(self, display, dpi):
        self.display, self.dpi = display, dpi

    def scaled(self, n):
        return int(n * self.dpi / 120 + 0.5)

    def origin(self):
        window = self.display.window_named(TITLE)
        shell = dict(line.split("=") for line in
                     self.display.xdotool("getwindowgeometry", "--shell", window).split())
        return int(shell["X"]), int(shell["Y"])

    def click(self, control, shift=False):
        x0, y0 = self.origin()
        left, top, width, height = control
        x, y = x0 + self.scaled(left + width / 2), y0 + self.scaled(top + height / 2)
        self.display.xdotool("mousemove", "--sync", str(x), str(y))
        if shift:
            self.display.xdotool("keydown", "shift")
        self.display.xdotool("click", "1")
        if shift:
            self.display.xdotool("keyup", "shift")

    def choose(self, path, typed):
        """Types `typed` (the path as the program takes it) into the open dialog."""
        dialog = self.display.dialog_window()
        time.sleep(2)  # drawn, its name box focused (wine's dialog takes a while)
        self.display.point_at(dialog)
        self.display.xdotool("key", "--clearmodifiers", "ctrl+a")
        self.display.xdotool("type", "--delay", "8", typed(path))
        self.display.xdotool("key", "--clearmodifiers", "Return")
        # Gone before the next step, which would otherwise find it again.
        deadline = time.monotonic() + drive.TIMEOUT
        while dialog in self.shown_windows():
            if time.monotonic() > deadline:
                raise drive.Failure("the open dialog stayed")
            time.sleep(0.2)

    def shown_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                               env=dict(os.environ, DISPLAY=self.display.name),
                               capture_output=True, text=True)
        return found.stdout.split()

    def box(self):
        """Waits for a message box (its caption is the application's title) and
        points at it."""
        box = self.display.window_named(CAPTION)
        time.sleep(0.5)  # drawn
        self.display.point_at(box)
        return box

    def answer(self, key="Return"):
        box = self.display.window_named(CAPTION)
        self.display.point_at(box)
        self.display.xdotool("key", key)
        deadline = time.monotonic() + drive.TIMEOUT
        while time.monotonic() < deadline:
            try:
                if self.display.window_named(CAPTION, timeout=0.2) != box:
                    return
            except drive.Failure:
                return
        raise drive.Failure("the box stayed open")


def walk(window, data, shot, typed):
    """The steps every window goes through, with a screenshot at each."""
    time.sleep(1)
    shot("01_start")
    window.click(READ_MATRIX)
    window.choose(os.path.join(data, "matrix.csv"), typed)
    time.sleep(1)
    shot("02_matrix_read")
    window.click(CORRECT)
    window.choose(os.path.join(data, "sample_UniCorr.binx"), typed)
    window.box()
    shot("03_question_corrected_copy")
    window.answer()  # Return answers No, the default
    window.click(CORRECT)
    window.choose(os.path.join(data, "warns.bin"), typed)
    window.box()
    shot("04_success_box")
    window.answer()
    window.box()
    shot("05_warnings_box")
    window.answer()
    window.click(CORRECT, shift=True)
    window.choose(os.path.join(data, "sample.binx"), typed)
    window.box()
    shot("06_report_with_success_box")
    window.answer()
    time.sleep(0.5)
    shot("07_report")


def qt(args, data, dpi, shot):
    display = drive.Display()
    env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb", QT_FONT_DPI=str(dpi),
               LC_ALL="C.UTF-8")
    env.pop("WAYLAND_DISPLAY", None)
    program = subprocess.Popen([os.path.join(args.native_bin, "kalvenor")], env=env, cwd=data,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        display.window_named(TITLE)
        walk(Window(display, dpi), data, lambda name: display.screenshot(shot(name)), lambda p: p)
    finally:
        program.terminate()
        program.wait()
        display.close()


def wine(args, data, dpi, shot):
    prefix = os.path.join(args.prefixes, f"kalvenor-shots-wine-{dpi}")
    display = drive.Display()
    env = dict(os.environ, DISPLAY=display.name, WINEPREFIX=prefix, LC_ALL="C")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        drive.prepare_prefix(argparse.Namespace(wine_prefix=prefix, wine_run=args.wine_run), display)
        for key in (r"HKCU\Control Panel\Desktop",
                    r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
            subprocess.run([args.wine_run, "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                            "/d", str(dpi), "/f"], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        program = subprocess.Popen([args.wine_run, args.exe], env=env, cwd=data,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            display.window_named(TITLE, timeout=5 * drive.TIMEOUT)
            walk(Window(display, dpi), data, lambda name: display.screenshot(shot(name)), drive.windows_path)
        finally:
            program.terminate()
            program.wait()
    finally:
        wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
        subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        display.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--native-bin", required=True, help="with kalvenor, kalvenor-demo")
    parser.add_argument("--exe", help="kalvenor.exe; without it, only the Qt window")
    parser.add_argument("--wine-run", help="scripts/wine-run")
    parser.add_argument("--prefixes", default=tempfile.gettempdir(),
                        help="folder for the wine prefixes, one per resolution")
    parser.add_argument("--only", choices=("qt", "wine"))
    parser.add_argument("--percent", type=int, choices=(100, 200), help="only this size")
    args = parser.parse_args()
    for name in ("out", "native_bin", "exe", "wine_run", "prefixes"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    os.makedirs(args.out, exist_ok=True)
    failed = False
    for kind, run in (("qt", qt), ("wine", wine)):
        if args.only and args.only != kind or kind == "wine" and not args.exe:
            continue
        for percent, dpi in ((100, 96), (200, 192)):
            if args.percent and args.percent != percent:
                continue
            shot = lambda name: os.path.join(args.out, f"{kind}_{percent}_{name}.png")  # noqa: E731
            # Each window starts on data of its own.
            data = tempfile.mkdtemp(prefix="kalvenor-window-shots-")
            try:
                make_data(args.native_bin, data)
                run(args, data, dpi, shot)
                print(f"{kind} at {percent} %: done")
            except drive.Failure as failure:
                failed = True
                print(f"{kind} at {percent} %: {failure}", file=sys.stderr)
            finally:
                shutil.rmtree(data, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
