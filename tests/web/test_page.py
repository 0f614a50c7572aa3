#!/usr/bin/python3
"""Browser tests of kalvenor.html in one engine (chromium, firefox or webkit, see
engines.py), driven through the page's own controls, with files fed through the
real file inputs. In chromium the results are taken from the browser's real
downloads, elsewhere from the bytes of the Blob behind each download link.

    test_page.py --engine firefox --page build-web/kalvenor.html --bin-dir build/bin [unittest options]

Chromium starts a browser for each test, as a lab's fresh visit; firefox and webkit
share one browser for the whole run (each test opens the page afresh, its stored
choices cleared), since each start costs seconds there. Tests listed in
known_failures.py for the engine are expected to fail, and a run fails when one of
them passes: the list is then out of date.

--bin-dir holds the native kalvenor-cli and kalvenor-demo: the demo tool makes the
data, and the command-line tool's outputs are what the page must match. A page
built with the fake core (meta kalvenor-core = "fake") cannot match them, so the
comparisons are skipped for it; everything else runs either way.
"""

import argparse
import base64
import csv
import os
import hashlib
import http.server
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import engines  # noqa: E402
import grown_group  # noqa: E402
import known_failures  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.remote.webdriver import WebDriver  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

TIMEOUT = 300

PAGE = None
BIN_DIR = None
DATA = None  # the folder with every input, made once
ENGINE = "chromium"
SHARED = None  # the browser every test of this run uses, where it is shared

# Run after each page load: keeps the Blob behind every object URL the page makes,
# so a test can read a download's bytes in the page, and, where the engine's own
# downloads are not used, records a save (a click on a download link made by a
# script) instead of letting the browser ask where to put it.
BLOB_HOOK = """
    if (window.kalvenorBlobs) return;
    window.kalvenorBlobs = new Map();
    window.kalvenorSaved = [];
    const real_downloads = arguments[0];
    const create = URL.createObjectURL;
    URL.createObjectURL = function (object) {
        const url = create.call(URL, object);
        if (object instanceof Blob) window.kalvenorBlobs.set(url, object);
        return url;
    };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
        if (this.download && window.kalvenorBlobs.has(this.href)) {
            window.kalvenorSaved.push([this.download, this.href]);
            if (!real_downloads) return;
        }
        return click.call(this);
    };"""

# The bytes of the Blob behind an object URL, as base64; null when there is none.
BLOB_BYTES = """
    const done = arguments[arguments.length - 1];
    const blob = window.kalvenorBlobs && window.kalvenorBlobs.get(arguments[0]);
    if (!blob) { done(null); return; }
    blob.arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        done(btoa(text));
    }, (e) => done("failed: " + e));"""


# A file picker that stands in for the browser's save picker: the file chosen is
# "chosen.binx", whose writes are kept in the page (window.saved); the write with
# the index `arguments[0]` fails, and while saved.closePicker is set the picker is
# closed without a choice.
SAVE_PICKER = """
window.saved = { parts: [], closed: false, aborted: false, failAt: arguments[0], closePicker: false };
window.showSaveFilePicker = async (options) => {
  saved.suggested = options.suggestedName;
  if (saved.closePicker) throw new DOMException('closed', 'AbortError');
  return { name: 'chosen.binx', createWritable: async () => ({
    write: async (bytes) => {
      if (saved.parts.length === saved.failAt) throw new Error('disc full');
      saved.parts.push(bytes);
    },
    close: async () => { saved.closed = true; },
    abort: async () => { saved.aborted = true; } }) };
};"""

SAVED_SHA256 = """const done = arguments[arguments.length - 1];
new Blob(saved.parts).arrayBuffer().then((b) => crypto.subtle.digest('SHA-256', b)).then(
    (d) => done(Array.from(new Uint8Array(d), (v) => v.toString(16).padStart(2, '0')).join('')));"""


def real_downloads():
    """Chromium saves downloads into the test's folder; the others are read in the page."""
    return ENGINE == "chromium"


def need_engine(test, engine, why):
    if ENGINE != engine:
        test.skipTest(f"only in {engine}: {why}")


def cli(*args, cwd):
    return subprocess.run(
        [os.path.join(BIN_DIR, "kalvenor-cli"), *args], cwd=cwd, capture_output=True, text=True
    )


def demo(*args):
    subprocess.run([os.path.join(BIN_DIR, "kalvenor-demo"), *args], check=True, stdout=subprocess.DEVNULL)


