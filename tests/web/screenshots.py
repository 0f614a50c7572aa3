#!/usr/bin/python3
"""Screenshots of the page for looking at its layout, at 1280 x 800 and at 200 %
zoom (the same window at device scale 2, so 640 x 400 CSS pixels):

    screenshots.py --page build-web/kalvenor.html --bin-dir build/bin --out shots/

It goes through the flow a lab meets and saves the view at each step: the matrix
read (its heat map); a large file running (progress and Cancel) beside a demo file
corrected with statistics and a file that is no BIN file (its error and hint); the
heat map with a disc's grains; the disc positions; the report table. With --full
also the whole page."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402


def shoot(page, data, out, scale, full):
    tag = f"{100 * scale}pct"
    downloads = tempfile.mkdtemp(prefix="kalvenor-shots-dl-")
    driver = browser.start(downloads)
    try:
        # Sizes count CSS pixels: at 200 % a 1280 x 800 screen shows 640 x 400 of them.
        metrics = lambda height: driver.execute_cdp_cmd(  # noqa: E731
            "Emulation.setDeviceMetricsOverride",
            {"width": 1280 // scale, "height": height, "deviceScaleFactor": scale, "mobile": False})
        metrics(800 // scale)
        driver.get("file://" + os.path.abspath(page))
        find = lambda css: driver.find_element(By.CSS_SELECTOR, css)  # noqa: E731

        def save(name, css=None, block="start"):
            if css:
                driver.execute_script(f"arguments[0].scrollIntoView({{block: '{block}'}})", find(css))
            else:
                driver.execute_script("window.scrollTo(0, 0)")
            time.sleep(0.3)
            driver.save_screenshot(os.path.join(out, f"{tag}_{name}.png"))

        save("0_start")
        find("#matrix-file").send_keys(os.path.join(data, "matrix.csv"))
        WebDriverWait(driver, 60).until(lambda d: "ok" in find("#matrix-status").get_attribute("class"))
        save("1_matrix", "#matrix-status")
        save("2_heat_map", "#matrix-map")

        find("#statistics").click()
        find("#bin-files").send_keys("\n".join(os.path.join(data, n) for n in ("big.bin", "d.binx", "v9.bin")))
        WebDriverWait(driver, 120).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, ".result:not([data-state=running])")) == 2)
        running = find(".result[data-state=running]")
        save("3_files_running", "#files-section")
        running.find_element(By.CSS_SELECTOR, ".cancel").click()

        Select(find("#disc-select")).select_by_value("0")
        save("4_heat_map_grains", "#matrix-figure")
        save("5_positions", "#positions-section")
        save("6_positions_legend", "#positions-legend", "end")
        save("7_report", "#report-table")
        if full:
            height = driver.execute_script("return document.documentElement.scrollHeight")
            metrics(height)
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
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    data = tempfile.mkdtemp(prefix="kalvenor-shots-")
    demo = lambda *a: subprocess.run([os.path.join(args.bin_dir, "kalvenor-demo"), *a],  # noqa: E731
                                     check=True, stdout=subprocess.DEVNULL)
    demo("matrix", os.path.join(data, "matrix.csv"))
    demo("binfile", os.path.join(data, "d.binx"), "--version", "8")
    demo("large", os.path.join(data, "big.bin"), "--size", "256M")
    with open(os.path.join(data, "v9.bin"), "wb") as f:
        f.write(b"\x09\x00" + bytes(998))
    try:
        for scale in (1, 2):
            shoot(args.page, data, args.out, scale, args.full)
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
