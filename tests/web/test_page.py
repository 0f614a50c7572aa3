#!/usr/bin/python3
"""Browser tests of kalvenor.html: headless chromium, driven through the page's own
controls, with files fed through the real file inputs and results taken from the
browser's real downloads.

    test_page.py --page build-web/kalvenor.html --bin-dir build/bin [unittest options]

--bin-dir holds the native kalvenor-cli and kalvenor-demo: the demo tool makes the
data, and the command-line tool's outputs are what the page must match. A page
built with the fake core (meta kalvenor-core = "fake") cannot match them, so the
comparisons are skipped for it; everything else runs either way.
"""

import argparse
import base64
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

NO_MATRIX = "Read a correction matrix file first"
TIMEOUT = 300

PAGE = None
BIN_DIR = None
DATA = None  # the folder with every input, made once


def cli(*args, cwd):
    return subprocess.run(
        [os.path.join(BIN_DIR, "kalvenor-cli"), *args], cwd=cwd, capture_output=True, text=True
    )


def demo(*args):
    subprocess.run([os.path.join(BIN_DIR, "kalvenor-demo"), *args], check=True, stdout=subprocess.DEVNULL)


def make_data(folder):
    demo("matrix", os.path.join(folder, "matrix.csv"))
    for v in (3, 6, 8):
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
    demo("large", os.path.join(folder, "big.bin"), "--size", "256M")


class PageTest(unittest.TestCase):
    """One browser per test, the page opened from file://; every test ends by
    checking that the browser asked for nothing but the page and its Blob URLs."""

    def setUp(self):
        self.downloads = tempfile.mkdtemp(prefix="kalvenor-dl-")
        self.driver = browser.start(self.downloads)
        self.driver.get("file://" + os.path.abspath(PAGE))
        self.real_core = self.attr_of("meta[name=kalvenor-core]", "content") == "real"

    def tearDown(self):
        try:
            urls = browser.requested_urls(self.driver)
            page = "file://" + os.path.abspath(PAGE)
            strange = [u for u in urls if not (u == page or u.startswith("blob:") or u.startswith("data:"))]
            self.assertEqual(strange, [], "the page asked for something besides itself")
        finally:
            self.driver.quit()
            shutil.rmtree(self.downloads, ignore_errors=True)

    # -- helpers --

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

    def wait(self, condition, timeout=TIMEOUT):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(lambda d: condition())

    def choose(self, input_id, *paths):
        self.find("#" + input_id).send_keys("\n".join(os.path.join(DATA, p) for p in paths))

    def read_matrix(self, name, separator="."):
        Select(self.find("#decimal-separator")).select_by_value(separator)
        before = self.attr_of("#matrix-status", "innerHTML")
        self.choose("matrix-file", name)
        self.wait(lambda: "Reading" not in self.text_of(self.find("#matrix-status"))
                  and self.attr_of("#matrix-status", "innerHTML") != before)
        return self.find("#matrix-status")

    def results(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#results .result")

    def wait_settled(self, count):
        """Waits until there are `count` results and none is running; returns them."""
        self.wait(lambda: len(self.results()) == count
                  and all(r.get_attribute("data-state") != "running" for r in self.results()))
        return self.results()

    def download(self, result, css):
        link = result.find_element(By.CSS_SELECTOR, css)
        name = link.get_attribute("download")
        link.click()
        path = browser.wait_for_download(self.downloads, name)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return name, data

    def pixel_spread(self, canvas_id):
        """The number of distinct colours on a canvas (at most 1000 sampled)."""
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
        return self.driver.execute_script(
            "return document.getElementById(arguments[0]).toDataURL();", canvas_id
        )


class SameResults(PageTest):
    """Downloads and error texts equal what kalvenor-cli writes for the same input."""

    CASES = [
        # (files, statistics, factors, decimal separator)
        (("v3.bin", "v6.bin", "v8.bin"), False, False, "."),
        (("v3.bin", "v6.bin", "v8.bin"), True, True, "."),
        (("v8.bin",), True, False, "."),
        (("v6.bin",), False, True, "."),
        (("v8.bin", "v3.bin"), True, True, ","),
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
                outputs[name] = {"error": errors[-1] if errors else run.stderr}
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
        self.need_real_core()
        for files, statistics, factors, separator in self.CASES:
            with self.subTest(files=files, statistics=statistics, factors=factors, separator=separator):
                expected, run = self.cli_outputs(files, statistics, factors, separator)
                self.driver.get("file://" + os.path.abspath(PAGE))
                status = self.read_matrix("matrix.csv", separator)
                matrix_failed = run.stderr.startswith("matrix.csv: ")
                if matrix_failed:
                    self.assertEqual(self.text_of(status.find_element(By.CSS_SELECTOR, ".error")),
                                     run.stderr.splitlines()[0][len("matrix.csv: "):])
                    continue
                if statistics:
                    self.find("#statistics").click()
                if factors:
                    self.find("#factors").click()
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
                         run.stderr.rstrip("\n")[len("bad_matrix.csv: "):])

        # A version that is not supported, and a disc group without all its corner
        # grains: the same text as `kalvenor-cli correct`, byte offset included.
        self.read_matrix("matrix.csv")
        run = cli("correct", "--matrix", "matrix.csv", "--decimal-separator", ".", "v9.bin", "incomplete.bin", cwd=DATA)
        expected = dict(line.split(": ", 1) for line in run.stderr.splitlines())
        self.assertIn("byte ", expected["incomplete.bin"])
        self.choose("bin-files", "v9.bin", "incomplete.bin")
        for result in self.wait_settled(2):
            name = result.get_attribute("data-file")
            self.assertEqual(result.get_attribute("data-state"), "failed")
            self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".error")), expected[name])
            self.assertEqual(result.find_elements(By.CSS_SELECTOR, "a"), [])