def make_data(folder):
    demo("matrix", os.path.join(folder, "matrix.csv"))
    for v in (3, 4, 6, 7, 8):
        demo("binfile", os.path.join(folder, f"v{v}.bin"), "--version", str(v))
    # A second matrix, so a later read can be told from an earlier one.
    with open(os.path.join(folder, "matrix.csv"), encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    with open(os.path.join(folder, "flat.csv"), "w", encoding="utf-8") as f:
        f.writelines(lines[:6])
        for r in range(119):
            f.write(f"row {r}," + "1.0," * 119 + "\n")
    # A value that is no number in the matrix's ninth line.
    bad = list(lines)
    bad[8] = bad[8].replace(",", ",0.8x", 2).replace(",0.8x", ",", 1)
    with open(os.path.join(folder, "bad_matrix.csv"), "w", encoding="utf-8") as f:
        f.writelines(bad)
    with open(os.path.join(folder, "v9.bin"), "wb") as f:
        f.write(b"\x09\x00" + bytes(998))
    # The file cut in the middle of its first disc group: the group's last corner
    # grains are missing.
    with open(os.path.join(folder, "v3.bin"), "rb") as f:
        head = f.read(54128)
    with open(os.path.join(folder, "incomplete.bin"), "wb") as f:
        f.write(head)
    # A camera reader's file, cut inside the regions of its last region-of-interest
    # record.
    demo("binfile", os.path.join(folder, "camera.bin"), "--version", "8", "--regions")
    with open(os.path.join(folder, "camera.bin"), "rb") as f:
        camera = f.read()
    with open(os.path.join(folder, "cut.bin"), "wb") as f:
        f.write(camera[:-300])
    # A file named like a corrected copy.
    shutil.copyfile(os.path.join(folder, "v3.bin"), os.path.join(folder, "v3_unicorr.bin"))
    demo("large", os.path.join(folder, "big.bin"), "--size", "256M")
    # Disc groups larger than the slices the page reads in every engine (4 MiB, and
    # 16 MiB in Blink), one of them the whole file.
    with open(os.path.join(folder, "v8.bin"), "rb") as f:
        v8 = f.read()
    for name, group_bytes, alone in (("g5.bin", 5 << 20, False), ("g20.bin", 20 << 20, False),
                                     ("whole.bin", 20 << 20, True)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(grown_group.grown(v8, group_bytes, alone))
    make_warning_files(folder)
    make_heavy_file(folder)
    make_matrix_files(folder, lines)


def records(data):
    """The (offset, length) of each record of a version 3 file."""
    out, offset = [], 0
    while offset < len(data):
        length = struct.unpack_from("<H", data, offset + 2)[0]
        out.append((offset, length))
        offset += length
    return out


def make_heavy_file(folder, points=3000, least=18 << 20):
    """heavy.bin: v3.bin's records with their data blocks grown to `points` points, up
    to the first disc group's end past `least` bytes. Each disc group outgrows the
    pass's 1 MiB buffer, so the pass looks ahead beyond it and comes back, across
    the slices the page reads (in every engine's sizes)."""
    with open(os.path.join(folder, "v3.bin"), "rb") as f:
        data = f.read()
    pattern = bytes(i % 251 for i in range(4 * points + 251))
    out, key = bytearray(), None
    for k, (offset, length) in enumerate(records(data)):
        this = (data[offset + 34], data[offset + 208], data[offset + 33])  # run, set, position
        if this != key and len(out) >= least:
            break
        key = this
        header = bytearray(data[offset:offset + 272])
        if struct.unpack_from("<H", header, 210)[0] == 0 or struct.unpack_from("<H", header, 6)[0] == 0:
            out += data[offset:offset + length]
            continue
        struct.pack_into("<H", header, 2, 272 + 4 * points)  # the record's length
        struct.pack_into("<H", header, 6, points)
        out += header + pattern[k % 251:k % 251 + 4 * points]
    with open(os.path.join(folder, "heavy.bin"), "wb") as f:
        f.write(out)


def make_warning_files(folder):
    """borrowed.bin: single-grain records of runs 99 and 98 that have no disc group of
    their own, after the first two groups of v3.bin (two warnings); nothing.bin: only
    v3.bin's records without a grain (nothing corrected: one warning)."""
    with open(os.path.join(folder, "v3.bin"), "rb") as f:
        data = f.read()
    recs = records(data)
    first = next(k for k, (_, _) in enumerate(recs) if struct.unpack_from("<H", data, recs[k][0] + 210)[0] == 1)
    record = lambda k: bytearray(data[recs[k][0]:recs[k][0] + recs[k][1]])  # noqa: E731
    end = lambda k: recs[k][0] + recs[k][1]  # noqa: E731
    out = bytearray(data[:end(first + 99)])
    for k, run in ((first + 4, 99), (first + 5, 99)):
        r = record(k)
        r[34] = run  # the run of the 272-byte layout
        out += r
    second = first + 100
    out += data[recs[second][0]:end(second + 99)]
    r = record(second + 7)
    r[34] = 98
    out += r
    out += data[recs[second + 100][0]:]
    with open(os.path.join(folder, "borrowed.bin"), "wb") as f:
        f.write(out)
    with open(os.path.join(folder, "nothing.bin"), "wb") as f:
        f.write(b"".join(bytes(record(k)) for k in range(len(recs))
                         if struct.unpack_from("<H", data, recs[k][0] + 210)[0] == 0))


def make_matrix_files(folder, lines):
    """Files chosen as the matrix: the same matrix split at semicolons with decimal
    commas, files that are no matrix, a line with too many values, decimal commas in
    a comma-split file, and a matrix whose largest factor is near the largest number."""
    def write(name, text, mode="w"):
        with open(os.path.join(folder, name), mode) as f:
            f.write(text)

    write("semicolon.csv", "".join(lines[:6] + [ln.replace(",", ";").replace(".", ",") for ln in lines[6:]]))
    write("picture.png", b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + bytes(17), "wb")
    write("table.csv", "a,b,c\n" + "".join(f"{i},{i * 0.5},{i * 2}\n" for i in range(200)))
    comma = list(lines)
    comma[7] = comma[7].replace(".", ",", 1)  # "row 1,0,865..." with a decimal comma
    write("decimal_comma.csv", "".join(comma))
    write("huge.csv", "".join(lines[:6] + [f"row {r}," + "1.0," * 118 + ("1.79e308," if r == 50 else "-1e308,") + "\n"
                                           for r in range(119)]))


class PageTest(unittest.TestCase):
    """The page opened from file:// in the run's engine; every test ends by checking
    that the browser asked for nothing but the page and its Blob URLs (where the
    engine lists what it asked for)."""

    def setUp(self):
        self.downloads = tempfile.mkdtemp(prefix="kalvenor-dl-")
        self.addCleanup(shutil.rmtree, self.downloads, ignore_errors=True)
        self.driver = SHARED or engines.start(ENGINE, self.downloads)
        if not SHARED:
            self.addCleanup(self.driver.quit)
        self.open_page()
        self.real_core = self.attr_of("meta[name=kalvenor-core]", "content") == "real"

    def tearDown(self):
        urls = self.driver.requested_urls()
        if SHARED:
            # The next test starts from a page with no work left running.
            self.driver.get("about:blank")
        unexplained = getattr(self, "unexplained_failure", None)
        if unexplained is not None:
            self.fail(f"a known failure failed for another reason than {self.known_failure_sign!r}: {unexplained!r}")
        if urls is not None:
            page = "file://" + os.path.abspath(PAGE)
            strange = [u for u in urls if not (u == page or u.startswith("blob:") or u.startswith("data:"))]
            self.assertEqual(strange, [], "the page asked for something besides itself")

    def open_page(self):
        """Opens the page as a new visit would, with the choices of earlier tests
        forgotten where the browser is shared."""
        self.load_page()
        if SHARED and self.driver.execute_script("const n = localStorage.length; localStorage.clear(); return n"):
            self.load_page()
        self.driver.execute_script(BLOB_HOOK, real_downloads())

    def load_page(self):
        """Loads the page and waits until the new document is in place: a load of
        the address already shown may return while the old one still is."""
        self.driver.execute_script("window.kalvenorLeft = true")
        self.driver.get("file://" + os.path.abspath(PAGE))
        self.wait(lambda: self.driver.execute_script(
            "return !window.kalvenorLeft && document.readyState === 'complete'"), 60)

    # -- helpers --

    def copy_inputs(self, *names):
        """A folder of the test's own with copies of `names`, for kalvenor-cli."""
        folder = tempfile.mkdtemp(prefix="kalvenor-cli-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for n in names:
            shutil.copy(os.path.join(DATA, n), folder)
        return folder

    def need_real_core(self):
        if not self.real_core:
            self.skipTest("the page was built with the fake core; its outputs cannot match kalvenor-cli")

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def attr_of(self, css, name):
        return self.find(css).get_attribute(name)

    def text_of(self, element):
        # textContent keeps every blank as it is; Selenium's .text folds them.
        return element.get_attribute("textContent")

    # The page text that ends a known failure at once (known_failures.py): such a
    # test would otherwise wait its full time for a result that cannot come.
    known_failure_sign = None

    def wait(self, condition, timeout=TIMEOUT):
        def check():
            value = condition()
            if value:
                return value
            if self.known_failure_sign and self.page_shows(self.known_failure_sign):
                raise AssertionError(f"the page shows {self.known_failure_sign!r}")
            return False
        return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(lambda d: check())

    def page_shows(self, text):
        """Whether an error the page shows holds `text` (the page's scripts hold
        every error text too, so the body's text would always have it)."""
        try:
            return self.driver.execute_script(
                "return [...document.querySelectorAll('.error')].some((e) => e.textContent.includes(arguments[0]))",
                text)
        except Exception:  # the browser or page is gone: it shows nothing
            return False

    def choose(self, input_id, *paths):
        self.find("#" + input_id).send_keys("\n".join(os.path.join(DATA, p) for p in paths))

    def tick(self, box_id, on=True):
        """Sets a check box; the page remembers them from an earlier visit."""
        box = self.find("#" + box_id)
        if box.is_selected() != on:
            box.click()

    def read_matrix(self, name, separator="."):
        Select(self.find("#decimal-separator")).select_by_value(separator)
        # A new separator reads the last matrix file again and the chosen file is
        # read only after its bytes came, so an earlier read may still end after
        # this call: the status counts once it said it is reading this file.
        self.driver.execute_script(
            """const status = document.getElementById('matrix-status');
               if (window.matrixWatch) window.matrixWatch.disconnect();
               window.matrixReading = false;
               window.matrixWatch = new MutationObserver(() => {
                   if (status.textContent.startsWith('Reading ' + arguments[0] + ' ')) window.matrixReading = true;
               });
               window.matrixWatch.observe(status, { childList: true, characterData: true, subtree: true });""",
            name)
        self.choose("matrix-file", name)
        self.wait(lambda: self.driver.execute_script(
            "return window.matrixReading && !document.getElementById('matrix-status').textContent.startsWith('Reading ');"))
        return self.find("#matrix-status")

    def results(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#results .result")

    def offers_save_to_file(self):
        """Whether the browser lets the page write a file the user picks."""
        return self.driver.execute_script("return typeof showSaveFilePicker === 'function'")

    def keep_here(self, result):
        """Answers a large file's question, where the page asks it, with "keep it
        here": its corrected file then gets a download link as everywhere else."""
        if self.offers_save_to_file():
            self.wait(lambda: result.find_elements(By.CSS_SELECTOR, ".keep-here"))
            result.find_element(By.CSS_SELECTOR, ".keep-here").click()

    def wait_settled(self, count):
        """Waits until there are `count` results and none is running or waiting;
        returns them."""
        self.wait(lambda: len(self.results()) == count
                  and all(r.get_attribute("data-state") not in ("running", "waiting") for r in self.results()))
        return self.results()

    def download(self, result, css):
        """The name and bytes a click on the result's link `css` saves."""
        link = result.find_element(By.CSS_SELECTOR, css)
        name = link.get_attribute("download")
        if not real_downloads():
            return name, self.blob_bytes(link.get_attribute("href"))
        link.click()
        path = browser.wait_for_download(self.downloads, name)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return name, data

    def blob_bytes(self, url):
        data = self.driver.execute_async_script(BLOB_BYTES, url)
        self.assertIsNotNone(data, f"no Blob behind {url}")
        self.assertFalse(data.startswith("failed:"), data)
        return base64.b64decode(data)

    def saved(self, name):
        """The bytes the page saved as `name` (a picture saved by a button)."""
        if real_downloads():
            path = browser.wait_for_download(self.downloads, name)
            with open(path, "rb") as f:
                return f.read()
        url = self.wait(lambda: next((u for n, u in self.driver.execute_script("return window.kalvenorSaved")
                                      if n == name), None), 30)
        return self.blob_bytes(url)

    def seen(self, canvas_id):
        """Scrolls a canvas into view and waits until it is painted: a picture out of
        view is painted when it comes near it."""
        self.driver.execute_script("document.getElementById(arguments[0]).scrollIntoView()", canvas_id)
        self.wait(lambda: not self.driver.execute_script(
            "return document.getElementById(arguments[0]).dataset.painting", canvas_id))

    def pixel_spread(self, canvas_id):
        """The number of distinct colours on a canvas (at most 1000 sampled)."""
        self.seen(canvas_id)
        return self.driver.execute_script(
            """const c = document.getElementById(arguments[0]);
               const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
               const seen = new Set();
               for (let i = 0; i < d.length && seen.size < 1000; i += 4 * 3)
                   seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
               return seen.size;""",
            canvas_id,
        )

    def canvas_digest(self, canvas_id):
        self.seen(canvas_id)
        return self.driver.execute_script(
            "return document.getElementById(arguments[0]).toDataURL();", canvas_id
        )


class SameResults(PageTest):
    """Downloads and error texts equal what kalvenor-cli writes for the same input."""

    CASES = [
        # (files, statistics, factors, decimal separator)
        (("v3.bin", "v6.bin", "v8.bin"), False, False, "."),
        (("v3.bin", "v6.bin", "v8.bin"), True, True, "."),
        (("v4.bin", "v7.bin"), True, True, "."),
        (("v8.bin",), True, False, "."),
        (("v6.bin",), False, True, "."),
        (("v8.bin", "v3.bin"), True, True, ","),
        (("v7.bin", "v4.bin"), False, True, ","),
        (("heavy.bin",), True, True, "."),
    ]

    def cli_outputs(self, files, statistics, factors, separator):
        """Runs kalvenor-cli on copies of `files`; returns, per file, either its
        outputs by kind or its error text."""
        folder = tempfile.mkdtemp(prefix="kalvenor-cli-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for name in files + ("matrix.csv",):
            shutil.copy(os.path.join(DATA, name), folder)
        args = ["correct", "--matrix", "matrix.csv", "--decimal-separator", separator]
        if statistics:
            args.append("--stats")
        if factors:
            args.append("--factors")
        run = cli(*args, *files, cwd=folder)
        self.assertNotIn("--factors", run.stderr, "kalvenor-cli has no --factors")
        outputs = {}
        for name in files:
            prefix = name + ": "
            errors = [line[len(prefix):] for line in run.stderr.splitlines() if line.startswith(prefix)]
            stem = os.path.splitext(name)[0]
            corrected = [f for f in os.listdir(folder) if f.startswith(stem + "_UniCorr.")]
            if not corrected:
                # The failure's line; its hint follows it on a line of its own.
                failures = [e for e in errors if not e.startswith("hint: ")]
                outputs[name] = {"error": failures[-1] if failures else run.stderr}
                continue
            # On stdout the success line names the corrected file; the summary follows.
            lines = run.stdout.splitlines()
            at = next(i for i, line in enumerate(lines) if os.path.join(folder, corrected[0]) in line)
            out = {"summary": lines[at + 1] if at + 1 < len(lines) else "", "warnings": errors}
            for kind, fname in (("corrected", corrected[0]),
                                ("report", stem + "_UniCorr_statistics.csv"),
                                ("factors", stem + "_UniCorr_factors.csv")):
                path = os.path.join(folder, fname)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        out[kind] = (fname, f.read())
            if "report" in out:
                # The page knows no folder: its report names the file alone.
                fname, data = out["report"]
                absolute = os.path.join(folder, name).encode()
                data = data.replace(b"BIN file: " + absolute + b"\r\n", b"BIN file: " + name.encode() + b"\r\n", 1)
                out["report"] = (fname, data)
            outputs[name] = out
        return outputs, run

    def test_downloads_equal_the_command_line_tools_outputs(self):
        self.same_as_the_command_line_tool(self.CASES)

    def test_disc_groups_larger_than_a_slice(self):
        # The pass looks through each group ahead, beyond the slices the page holds,
        # and comes back to it: the page reads any part of the file again.
        self.same_as_the_command_line_tool([(("g5.bin", "g20.bin", "whole.bin"), True, True, ".")])

    def same_as_the_command_line_tool(self, cases):
        self.need_real_core()
        for files, statistics, factors, separator in cases:
            with self.subTest(files=files, statistics=statistics, factors=factors, separator=separator):
                expected, run = self.cli_outputs(files, statistics, factors, separator)
                self.open_page()
                status = self.read_matrix("matrix.csv", separator)
                matrix_failed = run.stderr.startswith("matrix.csv: ")
                if matrix_failed:
                    self.assertEqual(self.text_of(status.find_element(By.CSS_SELECTOR, ".error")),
                                     run.stderr.splitlines()[0][len("matrix.csv: "):])
                    continue
                self.tick("statistics", statistics)
                self.tick("factors", factors)
                self.choose("bin-files", *files)
                results = self.wait_settled(len(files))
                for result, name in zip(results, files):
                    self.assertEqual(result.get_attribute("data-file"), name)
                    want = expected[name]
                    if "error" in want:
                        self.assertEqual(result.get_attribute("data-state"), "failed")
                        self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".error")), want["error"])
                        continue
                    self.assertEqual(result.get_attribute("data-state"), "done", self.text_of(result))
                    self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".summary")), want["summary"])
                    warnings = [self.text_of(w) for w in result.find_elements(By.CSS_SELECTOR, ".warnings li")]
                    self.assertEqual(warnings, want["warnings"])
                    for kind in ("corrected", "report", "factors"):
                        links = result.find_elements(By.CSS_SELECTOR, "a." + kind)
                        self.assertEqual(len(links), 1 if kind in want else 0, kind)
                        if kind in want:
                            got_name, got = self.download(result, "a." + kind)
                            self.assertEqual(got_name, want[kind][0])
                            self.assertTrue(got == want[kind][1], f"{name}: {kind} differs from kalvenor-cli's")

    def test_error_texts_are_the_command_line_tools(self):
        self.need_real_core()
        # A matrix that does not read: the same text as `kalvenor-cli matrix`.
        run = cli("matrix", "--decimal-separator", ".", "bad_matrix.csv", cwd=DATA)
        self.assertEqual(run.returncode, 1)
        status = self.read_matrix("bad_matrix.csv")
        self.assertEqual(self.text_of(status.find_element(By.CSS_SELECTOR, ".error")),
                         run.stderr.splitlines()[0][len("bad_matrix.csv: "):])

        # A version that is not supported, a disc group without all its corner
        # grains and a file cut short: the same text and the same hint as
        # `kalvenor-cli correct`, byte offset included.
        self.read_matrix("matrix.csv")
        files = ("v9.bin", "incomplete.bin", "cut.bin")
        run = cli("correct", "--matrix", "matrix.csv", "--decimal-separator", ".", *files, cwd=DATA)
        expected, hints = {}, {}
        for line in run.stderr.splitlines():
            name, text = line.split(": ", 1)
            if text.startswith("hint: "):
                hints[name] = text[len("hint: "):]
            else:
                expected[name] = text
        self.assertIn("byte ", expected["incomplete.bin"])
        self.assertEqual(sorted(hints), sorted(files))
        self.choose("bin-files", *files)
        for result in self.wait_settled(3):
            name = result.get_attribute("data-file")
            self.assertEqual(result.get_attribute("data-state"), "failed")
            self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".error")), expected[name])
            self.assertEqual(result.find_elements(By.CSS_SELECTOR, "a"), [])
            self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".hint")), hints[name])


