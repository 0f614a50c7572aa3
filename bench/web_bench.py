#!/usr/bin/python3
"""Benchmark of the browser page, in each browser engine this machine has.

    bench/web_bench.py --page build-web/kalvenor.html --bin-dir build-bench/bin \
        [--runs 5] [--size 256M] [--engines chromium,firefox,webkit]

Times, on one version-8 demo file of --size (default 256 MiB), hot cache, per engine:

- page: correcting the file with statistics, from choosing it in #bin-files (once
  the page says its core has warmed up, data-core-warm on its root element, as it
  has a few seconds after it opened) to its download link (a.corrected) being
  there, and the longest the page's thread did not answer from then to a second
  after the link, while the page shows the
  result (a 10 ms timer's longest gap; where the engine tells, chromium, also the
  longest frame the page took to make, which leaves out the time its thread
  waited for a core); where the page asks whether to write a large file's
  corrected bytes straight to a file (chromium), the bench answers at once to keep
  them for the download link;
- floor: the fastest plain copy of the same chosen file into a Blob in the same
  engine, whichever way it reads: a worker reading it in 32 MiB slices
  (FileReaderSync; not every engine lets a worker read a File); the page's thread
  reading 32 MiB slices (Blob.slice().arrayBuffer()) and transferring each to a
  worker that assembles them; the page's thread reading 16 MiB slices into Blob
  parts of its own; and the page's thread reading the file's byte stream into two
  16 MiB buffers it reuses (a BYOB reader: not every engine has one for a file);
- memory: the driver's and browser's processes (resident, all of them) before the file is
  chosen, with the result there, and after the result is removed, each after a garbage
  collection (chromium's driver asks for one; in the other engines the page makes and
  drops buffers for a while, which sets their collectors off), and after three more
  results made and removed on the same page;
- cli: `kalvenor-cli correct --stats` on the same file, for comparison.

The browser times are taken inside the page (performance.now) at the input's
change event and when the result is there, so the automation's own delays do not
count. One warm-up of each, then --runs alternating runs; each run starts from a
freshly loaded page. Prints per engine the median, lowest and highest of each, and
the page-to-floor ratio of the medians; fails when a ratio is above MAX_RATIO, a
freeze is longer than MAX_FREEZE_MS, removing the result gives back less than
MIN_GIVEN_BACK of its size (chromium), or the results made and removed leave
KEPT_RESULTS results' size behind (only with the real core: a page built with the
fake core prints its figures but no verdict).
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
import engines  # noqa: E402
import firefox  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

MAX_RATIO = 1.25
MAX_FREEZE_MS = 200
# Removing a result gives back at least this share of its size (where the driver can
# ask for a collection); and after MORE_RESULTS more results made and removed, the
# browser holds less than KEPT_RESULTS results' size more than before the first.
# Kept results would add up to MORE_RESULTS + 1 of them; an engine's allocator may
# keep up to about one result's size of freed memory (and the buffers made to set
# the collector off) for a while before giving it to the system.
MIN_GIVEN_BACK = 0.9
MORE_RESULTS = 3
KEPT_RESULTS = 2
# How long an engine whose driver cannot ask for a garbage collection is given to
# collect before its memory is measured, and what it is given to collect: the page
# makes and drops short-lived buffers, as a page in use does, so that the engine's
# collector runs within the wait rather than when the page next allocates.
GC_WAIT_S = 10
PROVOKE_GC = r"""
const rounds = arguments[0];
(async () => {
  for (let round = 0; round < rounds; ++round) {
    let junk = [];
    for (let i = 0; i < 16; ++i) junk.push(new ArrayBuffer(4 << 20));
    junk = null;
    await new Promise((go) => setTimeout(go, 1000));
  }
})();
"""
SLICE = 32 << 20
PAGE_SLICE = 16 << 20

# Adds two file inputs whose file is copied into a Blob, and notes the time from the
# input's change event to the Blob's URL (or -1 when the engine cannot).
COPY_SETUP = r"""
const slice = %d;
const worker_reads = `
  self.onmessage = (e) => {
    try {
      const file = e.data, reader = new FileReaderSync(), parts = [];
      for (let at = 0; at < file.size; at += ${slice})
        parts.push(new Blob([reader.readAsArrayBuffer(file.slice(at, at + ${slice}))]));
      self.postMessage(new Blob(parts, { type: 'application/octet-stream' }));
    } catch (err) { self.postMessage(null); }
  };`;