class Flow(PageTest):
    def test_a_file_before_any_matrix_fails_and_later_ones_work(self):
        self.choose("bin-files", "v8.bin")
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "failed")
        self.assertEqual(self.text_of(result.find_element(By.CSS_SELECTOR, ".error")), NO_MATRIX)
        self.assertEqual(result.find_elements(By.CSS_SELECTOR, "a"), [])

        self.read_matrix("matrix.csv")
        self.choose("bin-files", "v3.bin")
        first, second = self.wait_settled(2)
        self.assertEqual(first.get_attribute("data-state"), "failed")  # earlier results stay
        self.assertEqual(second.get_attribute("data-file"), "v3.bin")
        self.assertEqual(second.get_attribute("data-state"), "done")
        name, data = self.download(second, "a.corrected")
        self.assertEqual(name, "v3_UniCorr.BIN")
        self.assertEqual(len(data), os.path.getsize(os.path.join(DATA, "v3.bin")))
        self.assertEqual(second.find_elements(By.CSS_SELECTOR, "a.report, a.factors"), [])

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
            run = cli("correct", "--matrix", "flat.csv", "--decimal-separator", ".", "v6.bin", cwd=self.copy_inputs("flat.csv", "v6.bin"))
            self.assertEqual(run.returncode, 0, run.stderr)
            _, data = self.download(result, "a.corrected")
            with open(os.path.join(self.cli_folder, "v6_UniCorr.binx"), "rb") as f:
                self.assertTrue(data == f.read())

    def copy_inputs(self, *names):
        self.cli_folder = tempfile.mkdtemp(prefix="kalvenor-cli-")
        self.addCleanup(shutil.rmtree, self.cli_folder, ignore_errors=True)
        for n in names:
            shutil.copy(os.path.join(DATA, n), self.cli_folder)
        return self.cli_folder

    def test_cancel(self):
        self.read_matrix("matrix.csv")
        self.find("#statistics").click()
        self.choose("bin-files", "big.bin")
        self.wait(lambda: self.results() and self.results()[0].find_elements(By.CSS_SELECTOR, ".cancel"))
        [result] = self.results()
        self.assertEqual(result.get_attribute("data-state"), "running")
        self.assertEqual(len(result.find_elements(By.CSS_SELECTOR, "progress")), 1)
        result.find_element(By.CSS_SELECTOR, ".cancel").click()
        self.assertEqual(result.get_attribute("data-state"), "cancelled")
        time.sleep(0.5)  # a worker that went on would now report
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
        # A third file chosen while the first still runs.
        self.choose("bin-files", "v3.bin")
        self.wait(lambda: len(self.results()) == 3 and self.results()[2].get_attribute("data-state") == "done")
        self.assertEqual(self.results()[2].get_attribute("data-file"), "v3.bin")
        # The page kept answering meanwhile: a script ran on its thread at once.
        started = time.monotonic()
        self.driver.execute_script("return document.querySelectorAll('.result').length")
        self.assertLess(time.monotonic() - started, 2)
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