class Flow(PageTest):
    def test_a_file_chosen_before_any_matrix_starts_once_one_is_read(self):
        self.choose("bin-files", "v3.bin")
        [result] = self.results()
        self.assertEqual(result.get_attribute("data-state"), "waiting")
        self.assertIn("once a correction matrix is read", self.text_of(result))
        # A matrix that does not read leaves it waiting: it is then corrected with
        # the next matrix read, never with the one that failed.
        self.read_matrix("bad_matrix.csv")
        self.assertEqual(result.get_attribute("data-state"), "waiting")

        self.read_matrix("matrix.csv")
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "done")
        self.assertIn("Corrected with the matrix matrix.csv", self.text_of(result))
        name, data = self.download(result, "a.corrected")
        self.assertEqual(name, "v3_UniCorr.BIN")
        self.assertEqual(len(data), os.path.getsize(os.path.join(DATA, "v3.bin")))
        self.assertEqual(result.find_elements(By.CSS_SELECTOR, "a.report, a.factors"), [])
        if self.real_core:
            folder = self.copy_inputs("matrix.csv", "v3.bin")
            self.assertEqual(cli("correct", "--matrix", "matrix.csv", "--decimal-separator", ".", "v3.bin",
                                 cwd=folder).returncode, 0)
            with open(os.path.join(folder, "v3_UniCorr.BIN"), "rb") as f:
                self.assertTrue(data == f.read())

    def test_a_corrected_copy_is_corrected_again_only_when_asked_to(self):
        # The words of `kalvenor-cli correct`'s refusal, up to how to go on there.
        refusal = cli("correct", "--matrix", "matrix.csv", "v3_unicorr.bin", cwd=DATA).stderr
        said = refusal.split(": ", 1)[1].split(" Give --again")[0]
        self.read_matrix("matrix.csv")
        self.choose("bin-files", "v3_unicorr.bin")
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "asking")
        self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".corrected-copy")),
                         said + " Correct it all the same?")
        self.assertEqual(result.find_elements(By.CSS_SELECTOR, "a"), [])
        result.find_element(By.CSS_SELECTOR, ".remove-copy").click()
        self.wait(lambda: self.results() == [])

        self.choose("bin-files", "v3_unicorr.bin")
        self.wait(lambda: len(self.results()) == 1)
        self.results()[0].find_element(By.CSS_SELECTOR, ".correct-anyway").click()
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "done")
        name, data = self.download(result, "a.corrected")
        self.assertEqual(name, "v3_unicorr_UniCorr.BIN")
        self.assertEqual(len(data), os.path.getsize(os.path.join(DATA, "v3.bin")))

    def test_a_failed_matrix_read_keeps_the_matrix_in_use(self):
        status = self.read_matrix("flat.csv")
        self.assertIn("flat.csv", self.text_of(status))
        self.assertEqual(status.find_elements(By.CSS_SELECTOR, ".error"), [])
        flat_map = self.canvas_digest("matrix-map")

        status = self.read_matrix("bad_matrix.csv")
        error = self.text_of(status.find_element(By.CSS_SELECTOR, ".error"))
        self.assertRegex(error, r"^line 9: ")
        self.assertIn("flat.csv", self.text_of(status))  # still in use, and said so
        self.assertEqual(self.canvas_digest("matrix-map"), flat_map)

        self.choose("bin-files", "v6.bin")
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "done")
        if self.real_core:
            # The correction used the flat matrix, not the one that failed.
            folder = self.copy_inputs("flat.csv", "v6.bin")
            run = cli("correct", "--matrix", "flat.csv", "--decimal-separator", ".", "v6.bin", cwd=folder)
            self.assertEqual(run.returncode, 0, run.stderr)
            _, data = self.download(result, "a.corrected")
            with open(os.path.join(folder, "v6_UniCorr.binx"), "rb") as f:
                self.assertTrue(data == f.read())

    def test_cancel(self):
        self.read_matrix("matrix.csv")
        self.tick("statistics")
        self.choose("bin-files", "big.bin")
        self.wait(lambda: self.results() and self.results()[0].find_elements(By.CSS_SELECTOR, ".cancel"))
        [result] = self.results()
        self.keep_here(result)
        self.assertEqual(result.get_attribute("data-state"), "running")
        self.assertEqual(len(result.find_elements(By.CSS_SELECTOR, "progress")), 1)
        result.find_element(By.CSS_SELECTOR, ".cancel").click()
        self.assertEqual(result.get_attribute("data-state"), "cancelled")
        # A worker that went on would report while another file is corrected start
        # to end, as it reports many times a second.
        self.choose("bin-files", "v8.bin")
        self.wait(lambda: len(self.results()) == 2 and self.results()[1].get_attribute("data-state") == "done")
        self.assertEqual(result.get_attribute("data-state"), "cancelled")
        self.assertEqual(result.find_elements(By.CSS_SELECTOR, "a, progress, .cancel"), [])

    def test_files_run_side_by_side(self):
        self.read_matrix("matrix.csv")
        # Two files in one choice: the small one is done while the large one runs.
        self.choose("bin-files", "big.bin", "v8.bin")
        self.wait(lambda: len(self.results()) == 2 and self.results()[1].get_attribute("data-state") == "done")
        big, small = self.results()
        self.assertEqual([big.get_attribute("data-file"), small.get_attribute("data-file")], ["big.bin", "v8.bin"])
        self.assertEqual(big.get_attribute("data-state"), "running")
        self.keep_here(big)
        # A third file chosen while the first still runs is read, corrected and
        # offered on the page's thread while the first is still running: the page
        # kept answering meanwhile. Both states are read in one script, at one moment.
        self.choose("bin-files", "v3.bin")
        first_when_third_done = self.wait(lambda: self.driver.execute_script(
            """const r = document.querySelectorAll('#results .result');
               return r.length === 3 && r[2].dataset.state === 'done' ? r[0].dataset.state : null;"""))
        self.assertEqual(first_when_third_done, "running")
        self.assertEqual(self.results()[2].get_attribute("data-file"), "v3.bin")
        big, _, _ = self.wait_settled(3)
        self.assertEqual(big.get_attribute("data-state"), "done")
        self.assertEqual(big.find_element(By.CSS_SELECTOR, "a.corrected").get_attribute("download"), "big_UniCorr.binx")


    def test_dropped_files_are_corrected_too(self):
        self.read_matrix("matrix.csv")
        with open(os.path.join(DATA, "v6.bin"), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        self.driver.execute_script(
            """const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
               const files = new DataTransfer();
               files.items.add(new File([bytes], 'dropped.bin'));
               files.items.add(new File([new Uint8Array([9, 0, 1, 2])], 'not_bin.bin'));
               document.getElementById('results').dispatchEvent(
                   new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));""",
            data,
        )
        dropped, not_bin = self.wait_settled(2)
        self.assertEqual(dropped.get_attribute("data-file"), "dropped.bin")
        self.assertEqual(dropped.get_attribute("data-state"), "done")
        self.assertEqual(dropped.find_element(By.CSS_SELECTOR, "a.corrected").get_attribute("download"),
                         "dropped_UniCorr.binx")
        self.assertEqual(not_bin.get_attribute("data-state"), "failed")
        self.assertEqual(self.text_of(not_bin.find_element(By.CSS_SELECTOR, ".error")),
                         "Bin file Version  9 is not supported")
        # A hint in plain words, apart from the exact text.
        self.assertIn("BIN/BINX", self.text_of(not_bin.find_element(By.CSS_SELECTOR, ".hint")))


class ChangedFiles(PageTest):
    """A data file that changes after it was chosen is never corrected as a blend of
    its old and new bytes: the page says that it changed and must be chosen again."""

    CHANGED = "The file changed after it was chosen: choose it again to correct it as it is now"

    def changeable_copy(self, source, name):
        path = os.path.join(DATA, name)
        shutil.copy(os.path.join(DATA, source), path)
        self.addCleanup(os.remove, path)
        # Written an hour before it is chosen, as a lab's files are: WebKit tells a
        # change by the file's time in whole seconds, so a change within the second
        # the copy was made would go unseen there.
        an_hour_ago = time.time() - 3600
        os.utime(path, (an_hour_ago, an_hour_ago))
        return path

    @staticmethod
    def rewrite(path):
        """Changes 4 bytes of the data in every 50th record of a version 8 file, from
        its start to its end (the file keeps its size): a pass under way has read
        some of them before and reads the others after."""
        with open(path, "r+b") as f:
            data = f.read()
            at, k = 0, 0
            while at < len(data):
                length = struct.unpack_from("<i", data, at + 2)[0]
                if k % 50 == 0 and struct.unpack_from("<i", data, at + 10)[0] > 0:
                    f.seek(at + 507)
                    f.write(bytes(b ^ 0xff for b in data[at + 507:at + 511]))
                at += length
                k += 1

    @staticmethod
    def grow(path):
        with open(path, "ab") as f:
            f.write(bytes(4096))

    @staticmethod
    def shrink(path):
        os.truncate(path, os.path.getsize(path) - 707 * 3)

    def assert_changed(self, result):
        self.assertEqual(result.get_attribute("data-state"), "failed", self.text_of(result))
        self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".error")), self.CHANGED)
        self.assertTrue(result.find_elements(By.CSS_SELECTOR, ".hint"))
        self.assertEqual(result.find_elements(By.CSS_SELECTOR, "a.corrected"), [])

    def test_a_file_changed_while_it_waits_for_the_matrix(self):
        for change in (self.rewrite, self.grow, self.shrink):
            with self.subTest(change=change.__name__):
                self.open_page()
                path = self.changeable_copy("g5.bin", f"waits-{change.__name__}.bin")
                self.choose("bin-files", os.path.basename(path))
                # Changed once the page has taken the bytes as chosen (where the
                # browser does not keep them for it, Gecko, it reads them at once).
                self.wait(lambda: self.results() and
                          self.results()[0].get_attribute("data-chosen-bytes") == "read")
                change(path)
                self.read_matrix("matrix.csv")
                [result] = self.wait_settled(1)
                if ENGINE == "firefox" and change == self.grow:
                    # Gecko keeps a file's size as chosen and reads no further: the
                    # bytes it reads are the file's as chosen, and so is the result.
                    self.need_real_core()
                    self.assertEqual(result.get_attribute("data-state"), "done", self.text_of(result))
                    folder = self.copy_inputs("g5.bin", "matrix.csv")
                    run = cli("correct", "--matrix", "matrix.csv", "g5.bin", cwd=folder)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    with open(os.path.join(folder, "g5_UniCorr.binx"), "rb") as f:
                        self.assertEqual(self.download(result, "a.corrected")[1], f.read())
                    continue
                self.assert_changed(result)

    def test_a_file_changed_during_the_pass(self):
        for change in (self.rewrite, self.shrink):
            with self.subTest(change=change.__name__):
                self.open_page()
                path = self.changeable_copy("big.bin", f"during-{change.__name__}.bin")
                self.read_matrix("matrix.csv")
                self.tick("statistics")
                self.choose("bin-files", os.path.basename(path))
                self.wait(lambda: self.results() and self.results()[0].find_elements(By.CSS_SELECTOR, ".cancel"))
                [result] = self.results()
                self.keep_here(result)
                # Changed once the pass is under way, and well before its end.
                self.wait(lambda: re.match(r"([1-9]|[1-5]\d) % ", "".join(
                    self.text_of(p) for p in result.find_elements(By.CSS_SELECTOR, ".progress-text"))))
                change(path)
                [result] = self.wait_settled(1)
                self.assert_changed(result)


