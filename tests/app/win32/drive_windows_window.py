#!/usr/bin/env python3
"""Drives kalvenor.exe under wine on a virtual X display by real input.

xdotool clicks the buttons, types paths into the system's open dialog, presses
Enter and holds Shift, as a user would. The window tells what it shows through
the log that KALVENOR_TEST_WINDOW_LOG names (its controls' texts read back from
them, their places on the screen, each dialog and message box as it opens); the
corrected files are compared byte for byte with the Linux kalvenor-cli's.

    drive_windows_window.py --exe build-windows/bin/kalvenor.exe \
        --wine-run scripts/wine-run --native-bin build/bin [--screenshots DIR]
"""

import argparse
import ctypes
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

CAPTION = "kalvenor"  # the application's title: kalvenor.exe by the title rule
TITLE = "Kalvenor V.1.5: Correction of SG dose in BIN file for non-uniformity"
PREFIX = "Correction file: "
TIMEOUT = 60.0


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def windows_path(path):
    """The path as the program sees it: wine's drive Z: is the root folder."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unescape(field):
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            out.append({"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}[field[i + 1]])
            i += 2
        else:
            out.append(field[i])
            i += 1
    return "".join(out)


class WindowLog:
    """The lines the window wrote, read as they come."""

    def __init__(self, path, program):
        self.path, self.program, self.lines, self.seen = path, program, [], 0

    def _read(self):
        if os.path.exists(self.path):
            with open(self.path, encoding="utf-8") as f:
                text = f.read()
            complete = text[: text.rfind("\n") + 1]
            self.lines = [[unescape(x) for x in line.split("\t")]
                          for line in complete.splitlines()]

    def next(self, kind, timeout=TIMEOUT):
        """The next line of `kind` after those already taken; fails on any other
        line in between, so that nothing the window showed goes unchecked."""
        deadline = time.monotonic() + timeout
        while True:
            self._read()
            if self.seen < len(self.lines):
                line = self.lines[self.seen]
                self.seen += 1
                check(line[0] == kind, f"expected {kind!r}, the window logged {line!r}")
                return line[1:]
            if self.program.poll() is not None:
                raise Failure(f"kalvenor.exe ended ({self.program.returncode}) before {kind!r}")
            if time.monotonic() > deadline:
                raise Failure(f"no {kind!r} from the window within {timeout} s")
            time.sleep(0.05)

    def nothing_more(self):
        """Once the program has ended, so that it can log nothing further: every
        line it logged was taken."""
        check(self.program.poll() is not None, "kalvenor.exe still runs: its log is not complete")
        self._read()
        check(self.seen == len(self.lines), f"unexpected: {self.lines[self.seen:]!r}")


class Display:
    """Xvfb on a free display number, and xdotool on it."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
             "-nolisten", "tcp"], pass_fds=(write_end,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number.isdigit(), "Xvfb gave no display number")
        self.name = ":" + number

    def xdotool(self, *args):
        env = dict(os.environ, DISPLAY=self.name)
        return subprocess.run(["xdotool", *args], env=env, check=True,
                              capture_output=True, text=True).stdout

    def window_named(self, name, timeout=TIMEOUT):
        """The X window of the top-level window titled exactly `name`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            env = dict(os.environ, DISPLAY=self.name)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    f"^{name}$"], env=env, capture_output=True, text=True)
            if found.returncode == 0 and found.stdout.split():
                return found.stdout.split()[-1]
            time.sleep(0.1)
        raise Failure(f"no window titled {name!r}")

    def dialog_window(self, timeout=TIMEOUT):
        """The X window of the open dialog: the one top-level window shown beside the
        main window (its title is the system's, in the user's language)."""
        deadline = time.monotonic() + timeout
        env = dict(os.environ, DISPLAY=self.name)
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                                   env=env, capture_output=True, text=True).stdout.split()
            others = [w for w in found
                      if subprocess.run(["xdotool", "getwindowname", w], env=env,
                                        capture_output=True, text=True).stdout.strip()
                      not in ("", TITLE)]
            if others:
                return others[-1]
            time.sleep(0.1)
        raise Failure("no open dialog")

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", "1")

    def point_at(self, window):
        """The pointer onto the window's middle: with no window manager the keyboard
        goes to the window under the pointer."""
        geometry = dict(line.split("=") for line in
                        self.xdotool("getwindowgeometry", "--shell", window).split())
        self.xdotool("mousemove", "--sync",
                     str(int(geometry["X"]) + int(geometry["WIDTH"]) // 2),
                     str(int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2))

    def close(self):
        self.server.terminate()
        self.server.wait()

    def screenshot(self, path):
        """The whole screen as a PNG, through Xlib alone."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        display = x11.XOpenDisplay(self.name.encode())
        width, height = 1280, 800
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), 0, 0, width, height,
                              0xFFFFFFFF, 2)  # ZPixmap
        # XImage: width, height, xoffset, format, data ... bytes_per_line at offset 44.
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p)).contents.value
        stride = ctypes.cast(image + 44, ctypes.POINTER(ctypes.c_int)).contents.value
        raw = ctypes.string_at(data, stride * height)
        rows = bytearray()
        for y in range(height):  # 32-bit pixels, blue first, to filtered RGB rows
            row = raw[y * stride: y * stride + width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows += b"\0" + rgb

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n"
                    + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
        x11.XCloseDisplay(ctypes.c_void_p(display))


class Session:
    def __init__(self, args, display, work, locale):
        self.args, self.display, self.work = args, display, work
        self.log_path = os.path.join(work, "window.log")
        env = dict(os.environ, DISPLAY=display.name, KALVENOR_TEST_WINDOW_LOG=self.log_path,
                   WINEPREFIX=args.wine_prefix, **locale)
        env.pop("WAYLAND_DISPLAY", None)
        self.program = subprocess.Popen([args.wine_run, args.exe], env=env, cwd=work,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.log = WindowLog(self.log_path, self.program)
        self.controls = {}

    def start(self):
        # The first start in a new prefix makes the prefix first, which takes a while.
        start_label = self.log.next("label", timeout=5 * TIMEOUT)  # as the label was made
        check(start_label[0] == PREFIX, f"label at start: {start_label!r}")
        title, width, height, dpi = self.log.next("window")
        check(title == TITLE, f"title {title!r}")
        dpi = int(dpi)
        scaled = lambda n: int(n * dpi / 120 + 0.5)
        check((int(width), int(height)) == (scaled(743), scaled(166)),
              f"client area {width} x {height} at {dpi} dpi")
        for _ in range(4):
            name, text, left, top, w, h, visible = self.log.next("control")
            self.controls[name] = (text, int(left), int(top), int(w), int(h), visible == "1")
        self.log.next("ready")
        expected = {"btnCorrFile": ("Read correction matrix file", 10, 10, 180, 33, True),
                    "btnCorr": ("Make corrected BIN file", 10, 114, 214, 32, True),
                    "memoStatistics": ("", 256, 112, 473, 257, False)}
        origin = self.controls["btnCorrFile"][1] - scaled(10), self.controls["btnCorrFile"][2] - scaled(10)
        for name, (text, left, top, w, h, visible) in expected.items():
            shown = self.controls[name]
            check(shown == (text, origin[0] + scaled(left), origin[1] + scaled(top), scaled(w),
                            scaled(h), visible), f"{name}: {shown!r}")
        label = self.controls["lblCorrFile"]
        check(label[0] == PREFIX and label[5], f"label at start: {label!r}")
        check((label[1] - origin[0], label[2] - origin[1], label[4]) ==
              (scaled(10), scaled(67), scaled(17)), f"label's place: {label!r}")

    def click(self, control):
        _, left, top, w, h, _ = self.controls[control]
        self.display.click(left + w // 2, top + h // 2)

    def choose_in_dialog(self, path):
        """Types the path into the open dialog's name box and presses Enter."""
        self.display.point_at(self.display.dialog_window())
        self.display.xdotool("key", "--clearmodifiers", "End", "shift+Home")
        self.display.xdotool("type", "--delay", "8", windows_path(path))
        self.display.xdotool("key", "--clearmodifiers", "Return")

    def dismiss_box(self, kind, text, before=None):
        """Presses Enter on the message box the window shows: `kind`, the application's
        title as caption, and `text`. `before` is called while the box is up."""
        shown = self.log.next("box")
        check(shown == [kind, CAPTION, text], f"box: {shown!r}")
        box = self.display.window_named(CAPTION)
        if before:
            before()
        self.display.point_at(box)
        self.display.xdotool("key", "Return")
        check(self.log.next("closed") == [kind], "box closed")

    def read_matrix(self, path):
        self.click("btnCorrFile")
        self.log.next("dialog")
        self.choose_in_dialog(path)
        check(self.log.next("chosen")[0] == windows_path(path), "matrix chosen")

    def correct(self, path, shift):
        if shift:
            self.display.xdotool("keydown", "shift")
        self.click("btnCorr")
        held = self.log.next("shift")
        if shift:
            self.display.xdotool("keyup", "shift")
        check(held == ["1" if shift else "0"], f"Shift seen as {held!r}")
        dialog = self.log.next("dialog")
        self.choose_in_dialog(path)
        check(self.log.next("chosen")[0] == windows_path(path), "data file chosen")
        return dialog

    def close(self):
        # Alt+F4 on the window: the system closes it, and the program ends.
        self.display.point_at(self.display.window_named(TITLE))
        self.display.xdotool("key", "alt+F4")
        check(self.log.next("closed") == ["window"], "window closed")
        check(self.program.wait(timeout=TIMEOUT) == 0, "kalvenor.exe's exit status")


def prepare_prefix(args, display):
    """The test's wine prefix, made once, with the design font: Windows has Tahoma, and
    so does this prefix from wine's own free one (fonts-wine), as the Qt window on
    Linux takes it."""
    if not os.path.exists(os.path.join(args.wine_prefix, "system.reg")):
        subprocess.run([args.wine_run, "wineboot", "--init"], check=True,
                       env=dict(os.environ, DISPLAY=display.name, WINEPREFIX=args.wine_prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    fonts = os.path.join(args.wine_prefix, "drive_c", "windows", "Fonts")
    for name in ("tahoma.ttf", "tahomabd.ttf"):
        packaged = os.path.join("/usr/share/wine/fonts", name)
        if os.path.exists(packaged) and not os.path.exists(os.path.join(fonts, name)):
            shutil.copy(packaged, fonts)


def run(args, display, work):
    native = lambda name: os.path.join(args.native_bin, name)
    data = os.path.join(work, "data")
    reference = os.path.join(work, "reference")
    os.makedirs(data)
    os.makedirs(reference)
    # Wine takes the user's locale from the same variables as the C library, from
    # the test's own comma locale too.
    locale = ({"LC_ALL": "de_DE.UTF-8",
               "LOCPATH": os.path.join(args.native_bin, "..", "test-locales")}
              if args.comma_locale else {"LC_ALL": "C"})
    env = dict(os.environ, **locale)
    demo = lambda *a: subprocess.run([native("kalvenor-demo"), *a], check=True, env=env)
    matrix = os.path.join(data, "matrix.csv")
    demo("matrix", matrix)
    demo("binfile", os.path.join(data, "run8.binx"), "--version", "8")
    demo("binfile", os.path.join(data, "run4.bin"), "--version", "4")
    with open(matrix, encoding="ascii") as f:
        lines = f.read().split("\n")
    lines[10] = lines[10].split(",")[0] + ",abc," + ",".join(lines[10].split(",")[2:])
    bad_matrix = os.path.join(data, "bad matrix.csv")
    with open(bad_matrix, "w", encoding="ascii") as f:
        f.write("\n".join(lines))
    with open(os.path.join(data, "run4.bin"), "rb") as f:
        version5 = b"\x05\x00" + f.read()[2:]
    refused = os.path.join(data, "version5.bin")
    with open(refused, "wb") as f:
        f.write(version5)
    for name in ("run8.binx", "run4.bin"):
        shutil.copy(os.path.join(data, name), reference)
    subprocess.run([native("kalvenor-cli"), "correct", "--matrix", matrix, "--stats",
                    os.path.join(reference, "run8.binx"), os.path.join(reference, "run4.bin")],
                   check=True, env=env, stdout=subprocess.DEVNULL)

    def reference_bytes(name):
        with open(os.path.join(reference, name), "rb") as f:
            return f.read()

    def corrected_bytes(name):
        with open(os.path.join(data, name), "rb") as f:
            return f.read()

    session = Session(args, display, work, locale)
    shot = lambda name: args.screenshots and display.screenshot(
        os.path.join(args.screenshots, name))
    session.start()
    if args.comma_locale:
        # The report's overall values line in the locale's separator, as the Linux
        # tool writes it under the same locale.
        session.read_matrix(matrix)
        session.log.next("label")
        session.correct(os.path.join(data, "run4.bin"), shift=True)
        report = session.log.next("report")
        expected = reference_bytes("run4_UniCorr_statistics.csv").decode("utf-8").replace(
            os.path.join(reference, "run4.bin"), windows_path(os.path.join(data, "run4.bin")))
        check(report == ["shown", expected], "the report shown differs from kalvenor-cli's")
        # ... and not the report of a full-stop locale.
        full_stop = os.path.join(work, "full stop")
        os.makedirs(full_stop)
        shutil.copy(os.path.join(data, "run4.bin"), full_stop)
        subprocess.run([native("kalvenor-cli"), "correct", "--matrix", matrix, "--stats",
                        os.path.join(full_stop, "run4.bin")], check=True,
                       env=dict(os.environ, LC_ALL="C"), stdout=subprocess.DEVNULL)
        with open(os.path.join(full_stop, "run4_UniCorr_statistics.csv"), "rb") as f:
            other = f.read().decode("utf-8").replace(os.path.join(full_stop, "run4.bin"),
                                                     windows_path(os.path.join(data, "run4.bin")))
        check(other != expected, "the comma locale made no difference to the report")
        output = windows_path(os.path.join(data, "run4_UniCorr.BIN"))
        session.dismiss_box("information",
                            f"Dose field corrected bin-file {output} succesfully stored")
        session.close()
        return
    shot("kalvenor-start.png")

    # The keyboard: Enter presses the focused first button, Escape cancels its dialog
    # and changes nothing; Tab moves on to the second, Space presses it.
    session.display.point_at(session.display.window_named(TITLE))
    session.display.xdotool("key", "Return")
    session.log.next("dialog")
    session.display.point_at(session.display.dialog_window())
    session.display.xdotool("key", "Escape")
    session.log.next("cancelled")
    session.display.point_at(session.display.window_named(TITLE))
    session.display.xdotool("key", "Tab", "space")
    check(session.log.next("shift") == ["0"], "shift")
    session.dismiss_box("error", "Read a correction matrix file first")

    # Before any matrix: refused, no dialog.
    session.click("btnCorr")
    check(session.log.next("shift") == ["0"], "shift")
    session.dismiss_box("error", "Read a correction matrix file first")

    # A bad matrix: the default error box; label and matrix as they were.
    session.click("btnCorrFile")
    session.log.next("dialog")
    session.display.dialog_window()
    time.sleep(1)  # drawn
    shot("kalvenor-open-dialog.png")
    session.choose_in_dialog(bad_matrix)
    check(session.log.next("chosen")[0] == windows_path(bad_matrix), "matrix chosen")
    session.dismiss_box("error", "'abc' is not a valid floating point value.",
                        before=lambda: shot("kalvenor-error.png"))

    # The matrix read: the label names it, its width following the text.
    session.read_matrix(matrix)
    label, width = session.log.next("label")
    check(label == PREFIX + windows_path(matrix), f"label {label!r}")
    check(int(width) > session.controls["lblCorrFile"][3], "the label grew with its text")

    # Without Shift: the corrected copy, byte for byte the Linux tool's; no report.
    first = session.correct(os.path.join(data, "run8.binx"), shift=False)
    check(first[1:3] == ["0", ""], f"the data dialog's first opening: {first!r}")
    check(session.log.next("report") == ["hidden"], "report hidden")
    output = windows_path(os.path.join(data, "run8_UniCorr.binx"))
    session.dismiss_box("information", f"Dose field corrected bin-file {output} succesfully stored")
    check(corrected_bytes("run8_UniCorr.binx") == reference_bytes("run8_UniCorr.binx"),
          "run8_UniCorr.binx differs from kalvenor-cli's")

    # With Shift: the report in the box, as kalvenor-cli writes it but for the input's
    # name; the dialog opens with the last file.
    again = session.correct(os.path.join(data, "run4.bin"), shift=True)
    check(again[2] == windows_path(os.path.join(data, "run8.binx")), f"remembered: {again!r}")
    report = session.log.next("report")
    check(report[0] == "shown", "report shown")
    expected = reference_bytes("run4_UniCorr_statistics.csv").decode("utf-8").replace(
        os.path.join(reference, "run4.bin"), windows_path(os.path.join(data, "run4.bin")))
    check(report[1] == expected, "the report shown differs from kalvenor-cli's")
    output = windows_path(os.path.join(data, "run4_UniCorr.BIN"))
    session.dismiss_box("information", f"Dose field corrected bin-file {output} succesfully stored",
                        before=lambda: shot("kalvenor-report.png"))
    check(corrected_bytes("run4_UniCorr.BIN") == reference_bytes("run4_UniCorr.BIN"),
          "run4_UniCorr.BIN differs from kalvenor-cli's")

    # A refused file: the error box; the report box stays as it was, nothing written.
    session.correct(refused, shift=False)
    session.dismiss_box("error", "Bin file Version  5 is not supported")
    check(not os.path.exists(os.path.join(data, "version5_UniCorr.BIN")), "nothing written")

    # A file named like a corrected copy: a Yes/No question first, No the default, so
    # Enter answers No and nothing is written.
    copy = os.path.join(data, "again_UniCorr.binx")
    shutil.copy(os.path.join(data, "run8.binx"), copy)
    session.correct(copy, shift=False)
    shown = session.log.next("box")
    check(shown[:2] == ["question", CAPTION] and shown[2].startswith(windows_path(copy)) and
          shown[2].endswith("Correct it all the same?"), f"question: {shown!r}")
    box = session.display.window_named(CAPTION)
    shot("kalvenor-question.png")
    session.display.point_at(box)
    session.display.xdotool("key", "Return")
    check(session.log.next("closed") == ["question", "no"], "Enter answers No")
    check(not os.path.exists(os.path.join(data, "again_UniCorr_UniCorr.binx")), "nothing written")

    # A matrix and a data file named like leftovers of a killed pass stay when the
    # correction clears the folder's leftovers; a real leftover there goes.
    hidden_matrix = os.path.join(data, ".matrix.csv.kalvenor-abcdefgh.tmp")
    hidden_data = os.path.join(data, ".run8.binx.kalvenor-ABCDEFGH.tmp")
    leftover = os.path.join(data, ".run8.binx.kalvenor-12345678.tmp")
    shutil.copy(matrix, hidden_matrix)
    shutil.copy(os.path.join(data, "run8.binx"), hidden_data)
    shutil.copy(os.path.join(data, "run8.binx"), leftover)
    session.read_matrix(hidden_matrix)
    session.log.next("label")
    session.correct(hidden_data, shift=False)
    session.log.next("report")
    output = windows_path(os.path.join(data, ".run8.binx.kalvenor-ABCDEFGH_UniCorr.binx"))
    session.dismiss_box("information", f"Dose field corrected bin-file {output} succesfully stored")
    check(os.path.exists(hidden_matrix) and os.path.exists(hidden_data), "an input removed")
    check(not os.path.exists(leftover), "the leftover stayed")

    session.close()
    session.log.nothing_more()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--native-bin", required=True)
    parser.add_argument("--wine-prefix", required=True,
                        help="the window test's own wine prefix, made on first use")
    parser.add_argument("--comma-locale", action="store_true",
                        help="only the statistics, under a locale with a decimal comma "
                        "(the native build's test-locales)")
    parser.add_argument("--screenshots", help="folder for screenshots of the window")
    args = parser.parse_args()
    # The window runs in a scratch folder: every path given is taken from here.
    for name in ("exe", "wine_run", "native_bin", "wine_prefix", "screenshots"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    for name in ("kalvenor-cli", "kalvenor-demo"):
        if not os.access(os.path.join(args.native_bin, name), os.X_OK):
            print(f"{name} not found in {args.native_bin}: build the native programs first "
                  "(make build)", file=sys.stderr)
            return 1
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    display = Display()
    work = tempfile.mkdtemp(prefix="kalvenor-window-")
    try:
        prepare_prefix(args, display)
        run(args, display, work)
        print("kalvenor.exe: every driven check passed")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        if args.screenshots:
            display.screenshot(os.path.join(args.screenshots, "kalvenor-failure.png"))
        log = os.path.join(work, "window.log")
        if os.path.exists(log):
            with open(log, encoding="utf-8") as f:
                sys.stderr.write("window log:\n" + f.read())
        return 1
    finally:
        # The prefix's wine processes end with the test: the next run starts afresh on
        # its own display.
        wineserver = next((w for w in ("/usr/lib/wine/wineserver", shutil.which("wineserver"))
                           if w and os.access(w, os.X_OK)), None)
        if wineserver:
            subprocess.run([wineserver, "-k"], env=dict(os.environ, WINEPREFIX=args.wine_prefix),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