const worker_assembles = `
  const parts = [];
  self.onmessage = (e) => {
    if (e.data === 'end') self.postMessage(new Blob(parts, { type: 'application/octet-stream' }));
    else parts.push(new Blob([e.data]));
  };`;
const url_of = (source) => URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
const reads_url = url_of(worker_reads), assembles_url = url_of(worker_assembles);
window.benchCopy = null;
function input(id, copy) {
  const el = document.createElement('input');
  el.type = 'file';
  el.id = id;
  document.body.append(el);
  el.addEventListener('change', () => copy(el.files[0], performance.now()));
}
const done = (started, blob) => {
  if (blob) URL.createObjectURL(blob);
  window.benchCopy = { ms: blob ? performance.now() - started : -1, bytes: blob ? blob.size : 0 };
};
input('copy-worker-reads', (file, started) => {
  const worker = new Worker(reads_url);
  worker.onmessage = (e) => { done(started, e.data); worker.terminate(); };
  worker.postMessage(file);
});
input('copy-page-reads', async (file, started) => {
  const worker = new Worker(assembles_url);
  worker.onmessage = (e) => { done(started, e.data); worker.terminate(); };
  // Two slices in flight: one read while the last is sent.
  let pending = null;
  for (let at = 0; at < file.size; at += slice) {
    const next = file.slice(at, at + slice).arrayBuffer();
    if (pending) { const b = await pending; worker.postMessage(b, [b]); }
    pending = next;
  }
  if (pending) { const b = await pending; worker.postMessage(b, [b]); }
  worker.postMessage('end');
});
const page_slice = %d;
input('copy-page-slices', async (file, started) => {
  const parts = [];
  let pending = null;
  for (let at = 0; at < file.size; at += page_slice) {
    const next = file.slice(at, at + page_slice).arrayBuffer();
    if (pending) parts.push(new Blob([await pending]));
    pending = next;
  }
  if (pending) parts.push(new Blob([await pending]));
  done(started, new Blob(parts, { type: 'application/octet-stream' }));
});
input('copy-page-stream', async (file, started) => {
  let reader;
  try {
    reader = file.stream().getReader({ mode: 'byob' });
  } catch (err) {
    done(started, null);
    return;
  }
  const buffers = [new ArrayBuffer(page_slice), new ArrayBuffer(page_slice)];
  const parts = [];
  for (let i = 0, ended = false; !ended; ++i) {
    let buffer = buffers[i %% 2], filled = 0;
    while (filled < page_slice) {
      const { value, done: end } = await reader.read(new Uint8Array(buffer, filled, page_slice - filled));
      // The buffer read into comes back in `value`, at the end too (empty then).
      if (value) buffer = value.buffer;
      if (end) { ended = true; break; }
      filled += value.byteLength;
    }
    buffers[i %% 2] = buffer;
    if (filled) parts.push(new Blob([new Uint8Array(buffer, 0, filled)]));
  }
  done(started, new Blob(parts, { type: 'application/octet-stream' }));
});
""" % (SLICE, PAGE_SLICE)

# Notes the time from the change event of #bin-files to the first download link of
# a corrected file, and the longest gap of a 10 ms timer from the change event to a
# second after the link.
PAGE_SETUP = r"""
window.benchPage = null;
let started = 0, last = 0, gap = 0, gap_end = 0, frame = null;
// Where the engine says how long each frame of the page took to make (chromium's
// long animation frames), the longest: the page's own work, without the time its
// thread waited for a core the browser's other threads had.
if (PerformanceObserver.supportedEntryTypes.includes('long-animation-frame')) {
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (started && frame !== null) frame = Math.max(frame, e.duration);
  }).observe({ type: 'long-animation-frame' });
}
const tick = () => {
  const now = performance.now();
  if (now - last > gap) { gap = now - last; gap_end = now - started; }
  last = now;
};
document.getElementById('bin-files').addEventListener('change', () => {
  started = last = performance.now();
  gap = gap_end = 0;
  frame = PerformanceObserver.supportedEntryTypes.includes('long-animation-frame') ? 0 : null;
  window.benchTimer = setInterval(tick, 10);
}, true);
new MutationObserver((records, observer) => {
  // Where the page offers to write a large file's corrected bytes to a file the
  // user picks, the bench keeps them for the download link, as elsewhere.
  const keep = document.querySelector('#results .keep-here');
  if (keep) keep.click();
  if (document.querySelector('#results a.corrected')) {
    const ms = performance.now() - started;
    // What the page does with the result counts too (its pictures come in tasks
    // after the link): the timer and the frames are watched for a second more.
    setTimeout(() => { tick(); clearInterval(window.benchTimer); window.benchPage = { ms, gap, gap_end, frame }; }, 1000);
    observer.disconnect();
  } else if (document.querySelector('#results .result[data-state=failed]')) {
    window.benchPage = { ms: -1, gap: 0, gap_end: 0, frame: null };
    observer.disconnect();
  }
}).observe(document.getElementById('results'), { childList: true, subtree: true });
"""


# The engines, each with the program that must be installed for it; an engine
# whose browser is not installed is left out. Each is started as the page's tests
# start it (tests/web/engines.py).
ENGINES = {
    "chromium": lambda: browser.CHROMIUM,
    "firefox": lambda: firefox.FIREFOX,
    "webkit": lambda: engines.minibrowser(),
}


def process_tree_rss(root):
    """Resident bytes of `root` and all its descendants (the driver and the browser)."""
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            children.setdefault(ppid, []).append(int(pid))
        except (OSError, IndexError, ValueError):
            continue
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            continue
    return total


def spread(values):
    return statistics.median(values), min(values), max(values)


def bench_engine(name, args, page_url, matrix, big, size):
    downloads = tempfile.mkdtemp(prefix="kalvenor-web-bench-dl-")
    driver = engines.start(name, downloads)
    try:
        root = os.getpid()  # the driver, the browser and its processes are ours
        find = lambda css: driver.find_element(By.CSS_SELECTOR, css)  # noqa: E731

        def fresh_page():
            driver.get(page_url)
            return find("meta[name=kalvenor-core]").get_attribute("content")

        def time_copy(input_id):
            fresh_page()
            driver.execute_script(COPY_SETUP)
            find("#" + input_id).send_keys(big)
            copy = WebDriverWait(driver, 600, 0.02).until(lambda d: d.execute_script("return window.benchCopy"))
            if copy["ms"] < 0:
                return None
            assert copy["bytes"] == size
            return copy["ms"] / 1000

        def collect_garbage():
            # Only chromium's driver can ask for a collection; the other engines are
            # given time to collect on their own.
            if name == "chromium":
                driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
                time.sleep(2)
            else:
                driver.execute_script(PROVOKE_GC, GC_WAIT_S // 2)
                time.sleep(GC_WAIT_S)

        def page_failed():
            sys.exit(f"web_bench: the page failed in {name}: " + find("#results .result").text)

        def time_page(memory=None):
            fresh_page()
            find("#matrix-file").send_keys(matrix)
            WebDriverWait(driver, 60).until(lambda d: "ok" in (find("#matrix-status").get_attribute("class") or ""))
            # As a user does, who chooses the file some seconds after opening the page:
            # once the core has warmed up (the page says so on its root element).
            WebDriverWait(driver, 60, 0.02).until(
                lambda d: d.execute_script("return document.documentElement.dataset.coreWarm"))
            if not find("#statistics").is_selected():
                find("#statistics").click()
            driver.execute_script(PAGE_SETUP)
            if memory is not None:
                collect_garbage()
                memory.append(process_tree_rss(root))
            find("#bin-files").send_keys(big)
            page = WebDriverWait(driver, 600, 0.02).until(lambda d: d.execute_script("return window.benchPage"))
            if page["ms"] < 0:
                page_failed()
            if memory is not None:
                collect_garbage()
                memory.append(process_tree_rss(root))
                find("#results .result button.remove").click()
                collect_garbage()
                memory.append(process_tree_rss(root))
                # More results made and removed on the same page: what removing
                # leaves behind adds up (an engine that collects late cannot hide a
                # result kept for good).
                ended = "#results a.corrected, #results .result[data-state=failed]"
                for _ in range(MORE_RESULTS):
                    find("#bin-files").send_keys(big)
                    WebDriverWait(driver, 600, 0.05).until(lambda d: d.find_elements(
                        By.CSS_SELECTOR, "#results .keep-here, " + ended))
                    for keep in driver.find_elements(By.CSS_SELECTOR, "#results .keep-here"):
                        keep.click()
                    WebDriverWait(driver, 600, 0.05).until(lambda d: d.find_elements(By.CSS_SELECTOR, ended))
                    if not driver.find_elements(By.CSS_SELECTOR, "#results a.corrected"):
                        page_failed()
                    find("#results .result button.remove").click()
                collect_garbage()
                memory.append(process_tree_rss(root))
            return page["ms"] / 1000, (page["gap"], page["gap_end"] / 1000, page["ms"] / 1000, page["frame"])

        core = fresh_page()
        copy_ways = ["copy-worker-reads", "copy-page-reads", "copy-page-slices", "copy-page-stream"]
        for way in copy_ways:
            time_copy(way)  # warm-up
        time_page()
        copies = {way: [] for way in copy_ways}
        pages, gaps = [], []
        for _ in range(args.runs):
            for way in copy_ways:
                t = time_copy(way)
                if t is not None:
                    copies[way].append(t)
            t, gap = time_page()
            pages.append(t)
            gaps.append(gap)
        memory = []
        time_page(memory)
    finally:
        driver.quit()
        shutil.rmtree(downloads, ignore_errors=True)

    mib = lambda b: b / (1 << 20)  # noqa: E731
    floors = {way: spread(times) for way, times in copies.items() if times}
    floor_way = min(floors, key=lambda way: floors[way][0])
    page, floor = spread(pages), floors[floor_way]
    ratio = page[0] / floor[0]
    print(f"{name}: {mib(size):.0f} MiB, {args.runs} runs (median, lowest, highest), core: {core}")
    print(f"  page (correct --stats, file chosen to download link): {page[0]:.3f} s ({page[1]:.3f} to {page[2]:.3f})")
    for way in copy_ways:
        if way in floors:
            f = floors[way]
            print(f"  plain copy, {way[5:].replace('-', ' ')}: {f[0]:.3f} s ({f[1]:.3f} to {f[2]:.3f}), "
                  f"page / this copy {page[0] / f[0]:.2f}")
        else:
            print(f"  plain copy, {way[5:].replace('-', ' ')}: not possible in this engine")
    print(f"  page / floor ({floor_way[5:].replace('-', ' ')}): {ratio:.2f} (target at most {MAX_RATIO})")
    gap, gap_end, gap_run, _ = max(gaps)
    print(f"  longest the page did not answer: {gap:.0f} ms (target at most {MAX_FREEZE_MS}), "
          f"ending {gap_end:.2f} s after the file was chosen, in a run of {gap_run:.2f} s")
    frames = [g[3] for g in gaps if g[3] is not None]
    if frames:
        print(f"  longest frame the page took to make: {max(frames):.0f} ms")
    given_back = memory[1] - memory[2]
    print(f"  browser memory: {mib(memory[0]):.0f} MiB before, {mib(memory[1]):.0f} MiB with the result, "
          f"{mib(memory[2]):.0f} MiB after removing it: {mib(given_back):.0f} MiB given back "
          f"(target at least {MIN_GIVEN_BACK:.0%} of the result's {mib(size):.0f} MiB); "
          f"{mib(memory[3]):.0f} MiB after {MORE_RESULTS} more made and removed (target below "
          f"{mib(memory[0] + KEPT_RESULTS * size):.0f})")
    failed = []
    if core == "real":
        if ratio > MAX_RATIO:
            failed.append(f"{name}: the page takes {ratio:.2f} x the plain copy")
        if gap > MAX_FREEZE_MS:
            failed.append(f"{name}: the page did not answer for {gap:.0f} ms")
        # Right after one removal the others' figures depend on when their collector
        # ran; the results made and removed after it tell there.
        if name == "chromium" and given_back < MIN_GIVEN_BACK * size:
            failed.append(f"{name}: removing the result gave back {mib(given_back):.0f} MiB")
        if memory[3] >= memory[0] + KEPT_RESULTS * size:
            failed.append(f"{name}: {MORE_RESULTS + 1} results made and removed left "
                          f"{mib(memory[3] - memory[0]):.0f} MiB behind")
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--bin-dir", required=True, help="folder with kalvenor-cli and kalvenor-demo")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size", default="256M")
    parser.add_argument("--engines", default=",".join(ENGINES), help="comma-separated: " + ", ".join(ENGINES))
    args = parser.parse_args()

    cli = os.path.join(args.bin_dir, "kalvenor-cli")
    demo = os.path.join(args.bin_dir, "kalvenor-demo")
    data = tempfile.mkdtemp(prefix="kalvenor-web-bench-")
    failed = []
    try:
        matrix = os.path.join(data, "matrix.csv")
        big = os.path.join(data, f"bench_{args.size}.bin")
        subprocess.run([demo, "matrix", matrix], check=True, stdout=subprocess.DEVNULL)
        print(f"web_bench: generating {big}")
        subprocess.run([demo, "large", big, "--size", args.size], check=True, stdout=subprocess.DEVNULL)
        size = os.path.getsize(big)
        subprocess.run(["cat", big], check=True, stdout=subprocess.DEVNULL)  # hot cache
        page_url = "file://" + os.path.abspath(args.page)
        print(f"  load averages before: {open('/proc/loadavg').read().split()[:3]}, {os.cpu_count()} cores")

        for name in args.engines.split(","):
            try:
                installed = os.path.exists(ENGINES[name]())
            except RuntimeError:
                installed = False
            if not installed:
                print(f"{name}: not installed, left out")
                continue
            failed += bench_engine(name, args, page_url, matrix, big, size)

        clis = []
        for _ in range(args.runs):
            for f in os.listdir(data):
                if "_UniCorr" in f:
                    os.remove(os.path.join(data, f))
            subprocess.run(["sync"])
            started = time.monotonic()
            subprocess.run([cli, "correct", "--stats", "--decimal-separator", ".", "--matrix", matrix, big],
                           check=True, stdout=subprocess.DEVNULL)
            clis.append(time.monotonic() - started)
        tool = spread(clis)
        print(f"kalvenor-cli correct --stats: {tool[0]:.3f} s ({tool[1]:.3f} to {tool[2]:.3f})")
        print(f"  load averages after: {open('/proc/loadavg').read().split()[:3]}")
        for f in failed:
            print("web_bench: FAILED: " + f, file=sys.stderr)
        return 1 if failed else 0
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