class SaveToFile(PageTest):
    def test_a_large_file_is_written_straight_to_the_file_chosen(self):
        self.need_real_core()
        if not self.offers_save_to_file():
            self.skipTest("only where the browser lets a page write a file the user picks (chromium)")
        folder = self.copy_inputs("big.bin", "matrix.csv")
        run = cli("correct", "--stats", "--matrix", "matrix.csv", "big.bin", cwd=folder)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(folder, "big_UniCorr.binx"), "rb") as f:
            expected = hashlib.sha256(f.read()).hexdigest()
        # (how it ends, the write that fails)
        for end, fail_at in (("done", None), ("failed", 2), ("cancelled", None), ("cancelled when asked", None)):
            with self.subTest(end=end):
                self.open_page()
                self.driver.execute_script(SAVE_PICKER, fail_at)
                self.read_matrix("matrix.csv")
                self.tick("statistics")
                self.choose("bin-files", "big.bin")
                self.wait(lambda: self.find("#results").find_elements(By.CSS_SELECTOR, ".save-to-file"))
                [card] = self.results()
                self.assertIn("big_UniCorr.binx", self.text_of(card))
                if end == "cancelled when asked":
                    # The progress line's Cancel stays where it was below the question.
                    card.find_element(By.CSS_SELECTOR, ".running-line .cancel").click()
                    [card] = self.wait_settled(1)
                    self.assertEqual(card.get_attribute("data-state"), "cancelled")
                    self.assertIsNone(self.driver.execute_script("return saved.suggested"))
                    continue
                # A picker closed without a choice leaves the question as it was.
                self.driver.execute_script("saved.closePicker = true")
                card.find_element(By.CSS_SELECTOR, ".save-to-file").click()
                self.wait(lambda: self.driver.execute_script("return saved.suggested") == "big_UniCorr.binx")
                self.assertEqual(card.get_attribute("data-state"), "running")
                self.assertEqual(len(card.find_elements(By.CSS_SELECTOR, ".save-to-file")), 1)
                self.driver.execute_script("saved.closePicker = false")
                card.find_element(By.CSS_SELECTOR, ".save-to-file").click()
                if end == "cancelled":
                    self.wait(lambda: card.find_elements(By.CSS_SELECTOR, "progress"))
                    card.find_element(By.CSS_SELECTOR, ".cancel").click()
                [card] = self.wait_settled(1)
                self.assertEqual(card.get_attribute("data-state"), end)
                closed, aborted = self.driver.execute_script("return [saved.closed, saved.aborted]")
                self.assertEqual(card.find_elements(By.CSS_SELECTOR, "a.corrected"), [])
                if end == "done":
                    self.assertEqual([closed, aborted], [True, False])
                    self.assertEqual(self.driver.execute_async_script(SAVED_SHA256), expected)
                    self.assertIn("saved as chosen.binx", self.text_of(card))
                    self.assertEqual(len(card.find_elements(By.CSS_SELECTOR, "a.report")), 1)
                else:
                    # Nothing is put in the chosen file's place.
                    self.assertEqual([closed, aborted], [False, True])
                if end == "failed":
                    self.assertEqual(self.text_of(card.find_element(By.CSS_SELECTOR, ".error")),
                                     "The corrected file could not be written where you chose: disc full")


