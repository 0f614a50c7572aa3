#!/usr/bin/python3
"""Screenshots of the page for looking at its layout, at 1280 x 800, at 800 x 800 and
at 200 % zoom (1280 x 800 at device scale 2, so 640 x 400 CSS pixels), in each
browser engine of engines.py or the ones named with --engine:

    screenshots.py --page build-web/kalvenor.html --bin-dir build/bin --out shots/ [--engine webkit]

Each picture is named <engine>_<view>_<step>.png.

It goes through the flow a lab meets and saves the view at each step: a data file
chosen before any matrix (it waits, in view); the matrix read (its summary and
fingerprint); files just chosen (a large one running with progress and Cancel, one
corrected with statistics, one with warnings, one that is no BIN file), as the
window shows them right after choosing; the result with warnings; the same file
chosen again; a file that is no matrix (its error and hint, the matrix in use kept);
the heat map with a disc's grains over the matrix its file was corrected with, after
another matrix was read; the disc positions; the report table; a matrix whose
factors reach the largest number (its scale); the version in the footer; and the
heat map and the disc positions as saved PNG files (<engine>_<view>_saved_<name>).
The first matrix read has a long name, as labs name them. With --full also the
whole page."""

import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engines  # noqa: E402
import test_page  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

# A matrix named as labs name them, longer than a picture's line.
LONG_MATRIX = "quartz_coarse_grains_Sr90_source_2026-11_calibrated_matrix.csv"

# (tag, width, height, device scale) of each series.
VIEWS = (("1280x800", 1280, 800, 1), ("800x800", 800, 800, 1), ("200pct", 1280, 800, 2))


def shoot(engine, page, data, out, view, full):
    tag, width, height, scale = view
    tag = engine + "_" + tag
    downloads = tempfile.mkdtemp(prefix="kalvenor-shots-dl-")
    # Sizes count CSS pixels: at 200 % a 1280 x 800 screen shows 640 x 400 of them.
    driver = engines.start(engine, downloads, width, height, scale)
    try:
        driver.get("file://" + os.path.abspath(page))
        # Saving a picture would open a dialog in some engines: the page's saves are
        # only recorded.
        driver.execute_script(test_page.BLOB_HOOK, False)
        find = lambda css: driver.find_element(By.CSS_SELECTOR, css)  # noqa: E731
        results = lambda: driver.find_elements(By.CSS_SELECTOR, ".result")  # noqa: E731
        wait = lambda cond, t=120: WebDriverWait(driver, t, poll_frequency=0.05).until(lambda d: cond())  # noqa: E731
        choose = lambda css, *names: find(css).send_keys("\n".join(os.path.join(data, n) for n in names))  # noqa: E731

        def save(name, css=None, block="start"):
            if css:
                driver.execute_script(f"arguments[0].scrollIntoView({{block: '{block}'}})", find(css))
            time.sleep(0.3)
            driver.save_screenshot(os.path.join(out, f"{tag}_{name}.png"))

        def read_matrix(name):
            before = find("#matrix-status").get_attribute("innerHTML")
            choose("#matrix-file", name)
            wait(lambda: (lambda now: now != before and "Reading" not in now)(
                find("#matrix-status").get_attribute("innerHTML")))

        save("00_start")
        find("#statistics").click()
        driver.execute_script("document.getElementById('bin-files').scrollIntoView({block: 'center'})")
        choose("#bin-files", "d.binx")
        save("01_file_waits_for_a_matrix")
        read_matrix(LONG_MATRIX)
        wait(lambda: results()[0].get_attribute("data-state") == "done")
        save("02_matrix_read_and_file_done", "#matrix-status")

        driver.execute_script("document.getElementById('bin-files').scrollIntoView({block: 'center'})")
        choose("#bin-files", "big.bin", "borrowed.bin", "v9.bin")
        time.sleep(0.2)
        save("03_just_chosen")  # as the window shows it, without scrolling
        wait(lambda: len([r for r in results() if r.get_attribute("data-state") not in ("running", "waiting")]) == 3)
        running = find(".result[data-state=running]")
        save("04_running_warnings_failed", ".result[data-file='big.bin']")
        running.find_element(By.CSS_SELECTOR, ".cancel").click()
        save("05_warnings", ".result[data-file='borrowed.bin']")
        choose("#bin-files", "d.binx")
        save("06_same_file_again", "#files-status", "center")

        read_matrix("picture.png")
        save("07_not_a_matrix", "#matrix-status")
        read_matrix("flat.csv")
        # d.binx's disc over the matrix it was corrected with, flat.csv in use.
        Select(find("#disc-run")).select_by_index(1)
        save("08_heat_map_grains", "#pictures-section")
        save("09_heat_map_below", "#matrix-map", "end")
        save("10_positions", "#positions-section")
        save("11_positions_legend", "#positions-legend", "end")
        save("12_report", "#report-table")
        # The pictures as saved, PNG files as they open elsewhere.
        for css in ("#pictures-section .save-png", "#positions-section .save-png"):
            find(css).click()
        wait(lambda: len(driver.execute_script("return window.kalvenorSaved")) >= 2)
        for name, url in driver.execute_script("return window.kalvenorSaved"):
            with open(os.path.join(out, f"{tag}_saved_{name}"), "wb") as f:
                f.write(base64.b64decode(driver.execute_async_script(test_page.BLOB_BYTES, url)))
        Select(find("#disc-run")).select_by_value("")
        read_matrix("huge.csv")
        save("13_scale_of_the_largest_factors", "#matrix-map", "end")
        save("14_version", "footer", "end")
        if full:
            whole = driver.execute_script("return document.documentElement.scrollHeight")
            driver.set_view(width, whole * scale, scale)
            time.sleep(0.3)
            driver.save_screenshot(os.path.join(out, f"{tag}_full.png"))
    finally:
        driver.quit()
        shutil.rmtree(downloads, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--engine", action="append", choices=engines.ENGINES,
                        help="an engine to take them in (again for more); all three by default")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    data = tempfile.mkdtemp(prefix="kalvenor-shots-")
    demo = lambda *a: subprocess.run([os.path.join(args.bin_dir, "kalvenor-demo"), *a],  # noqa: E731
                                     check=True, stdout=subprocess.DEVNULL)
    demo("matrix", os.path.join(data, "matrix.csv"))
    shutil.copy(os.path.join(data, "matrix.csv"), os.path.join(data, LONG_MATRIX))
    demo("binfile", os.path.join(data, "d.binx"), "--version", "8")
    demo("binfile", os.path.join(data, "v3.bin"), "--version", "3")
    demo("large", os.path.join(data, "big.bin"), "--size", "256M")
    with open(os.path.join(data, "v9.bin"), "wb") as f:
        f.write(b"\x09\x00" + bytes(998))
    with open(os.path.join(data, "matrix.csv"), encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    with open(os.path.join(data, "flat.csv"), "w", encoding="utf-8") as f:
        f.writelines(lines[:6] + [f"row {r}," + "1.0," * 119 + "\n" for r in range(119)])
    test_page.make_warning_files(data)
    test_page.make_matrix_files(data, lines)
    try:
        for engine in args.engine or engines.ENGINES:
            for view in VIEWS:
                shoot(engine, args.page, data, args.out, view, args.full)
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
