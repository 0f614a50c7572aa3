#!/usr/bin/python3
"""Benchmark of the browser page in headless chromium.

    bench/web_bench.py --page build-web/kalvenor.html --bin-dir build-bench/bin [--runs 5] [--size 256M]

Times, on one version-8 demo file of --size (default 256 MiB), hot cache:

- page: correcting the file with statistics, from choosing it in #bin-files to its
  download link (a.corrected) being there;
- copy: the floor for any page, a worker reading the same chosen file in 1 MiB
  slices with FileReaderSync and assembling them into a Blob, from choosing the
  file to the Blob's URL;
- cli: `kalvenor-cli correct --stats` on the same file, for comparison.

Both browser times are taken inside the page (performance.now) at the input's
change event and when the result is there, so the automation's own delays do not
count. One warm-up of each, then --runs alternating runs; each browser run starts
from a freshly loaded page, so earlier results do not stay in memory. Prints the
medians and the page-to-copy ratio, and fails when the ratio is above 2 (only with
the real core: a page built with the fake core prints its times but no verdict).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

MAX_RATIO = 2.0

# Adds a file input whose file a worker copies into a Blob in 1 MiB slices, and
# notes the time from the input's change event to the Blob's URL.
COPY_SETUP = r"""
const source = `
  self.onmessage = (e) => {
    const file = e.data, reader = new FileReaderSync(), parts = [], slice = 1 << 20;
    for (let at = 0; at < file.size; at += slice)
      parts.push(new Blob([reader.readAsArrayBuffer(file.slice(at, at + slice))]));
    self.postMessage(new Blob(parts, { type: 'application/octet-stream' }));
  };`;
const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
const input = document.createElement('input');
input.type = 'file';
input.id = 'bench-copy';
document.body.append(input);
window.benchCopyMs = null;
input.addEventListener('change', () => {
  const started = performance.now();
  const worker = new Worker(url);
  worker.onmessage = (e) => {
    const link = URL.createObjectURL(e.data);
    window.benchCopyMs = performance.now() - started;
    window.benchCopyBytes = e.data.size;
    worker.terminate();
  };
  worker.postMessage(input.files[0]);
});
"""

# Notes the time from the change event of #bin-files to the first download link
# of a corrected file.
PAGE_SETUP = r"""
window.benchPageMs = null;
let started = 0;
document.getElementById('bin-files').addEventListener('change', () => { started = performance.now(); }, true);
new MutationObserver((records, observer) => {
  if (document.querySelector('#results a.corrected')) {
    window.benchPageMs = performance.now() - started;
    observer.disconnect();
  } else if (document.querySelector('#results .result[data-state=failed]')) {
    window.benchPageMs = -1;
    observer.disconnect();
  }
}).observe(document.getElementById('results'), { childList: true, subtree: true });
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--bin-dir", required=True, help="folder with kalvenor-cli and kalvenor-demo")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size", default="256M")
    args = parser.parse_args()

    cli = os.path.join(args.bin_dir, "kalvenor-cli")
    demo = os.path.join(args.bin_dir, "kalvenor-demo")
    data = tempfile.mkdtemp(prefix="kalvenor-web-bench-")
    downloads = tempfile.mkdtemp(prefix="kalvenor-web-bench-dl-")
    driver = None
    try:
        matrix = os.path.join(data, "matrix.csv")
        big = os.path.join(data, f"bench_{args.size}.bin")
        subprocess.run([demo, "matrix", matrix], check=True, stdout=subprocess.DEVNULL)
        print(f"web_bench: generating {big}")
        subprocess.run([demo, "large", big, "--size", args.size], check=True, stdout=subprocess.DEVNULL)
        size = os.path.getsize(big)
        subprocess.run(["cat", big], check=True, stdout=subprocess.DEVNULL)  # hot cache

        driver = browser.start(downloads)
        page_url = "file://" + os.path.abspath(args.page)
        find = lambda css: driver.find_element(By.CSS_SELECTOR, css)  # noqa: E731

        def fresh_page():
            driver.get(page_url)
            return find("meta[name=kalvenor-core]").get_attribute("content")

        def time_copy():
            fresh_page()
            driver.execute_script(COPY_SETUP)
            find("#bench-copy").send_keys(big)
            ms = WebDriverWait(driver, 600, 0.02).until(lambda d: d.execute_script("return window.benchCopyMs"))
            assert driver.execute_script("return window.benchCopyBytes") == size
            return ms / 1000

        def time_page():
            fresh_page()
            find("#matrix-file").send_keys(matrix)
            WebDriverWait(driver, 60).until(lambda d: "ok" in find("#matrix-status").get_attribute("class"))
            find("#statistics").click()
            driver.execute_script(PAGE_SETUP)
            find("#bin-files").send_keys(big)
            ms = WebDriverWait(driver, 600, 0.02).until(lambda d: d.execute_script("return window.benchPageMs"))
            if ms < 0:
                sys.exit("web_bench: the page failed: " + find("#results .result").text)
            return ms / 1000

        def time_cli():
            for f in os.listdir(data):
                if "_UniCorr" in f:
                    os.remove(os.path.join(data, f))
            subprocess.run(["sync"])
            started = time.monotonic()
            subprocess.run([cli, "correct", "--stats", "--decimal-separator", ".", "--matrix", matrix, big],
                           check=True, stdout=subprocess.DEVNULL)
            return time.monotonic() - started

        core = fresh_page()
        time_copy(), time_page(), time_cli()  # warm-up
        copies, pages, clis = [], [], []
        for _ in range(args.runs):
            copies.append(time_copy())
            pages.append(time_page())
            clis.append(time_cli())

        copy, page, tool = (statistics.median(x) for x in (copies, pages, clis))
        ratio = page / copy
        mib = size / (1 << 20)
        print(f"web_bench: {mib:.0f} MiB, median of {args.runs} runs, core: {core}")
        print(f"  page (correct --stats, file chosen to download link): {page:.3f} s")
        print(f"  copy floor (FileReaderSync slices into a Blob):        {copy:.3f} s")
        print(f"  kalvenor-cli correct --stats:                          {tool:.3f} s")
        print(f"  page / copy: {ratio:.2f} (target at most {MAX_RATIO})")
        print(f"  load averages: {open('/proc/loadavg').read().split()[:3]}")
        if core != "real":
            print("web_bench: the page has the fake core; no verdict")
        elif ratio > MAX_RATIO:
            print("web_bench: FAILED: the page takes more than twice the copy", file=sys.stderr)
            return 1
        return 0
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(data, ignore_errors=True)
        shutil.rmtree(downloads, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