class Language(unittest.TestCase):
    def test_the_decimal_separator_follows_the_browsers_language(self):
        cases = (("de-DE", ","), ("en-US", "."), ("fr-FR", ","))
        if SHARED:
            # A browser of its own for each language costs seconds here: the one
            # that differs from the shared browser's English suffices.
            cases = cases[:1]
        for language, separator in cases:
            with self.subTest(language=language):
                downloads = tempfile.mkdtemp(prefix="kalvenor-dl-")
                driver = engines.start(ENGINE, downloads, language=language)
                try:
                    driver.get("file://" + os.path.abspath(PAGE))
                    value = driver.find_element(By.ID, "decimal-separator").get_attribute("value")
                    self.assertEqual(value, separator)
                finally:
                    driver.quit()
                    shutil.rmtree(downloads, ignore_errors=True)


class Pictures(PageTest):
    def test_heat_map_grains_positions_and_report(self):
        # A matrix named as labs name them: its name and fingerprint are too long
        # for one line of a saved picture's footer.
        matrix = "quartz_coarse_grains_Sr90_source_2026-11_calibrated_matrix"
        shutil.copy(os.path.join(DATA, "matrix.csv"), os.path.join(DATA, matrix + ".csv"))
        self.addCleanup(os.remove, os.path.join(DATA, matrix + ".csv"))
        empty = self.pixel_spread("matrix-map")  # a frame and a line of text
        self.read_matrix(matrix + ".csv")
        self.assertGreater(self.pixel_spread("matrix-map"), max(200, 2 * empty))
        self.assertTrue(self.find("#positions-section").get_attribute("hidden"))

        self.tick("statistics")
        self.choose("bin-files", "v8.bin")
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "done")

        # A disc's grains drawn over the map, and another disc's elsewhere.
        runs = Select(self.find("#disc-run"))
        self.assertGreater(len(runs.options), 2)
        runs.select_by_value("")
        plain = self.canvas_digest("matrix-map")
        runs.select_by_index(1)
        first = self.canvas_digest("matrix-map")
        runs.select_by_index(len(runs.options) - 1)
        last = self.canvas_digest("matrix-map")
        self.assertNotEqual(plain, first)
        self.assertNotEqual(first, last)

        self.assertFalse(self.find("#positions-section").get_attribute("hidden"))
        self.assertGreater(self.pixel_spread("positions-plot"), 10)
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#report-table tr")
        self.assertGreater(len(rows), 5)
        # Quoted items lose their quotes in the table.
        cells = [self.text_of(c) for c in self.driver.find_elements(By.CSS_SELECTOR, "#report-table td, #report-table th")]
        self.assertIn("R1 S1" if not self.real_core else "1st diff angle", cells)
        # Each position's heading line is a row of column headings.
        headings = self.driver.find_elements(By.CSS_SELECTOR, "#report-table tr.head th[scope=col]")
        self.assertIn("p-value", [self.text_of(c) for c in headings])
        # The positions the report titles "[Pn]" are the ones the picture marks.
        titled = {self.text_of(c) for c in self.driver.find_elements(By.CSS_SELECTOR, "#report-table tr.outlier th")}
        source = self.text_of(self.find("#positions-source"))
        marked = source.split("outlier positions: ")[1].rstrip(".")
        self.assertEqual({"[" + p + "]" for p in marked.split(", ") if p != "none"}, titled)

        # Every picture saves as PNG and as SVG, named after the data file and the
        # matrix, and naming the program's version.
        version = self.attr_of("meta[name=kalvenor-version]", "content")
        fingerprint = self.text_of(self.find("#matrix-status .fingerprint")).split("SHA-256 ")[1]
        disc = [Select(self.find("#disc-" + k)).first_selected_option.text for k in ("run", "set", "position")]
        heat_map = "v8_run{}_set{}_position{}_{}_heat_map".format(*disc, matrix)
        for button, name, magic in (
            ("#pictures-section .save-png", heat_map + ".png", b"\x89PNG"),
            ("#pictures-section .save-svg", heat_map + ".svg", b"<svg"),
            ("#positions-section .save-png", "v8_" + matrix + "_disc_positions.png", b"\x89PNG"),
            ("#positions-section .save-svg", "v8_" + matrix + "_disc_positions.svg", b"<svg"),
        ):
            self.find(button).click()
            data = self.saved(name)
            self.assertEqual(data[:len(magic)], magic, name)
            if name.endswith(".svg"):
                self.assertIn(("Kalvenor " + version + " \u00b7 matrix " + matrix).encode(), data)
                # Nothing cut: no line ends in an ellipsis, and the footer, too long
                # for one line, is all there in the lines it wraps onto.
                texts = re.findall(r"<text[^>]*>([^<]*)</text>", data.decode("utf-8"))
                self.assertEqual([t for t in texts if "\u2026" in t], [], name)
                footer = ("Kalvenor " + version + " \u00b7 matrix " + matrix + ".csv (SHA-256 " + fingerprint +
                          ") \u00b7 v8.bin")
                self.assertIn(footer, " ".join(texts), name)

    def test_content_security_policy_forbids_requests(self):
        csp = self.attr_of("meta[http-equiv=Content-Security-Policy]", "content")
        self.assertIn("default-src 'none'", csp)
        self.assertIn("connect-src 'none'", csp)
        # A server that answers every request, so that only the policy can stop one:
        # the browser must report the violation, and the server hear nothing.
        heard = []

        class Listener(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                heard.append(self.path)
                self.send_response(200)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Listener)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            outcome = self.driver.execute_async_script(
                """const done = arguments[arguments.length - 1];
                   const violated = new Promise((resolve) => document.addEventListener(
                       'securitypolicyviolation', (e) => resolve(e.effectiveDirective), { once: true }));
                   fetch(arguments[0]).then(() => done(['fetched', null]),
                                            () => violated.then((directive) => done(['refused', directive])));""",
                f"http://127.0.0.1:{server.server_address[1]}/probe")
        finally:
            server.shutdown()
            server.server_close()
        self.assertEqual(outcome, ["refused", "connect-src"])
        self.assertEqual(heard, [])


