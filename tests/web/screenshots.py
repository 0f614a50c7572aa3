#!/usr/bin/python3
"""Screenshots of the page for looking at its layout, at 1280 x 800 and at 200 %
zoom (the same window at device scale 2, so 640 x 400 CSS pixels):

    screenshots.py --page build-web/kalvenor.html --bin-dir build/bin --out shots/

It reads a demo matrix, corrects a demo file with statistics, shows a disc's grains,
and saves the view at each step of the flow; with --full also the whole page."""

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
        find("#matrix-file").send_keys(os.path.join(data, "matrix.csv"))
        WebDriverWait(driver, 60).until(lambda d: "ok" in find("#matrix-status").get_attribute("class"))
        find("#statistics").click()
        find("#bin-files").send_keys(os.path.join(data, "v8.bin") + "\n" + os.path.join(data, "v9.bin"))
        WebDriverWait(driver, 120).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, ".result:not([data-state=running])")) == 2)
        Select(find("#disc-select")).select_by_value("0")
        driver.execute_script("window.scrollTo(0, 0)")
        time.sleep(0.3)
        driver.save_screenshot(os.path.join(out, f"{tag}_1_top.png"))
        for i, css in enumerate(("#matrix-map", "#files-section", "#positions-plot", "#report-table"), 2):
            driver.execute_script("arguments[0].scrollIntoView({block: 'start'})", find(css))
            time.sleep(0.2)
            driver.save_screenshot(os.path.join(out, f"{tag}_{i}_{css.strip('#')}.png"))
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
    demo = os.path.join(args.bin_dir, "kalvenor-demo")
    subprocess.run([demo, "matrix", os.path.join(data, "matrix.csv")], check=True)
    subprocess.run([demo, "binfile", os.path.join(data, "v8.bin")], check=True)
    with open(os.path.join(data, "v9.bin"), "wb") as f:
        f.write(b"\x09\x00" + bytes(998))
    try:
        for scale in (1, 2):
            shoot(args.page, data, args.out, scale, args.full)
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