class Language(unittest.TestCase):
    def test_the_decimal_separator_follows_the_browsers_language(self):
        for language, separator in (("de-DE", ","), ("en-US", "."), ("fr-FR", ",")):
            with self.subTest(language=language):
                downloads = tempfile.mkdtemp(prefix="kalvenor-dl-")
                driver = browser.start(downloads, language=language)
                try:
                    driver.get("file://" + os.path.abspath(PAGE))
                    value = driver.find_element(By.ID, "decimal-separator").get_attribute("value")
                    self.assertEqual(value, separator)
                finally:
                    driver.quit()
                    shutil.rmtree(downloads, ignore_errors=True)


class Pictures(PageTest):
    def test_heat_map_grains_positions_and_report(self):
        empty = self.pixel_spread("matrix-map")  # a frame and a line of text
        self.read_matrix("matrix.csv")
        self.assertGreater(self.pixel_spread("matrix-map"), max(200, 2 * empty))
        self.assertTrue(self.find("#positions-section").get_attribute("hidden"))

        self.find("#statistics").click()
        self.choose("bin-files", "v8.bin")
        [result] = self.wait_settled(1)
        self.assertEqual(result.get_attribute("data-state"), "done")

        # A disc's grains drawn over the map, and another disc's elsewhere.
        select = Select(self.find("#disc-select"))
        self.assertGreater(len(select.options), 2)
        select.select_by_value("")
        plain = self.canvas_digest("matrix-map")
        select.select_by_value("0")
        first = self.canvas_digest("matrix-map")
        select.select_by_index(len(select.options) - 1)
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

        # Every picture saves as PNG and as SVG.
        for button, name, magic in (
            ("#matrix-section .save-png", "correction_matrix.png", b"\x89PNG"),
            ("#matrix-section .save-svg", "correction_matrix.svg", b"<svg"),
            ("#positions-section .save-png", "disc_positions.png", b"\x89PNG"),
            ("#positions-section .save-svg", "disc_positions.svg", b"<svg"),
        ):
            self.find(button).click()
            path = browser.wait_for_download(self.downloads, name)
            with open(path, "rb") as f:
                self.assertEqual(f.read(len(magic)), magic, name)

    def test_content_security_policy_forbids_requests(self):
        csp = self.attr_of("meta[http-equiv=Content-Security-Policy]", "content")
        self.assertIn("default-src 'none'", csp)
        self.assertIn("connect-src 'none'", csp)
        outcome = self.driver.execute_async_script(
            """const done = arguments[arguments.length - 1];
               fetch('http://127.0.0.1:9/').then(() => done('fetched'), (e) => done('refused'));""")
        self.assertEqual(outcome, "refused")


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
                self.driver.get("file://" + os.path.abspath(PAGE))
                self.read_matrix("matrix.csv", separator)
                self.find("#statistics").click()
                self.choose("bin-files", "v8.bin")
                [result] = self.wait_settled(1)
                _, report = self.download(result, "a.report")
                lines = report.decode().split("\r\n")[:-1]
                rows = self.table_rows()
                self.assertEqual(len(rows), len(lines))
                overall = lines[0].startswith("BIN file: ")
                self.assertTrue(overall, "the demo file's report has its overall block")
                block = 0
                for row, line in zip(rows, lines):
                    if row is None:
                        self.assertEqual(line, "")
                        block += 1
                    elif block == 0:
                        # Joined plainly, as the report joins the overall block.
                        self.assertEqual(",".join(strip(row)), line.rstrip(","))
                    else:
                        self.assertEqual(strip(row), strip(next(csv.reader([line]))))
                values = rows[3][3:9]
                number = r"-?\d+" + ("," if separator == "," else r"\.") + r"\d{3}"
                for value in values[:2] + values[3:]:
                    self.assertRegex(value, "^(" + number + "|)$")
                self.assertRegex(values[2], r"^\d+$")


class CoreOnce(PageTest):
    def test_the_core_is_compiled_once_and_no_worker_breaks_the_policy(self):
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
        self.find("#statistics").click()
        self.choose("bin-files", "v3.bin", "v6.bin", "v9.bin")
        self.wait_settled(3)
        self.read_matrix("flat.csv")
        compiles = self.driver.execute_script("return window.kalvenorCompiles")
        self.assertEqual(compiles, 1 if self.real_core else 0)
        self.assertEqual([e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"], [])


def main():
    global PAGE, BIN_DIR, DATA
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--bin-dir", required=True)
    args, rest = parser.parse_known_args()
    PAGE, BIN_DIR = os.path.abspath(args.page), os.path.abspath(args.bin_dir)
    DATA = tempfile.mkdtemp(prefix="kalvenor-web-data-")
    try:
        make_data(DATA)
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        shutil.rmtree(DATA, ignore_errors=True)


if __name__ == "__main__":
    main()