class ReportTable(PageTest):
    """The report's table is built from the report's data: every row holds the
    report line's items, numbers as the report writes them, under either decimal
    separator (with a comma, the overall values line's plain joining gives each
    value two fields, which no reading of the text can tell apart)."""

    def table_rows(self):
        """Each row's items, a cell spanning k columns taken as its text and k - 1
        empty items; the gap rows between blocks as None."""
        return self.driver.execute_script(
            """return [...document.querySelectorAll('#report-table tr')].map((tr) => {
                   if (tr.classList.contains('gap')) return null;
                   const items = [];
                   for (const cell of tr.cells) {
                       items.push(cell.textContent);
                       for (let k = 1; k < cell.colSpan; ++k) items.push('');
                   }
                   return items;
               });""")

    def test_the_table_holds_the_reports_items_under_both_separators(self):
        self.need_real_core()
        strip = lambda items: items[:max([i + 1 for i, v in enumerate(items) if v] or [0])]  # noqa: E731
        for separator in (".", ","):
            with self.subTest(separator=separator):
                self.open_page()
                self.read_matrix("matrix.csv", separator)
                self.tick("statistics")
                self.choose("bin-files", "v8.bin")
                [result] = self.wait_settled(1)
                _, report = self.download(result, "a.report")
                lines = report.decode().split("\r\n")[:-1]
                rows = self.table_rows()
                self.assertEqual(len(rows), len(lines))
                overall = lines[0].startswith("BIN file: ")
                self.assertTrue(overall, "the demo file's report has its overall block")
                for row, line in zip(rows, lines):
                    if row is None:
                        self.assertEqual(line, "")
                    else:
                        # Read as a spreadsheet reads it: a cell holding the
                        # separator is quoted.
                        self.assertEqual(strip(row), strip(next(csv.reader([line]))))
                values = rows[3][3:9]
                number = r"-?\d+" + ("," if separator == "," else r"\.") + r"\d{3}"
                for value in values[:2] + values[3:]:
                    self.assertRegex(value, "^(" + number + "|)$")
                self.assertRegex(values[2], r"^\d+$")


class CoreOnce(PageTest):
    def test_the_core_is_compiled_once_and_no_worker_breaks_the_policy(self):
        need_engine(self, "chromium", "it counts compilations through chromium's DevTools protocol")
        # Count the page's compilations from the start of the next page load.
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.kalvenorCompiles = 0;
            for (const name of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) {
                const original = WebAssembly[name];
                WebAssembly[name] = function (...args) { ++window.kalvenorCompiles; return original.apply(this, args); };
            }"""})
        self.driver.get("file://" + os.path.abspath(PAGE))
        self.driver.get_log("browser")
        self.read_matrix("matrix.csv")
        self.tick("statistics")
        self.choose("bin-files", "v3.bin", "v6.bin", "v9.bin")
        self.wait_settled(3)
        self.read_matrix("flat.csv")
        compiles = self.driver.execute_script("return window.kalvenorCompiles")
        self.assertEqual(compiles, 1 if self.real_core else 0)
        self.assertEqual([e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"], [])

    def test_the_core_warms_up_when_the_page_opens(self):
        # In every engine the warm-up's demo pass runs, in a worker of its own, and
        # the page says so; a file is corrected beside it as ever.
        self.read_matrix("matrix.csv")
        self.choose("bin-files", "v8.bin")
        self.wait(lambda: self.driver.execute_script("return document.documentElement.dataset.coreWarm"), 60)
        self.assertEqual(self.driver.execute_script("return document.documentElement.dataset.coreWarm"), "done")
        self.wait_settled(1)
        self.assertEqual(self.attr_of("#results .result", "data-state"), "done")


def sha256_prefix(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:8]


class Trust(PageTest):
    """What a result says about itself: the matrix it was made with, its warnings,
    and the version that made it."""

    def test_a_result_names_its_matrix_and_keeps_it_after_another_is_read(self):
        self.read_matrix("matrix.csv")
        self.tick("statistics")
        self.choose("bin-files", "v8.bin")
        [v8] = self.wait_settled(1)
        said = self.text_of(v8)
        self.assertIn("Corrected with the matrix matrix.csv (SHA-256 " + sha256_prefix("matrix.csv") + ")", said)
        own_map = self.canvas_digest("matrix-map")
        self.assertIn("matrix.csv", self.text_of(self.find("#map-source")))

        # Another matrix: the map shows it, the earlier result says what it said.
        self.read_matrix("flat.csv")
        self.assertNotEqual(self.canvas_digest("matrix-map"), own_map)
        self.assertIn("flat.csv (SHA-256 " + sha256_prefix("flat.csv"), self.text_of(self.find("#map-source")))
        self.assertEqual(self.text_of(v8), said)
        # Its disc is drawn over its own matrix again, and says so.
        self.find("#disc-next").click()
        self.assertEqual(self.canvas_digest("matrix-map"), own_map)
        source = self.text_of(self.find("#map-source"))
        self.assertIn("v8.bin was corrected with: matrix.csv", source)
        self.assertIn("in use now is another one, flat.csv", source)

        # A file that finishes later does not take the pictures over.
        self.choose("bin-files", "v3.bin")
        _, v3 = self.wait_settled(2)
        self.assertIn("Corrected with the matrix flat.csv", self.text_of(v3))
        self.assertEqual(Select(self.find("#picture-file")).first_selected_option.text, "v8.bin (matrix matrix.csv)")
        self.assertEqual(self.canvas_digest("matrix-map"), own_map)
        self.assertEqual(v8.find_element(By.CSS_SELECTOR, "button.show").get_attribute("aria-pressed"), "true")

    def test_warnings_are_counted_and_explained(self):
        self.read_matrix("matrix.csv")
        files = ("borrowed.bin", "nothing.bin", "v3.bin")
        run = cli("correct", "--matrix", "matrix.csv", "--decimal-separator", ".",
                  *files, cwd=self.copy_inputs("matrix.csv", *files))
        printed = {name: sum(1 for line in run.stderr.splitlines() if line.startswith(name + ": warning: "))
                   for name in files}
        if self.real_core:
            self.assertEqual(printed, {"borrowed.bin": 2, "nothing.bin": 1, "v3.bin": 0})
        self.choose("bin-files", *files)
        for result in self.wait_settled(3):
            name = result.get_attribute("data-file")
            with self.subTest(file=name):
                self.assertEqual(result.get_attribute("data-state"), "done")
                count = len(result.find_elements(By.CSS_SELECTOR, ".warnings li"))
                self.assertEqual(result.get_attribute("data-warnings"), str(count))
                if self.real_core:
                    self.assertEqual(count, printed[name])
                status = self.text_of(result.find_element(By.CSS_SELECTOR, ".state"))
                hints = [self.text_of(h) for h in result.find_elements(By.CSS_SELECTOR, ".warnings .hint")]
                if count:
                    # Its own look, the count in its state, one hint per kind.
                    self.assertIn(f"{count} warning", status)
                    self.assertEqual(len(hints), 1)
                    colour = result.value_of_css_property("border-left-color")
                    self.assertNotEqual(colour, self.plain_success_colour())
                else:
                    self.assertEqual(status.strip(" \u2014"), "done")
                    self.assertEqual(hints, [])
        if self.real_core:
            by_name = {r.get_attribute("data-file"): r for r in self.results()}
            self.assertIn("grain 1 was measured", self.text_of(by_name["borrowed.bin"]))
            self.assertIn("single-grain file", self.text_of(by_name["nothing.bin"]))

    def plain_success_colour(self):
        return self.driver.execute_script(
            "return getComputedStyle(document.querySelector('.result[data-warnings=\"0\"]')).borderLeftColor")

    def test_the_version_is_kalvenor_clis(self):
        run = cli("--version", cwd=DATA)
        self.assertEqual(run.returncode, 0)
        version = run.stdout.split()[-1]
        self.assertEqual(self.text_of(self.find("#version")), version)
        self.assertIn("Kalvenor version " + version, self.text_of(self.find("footer")))

    def test_a_new_result_is_in_view_right_after_choosing(self):
        self.read_matrix("matrix.csv")
        self.driver.execute_script("document.getElementById('bin-files').scrollIntoView({block: 'center'})")
        in_view = """const r = arguments[0].getBoundingClientRect();
                     return r.top >= 0 && r.bottom <= window.innerHeight;"""
        for files in (("v8.bin",), ("v3.bin", "v6.bin")):
            with self.subTest(files=files):
                before = len(self.results())
                self.choose("bin-files", *files)
                new = self.results()[before]
                self.assertTrue(self.driver.execute_script(in_view, new), "the new result is out of view")
                status = self.find("#files-status")
                self.assertEqual(status.get_attribute("role"), "status")
                self.assertIn(files[0], self.text_of(status))
                self.wait_settled(before + len(files))


class MatrixFiles(PageTest):
    def test_files_that_are_no_matrix_keep_their_error_and_get_a_hint_that_fits(self):
        self.need_real_core()
        # (file, separator, what the hint says, what it must not say)
        cases = [
            ("picture.png", ".", "does not look like a correction matrix", "disc"),
            ("v3.bin", ".", "does not look like a correction matrix", "disc"),
            ("table.csv", ".", "does not look like a correction matrix", "disc"),
            ("decimal_comma.csv", ",", "must be separated by semicolons", "grain"),
            ("bad_matrix.csv", ".", "This value is no number", "decimal separator above"),
        ]
        for name, separator, says, never in cases:
            with self.subTest(file=name):
                run = cli("matrix", "--decimal-separator", separator, name, cwd=DATA)
                self.assertEqual(run.returncode, 1)
                status = self.read_matrix(name, separator)
                # kalvenor-cli's two lines: the exact text, then the hint.
                error_line, hint_line = run.stderr.rstrip("\n").split("\n")
                error = self.text_of(status.find_element(By.CSS_SELECTOR, ".error"))
                self.assertEqual(error, error_line[len(name + ": "):])
                hint = self.text_of(status.find_element(By.CSS_SELECTOR, ".hint"))
                self.assertEqual(hint, hint_line[len(name + ": hint: "):])
                self.assertIn(says, hint)
                self.assertNotIn(never, hint)

    def test_a_semicolon_matrix_with_decimal_commas_is_the_same_matrix(self):
        self.need_real_core()
        dumps = [cli("matrix", "--dump", "--decimal-separator", sep, name, cwd=DATA)
                 for name, sep in (("matrix.csv", "."), ("semicolon.csv", "."), ("semicolon.csv", ","))]
        self.assertEqual([d.returncode for d in dumps], [0, 0, 0], dumps[1].stderr)
        self.assertEqual(dumps[1].stdout, dumps[0].stdout)
        self.assertEqual(dumps[2].stdout, dumps[0].stdout)

        corrected = {}
        for name, separator in (("matrix.csv", "."), ("semicolon.csv", "."), ("semicolon.csv", ",")):
            self.open_page()
            status = self.read_matrix(name, separator)
            self.assertEqual(status.find_elements(By.CSS_SELECTOR, ".error"), [], self.text_of(status))
            figures = [self.text_of(li) for li in status.find_elements(By.CSS_SELECTOR, "li")]
            self.choose("bin-files", "v8.bin")
            [result] = self.wait_settled(1)
            corrected[(name, separator)] = (figures, self.download(result, "a.corrected")[1])
        want_figures, want = corrected.pop(("matrix.csv", "."))
        for key, (figures, data) in corrected.items():
            with self.subTest(matrix=key):
                self.assertEqual(figures, [f.replace(".", ",") if key[1] == "," else f for f in want_figures])
                self.assertTrue(data == want, "corrected with another matrix")

    def test_no_infinity_on_the_scale_of_finite_factors(self):
        self.read_matrix("huge.csv")
        self.find("#pictures-section .save-svg").click()
        svg = self.saved("huge_heat_map.svg").decode("utf-8")
        texts = re.findall(r"<text[^>]*>([^<]*)</text>", svg)
        self.assertNotIn("Infinity", svg)
        # Round ticks that share the power of ten named beside the scale.
        self.assertIn("factor \u00d710\u00b3\u2070\u2078", texts)
        self.assertIn("-1.0", texts)
        self.assertIn("1.5", texts)
        self.assertNotIn("Infinity", self.text_of(self.find("#matrix-status")))


class Forgiving(PageTest):
    def drop(self, *names):
        files = []
        for name in names:
            with open(os.path.join(DATA, name), "rb") as f:
                files.append([name, base64.b64encode(f.read()).decode()])
        self.driver.execute_script(
            """const files = new DataTransfer();
               for (const [name, data] of arguments[0])
                   files.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
               document.getElementById('results').dispatchEvent(
                   new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));""",
            files,
        )

    def test_a_matrix_dropped_with_data_files_corrects_them(self):
        self.read_matrix("matrix.csv")
        self.drop("v6.bin", "flat.csv")
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "done")
        self.assertIn("Corrected with the matrix flat.csv", self.text_of(result))
        self.assertIn("In use: flat.csv", self.text_of(self.find("#matrix-status")))

        # A dropped matrix that does not read: its files wait, and are never corrected
        # with the matrix in use.
        self.drop("bad_matrix.csv", "v3.bin")
        self.wait(lambda: "bad_matrix.csv: not read" in self.text_of(self.find("#matrix-status")))
        waiting = self.results()[1]
        self.assertEqual(waiting.get_attribute("data-state"), "waiting")
        self.read_matrix("matrix.csv")
        _, done = self.wait_settled(2)
        self.assertIn("Corrected with the matrix matrix.csv", self.text_of(done))

    def test_results_can_be_removed_and_let_go_of_their_files(self):
        self.read_matrix("matrix.csv")
        self.tick("statistics")
        self.choose("bin-files", "v8.bin", "v9.bin")
        v8, v9 = self.wait_settled(2)
        urls = {a.get_attribute("href") for a in v8.find_elements(By.CSS_SELECTOR, "a")}
        self.assertEqual(len(urls), 2)  # the corrected file and the report
        self.assertFalse(self.find("#positions-section").get_attribute("hidden"))
        # Which object URLs the page gives up.
        self.driver.execute_script("""window.revoked = [];
            const revoke = URL.revokeObjectURL;
            URL.revokeObjectURL = (url) => { window.revoked.push(url); revoke.call(URL, url); };""")

        v8.find_element(By.CSS_SELECTOR, "button.remove").click()
        self.assertEqual([r.get_attribute("data-file") for r in self.results()], ["v9.bin"])
        self.assertEqual(set(self.driver.execute_script("return window.revoked")), urls)
        # The pictures let go of it too.
        self.assertTrue(self.find("#positions-section").get_attribute("hidden"))
        self.assertEqual(Select(self.find("#disc-run")).options[0].text, "no disc")
        self.assertEqual(len(Select(self.find("#disc-run")).options), 1)
        self.assertNotIn("v8.bin", self.text_of(self.find("#picture-file")))

        # Remove every finished result at once; a running one stays.
        self.choose("bin-files", "big.bin")
        self.find("#remove-finished").click()
        [big] = self.results()
        self.assertEqual(big.get_attribute("data-file"), "big.bin")
        big.find_element(By.CSS_SELECTOR, "button.remove").click()
        self.assertEqual(self.results(), [])

    def test_the_same_file_chosen_twice_says_so(self):
        self.read_matrix("matrix.csv")
        self.choose("bin-files", "v8.bin")
        self.wait_settled(1)
        self.choose("bin-files", "v8.bin")
        # The page compares the file's bytes first, so its word comes once they are read.
        self.wait(lambda: "Already in the list" in self.text_of(self.find("#files-status")))
        self.assertEqual(len(self.results()), 1)
        self.assertIn("v8.bin", self.text_of(self.find("#files-status")))
        # With another matrix it is corrected again, and the new result says why.
        self.read_matrix("flat.csv")
        self.choose("bin-files", "v8.bin")
        _, again = self.wait_settled(2)
        self.assertIn("Chosen again", self.text_of(again))
        self.assertIn("Corrected with the matrix flat.csv", self.text_of(again))

    def test_a_file_is_repeated_only_with_the_same_bytes_and_choices(self):
        self.read_matrix("matrix.csv")
        self.choose("bin-files", "v8.bin")
        self.wait_settled(1)
        # Another decimal separator changes the report: corrected again.
        self.read_matrix("matrix.csv", ",")
        self.choose("bin-files", "v8.bin")
        self.wait_settled(2)
        # A file of the same name, size and time in another folder, with other bytes.
        twin = os.path.join(DATA, "twin", "v8.bin")
        os.makedirs(os.path.dirname(twin), exist_ok=True)
        self.addCleanup(shutil.rmtree, os.path.dirname(twin), ignore_errors=True)
        with open(os.path.join(DATA, "v8.bin"), "rb") as f:
            data = bytearray(f.read())
        data[-4:] = bytes(4)
        with open(twin, "wb") as f:
            f.write(data)
        stat = os.stat(os.path.join(DATA, "v8.bin"))
        os.utime(twin, ns=(stat.st_atime_ns, stat.st_mtime_ns))
        self.choose("bin-files", os.path.join("twin", "v8.bin"))
        self.wait_settled(3)
        # The same file with the same choices is in the list already.
        self.choose("bin-files", "v8.bin")
        self.wait(lambda: "Already in the list" in self.text_of(self.find("#files-status")))
        self.assertEqual(len(self.results()), 3)

    def test_leaving_while_a_file_is_corrected_asks_first(self):
        leave = """const e = new Event('beforeunload', { cancelable: true });
                   window.dispatchEvent(e);
                   return e.defaultPrevented;"""
        self.assertFalse(self.driver.execute_script(leave))
        self.choose("bin-files", "big.bin")  # waits for a matrix: work not done yet
        self.assertTrue(self.driver.execute_script(leave))
        self.read_matrix("matrix.csv")
        self.wait(lambda: self.results()[0].get_attribute("data-state") == "running")
        self.assertTrue(self.driver.execute_script(leave))
        # Where the page asks about the large file, it does so at once: the question's
        # Cancel then takes the place of the one first shown.
        self.keep_here(self.results()[0])
        self.results()[0].find_element(By.CSS_SELECTOR, ".cancel").click()
        self.assertFalse(self.driver.execute_script(leave))

    def test_choices_are_remembered_but_no_file(self):
        self.tick("statistics")
        Select(self.find("#decimal-separator")).select_by_value(",")
        self.read_matrix("matrix.csv", ",")
        self.load_page()  # a reload, choices kept
        self.assertTrue(self.find("#statistics").is_selected())
        self.assertFalse(self.find("#factors").is_selected())
        self.assertEqual(self.attr_of("#decimal-separator", "value"), ",")
        kept = self.driver.execute_script("return JSON.stringify({...localStorage})")
        self.assertNotIn("matrix", kept)
        self.assertNotIn("row", kept)
        self.assertEqual(self.text_of(self.find("#matrix-status")), "No correction matrix read yet.")


class DiscChooser(PageTest):
    def test_every_disc_can_be_found_by_run_set_and_position(self):
        self.need_real_core()
        self.read_matrix("matrix.csv")
        info = cli("info", "big.bin", cwd=DATA).stdout
        keys = re.findall(r"byte \d+: run (\d+), set (\d+), position (\d+);", info)
        self.assertGreater(len(keys), 1000)
        self.choose("bin-files", "big.bin")
        self.wait(lambda: self.results())
        self.keep_here(self.results()[0])
        self.wait_settled(1)
        self.assertIn(f"Disc 1 of {len(keys):,} in big.bin", self.text_of(self.find("#disc-summary")))
        run, set_, position = keys[-1]
        before = self.canvas_digest("matrix-map")
        for select, value in (("run", run), ("set", set_), ("position", position)):
            Select(self.find("#disc-" + select)).select_by_value(value)
        self.assertNotEqual(self.canvas_digest("matrix-map"), before)
        self.assertIn(f"Disc {len(keys):,} of {len(keys):,}", self.text_of(self.find("#disc-summary")))
        self.assertTrue(self.find("#disc-next").get_attribute("disabled"))
        self.find("#disc-previous").click()
        self.assertIn(f"Disc {len(keys) - 1:,} of", self.text_of(self.find("#disc-summary")))

AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "axe", "node_modules", "axe-core", "axe.min.js")


class Accessibility(PageTest):
    """axe-core, inlined into the page under test only, finds nothing in any state."""

    def violations(self):
        with open(AXE, encoding="utf-8") as f:
            self.driver.execute_script(f.read())
        return self.driver.execute_async_script(
            """const done = arguments[arguments.length - 1];
               axe.run(document, { resultTypes: ['violations'] }).then(
                   (r) => done(r.violations.map((v) => v.id + ': ' + v.help + ' at ' +
                                                v.nodes.map((n) => n.target.join(' ')).join(', '))),
                   (e) => done(['axe failed: ' + e]));""")

    def test_no_violations_in_any_state(self):
        self.assertTrue(os.path.exists(AXE), "axe-core is not installed: run scripts/install-deps")
        # axe runs in this browser: a button without a name is found.
        self.driver.execute_script("document.body.append(Object.assign(document.createElement('button'), {id: 'nameless'}))")
        self.assertTrue(any(v.startswith("button-name:") for v in self.violations()))
        self.driver.execute_script("document.getElementById('nameless').remove()")
        self.assertEqual(self.violations(), [], "empty")
        self.read_matrix("matrix.csv")
        self.assertEqual(self.violations(), [], "matrix read")
        self.tick("statistics")
        self.choose("bin-files", "big.bin")
        self.wait(lambda: self.results()[0].get_attribute("data-state") == "running")
        if self.offers_save_to_file():
            self.wait(lambda: self.results()[0].find_elements(By.CSS_SELECTOR, ".keep-here"))
            self.assertEqual(self.violations(), [], "asking where to save")
            self.keep_here(self.results()[0])
        self.assertEqual(self.violations(), [], "running")
        self.results()[0].find_element(By.CSS_SELECTOR, ".cancel").click()
        self.choose("bin-files", "v8.bin", "borrowed.bin")
        self.wait_settled(3)
        self.assertEqual(self.violations(), [], "done")
        self.choose("bin-files", "v9.bin")
        self.wait_settled(4)
        self.read_matrix("picture.png")
        self.assertEqual(self.violations(), [], "failed")


class CardDetails(PageTest):
    def press_enter_on(self, element):
        """Focuses `element` and presses Enter, as a keyboard user would. Headless
        Firefox's window never has the focus, and there a key presses no button: the
        focused button is clicked, as Enter would."""
        self.driver.execute_script("arguments[0].focus()", element)
        if isinstance(self.driver, WebDriver):
            ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        else:
            self.driver.execute_script("document.activeElement.click()")

    def focused_card(self):
        return self.driver.execute_script(
            "const e = document.activeElement; return e.matches('.result') ? e.dataset.file : e.id || e.tagName")

    def test_remove_keeps_its_word_and_hands_the_focus_on(self):
        self.read_matrix("matrix.csv")
        self.tick("statistics")
        self.choose("bin-files", "v8.bin", "borrowed.bin", "v6.bin", "v3.bin")
        self.wait_settled(4)
        # A card as narrow as at 200 % on a small screen, or narrower: each button's
        # word stays on one line (it broke as "Remov/e" with a long state beside it).
        self.driver.execute_script("document.getElementById('results').style.width = '18rem'")
        lines = self.driver.execute_script(
            """return [...document.querySelectorAll('#results button')].map((b) => {
                   const range = document.createRange();
                   range.selectNodeContents(b);
                   const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
                   return [b.textContent, tops.size];
               });""")
        self.assertGreater(len(lines), 4)
        self.assertEqual([t for t, n in lines if n != 1], [], "buttons whose word breaks")

        # Removed by keyboard: the focus goes to the next card, and from the last one
        # to the data files' chooser, never to the page's body.
        v8, borrowed, v6, v3 = self.results()
        self.press_enter_on(borrowed.find_element(By.CSS_SELECTOR, "button.remove"))
        self.wait(lambda: len(self.results()) == 3)
        self.assertEqual(self.focused_card(), "v6.bin")
        self.press_enter_on(v3.find_element(By.CSS_SELECTOR, "button.remove"))
        self.wait(lambda: len(self.results()) == 2)
        self.assertEqual(self.focused_card(), "bin-files")
        # By mouse too, and after all finished ones went at once.
        v8.find_element(By.CSS_SELECTOR, "button.remove").click()
        self.assertEqual(self.focused_card(), "v6.bin")
        self.press_enter_on(self.find("#remove-finished"))
        self.wait(lambda: self.results() == [])
        self.assertEqual(self.focused_card(), "bin-files")

    def test_the_status_says_which_files_wait_for_the_matrix(self):
        status = lambda: self.text_of(self.find("#files-status"))  # noqa: E731
        self.choose("bin-files", "v3.bin")
        self.assertEqual(status(), "Waiting for the matrix: v3.bin. Its result follows below.")
        self.choose("bin-files", "v6.bin", "v8.bin")
        self.assertEqual(status(), "Waiting for the matrix, 2 files: v6.bin, v8.bin. Their results follow below.")
        self.read_matrix("matrix.csv")
        self.wait_settled(3)
        self.choose("bin-files", "v7.bin")
        self.assertEqual(status(), "Started v7.bin. Its result follows below.")


class Zoom(unittest.TestCase):
    def test_the_heat_maps_labels_keep_the_body_size(self):
        need_engine(self, "chromium", "the zoom is set through chromium's DevTools protocol")
        # 1280 x 800 at 100 % and at 200 % (640 x 400 CSS pixels), and 800 x 800.
        for width, height, scale in ((1280, 800, 1), (1280, 800, 2), (800, 800, 1)):
            with self.subTest(width=width, scale=scale):
                downloads = tempfile.mkdtemp(prefix="kalvenor-dl-")
                driver = browser.start(downloads)
                try:
                    if not hasattr(driver, "execute_cdp_cmd"):
                        self.skipTest("zoom is set through chromium's DevTools protocol")
                    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": width // scale, "height": height // scale, "deviceScaleFactor": scale,
                        "mobile": False})
                    driver.get("file://" + os.path.abspath(PAGE))
                    driver.find_element(By.ID, "matrix-file").send_keys(os.path.join(DATA, "matrix.csv"))
                    WebDriverWait(driver, TIMEOUT).until(
                        lambda d: "ok" in d.find_element(By.ID, "matrix-status").get_attribute("class"))
                    # The scene is drawn at the size it is shown: one scene pixel is one
                    # CSS pixel, so its 16-pixel labels are the body's 16 pixels.
                    shown, drawn, ratio, body, room = driver.execute_script(
                        """const c = document.getElementById('matrix-map');
                           return [c.clientWidth, c.width, Math.max(2, devicePixelRatio),
                                   getComputedStyle(document.body).fontSize,
                                   document.getElementById('matrix-figure').clientWidth];""")
                    self.assertEqual(drawn / ratio, shown)
                    self.assertEqual(body, "16px")
                    self.assertLessEqual(shown, room)
                finally:
                    driver.quit()
                    shutil.rmtree(downloads, ignore_errors=True)


def main():
    global PAGE, BIN_DIR, DATA, ENGINE, SHARED
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", choices=engines.ENGINES, default="chromium")
    parser.add_argument("--page", required=True)
    parser.add_argument("--bin-dir", required=True)
    args, rest = parser.parse_known_args()
    PAGE, BIN_DIR, ENGINE = os.path.abspath(args.page), os.path.abspath(args.bin_dir), args.engine
    known_failures.mark(ENGINE, sys.modules[__name__])
    DATA = tempfile.mkdtemp(prefix="kalvenor-web-data-")
    started = time.monotonic()
    try:
        make_data(DATA)
        if ENGINE != "chromium":
            SHARED = engines.start(ENGINE, DATA)
        program = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    finally:
        if SHARED:
            SHARED.quit()
        shutil.rmtree(DATA, ignore_errors=True)
    print(f"{ENGINE}: {time.monotonic() - started:.0f} s", file=sys.stderr)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
