"""Starts Debian's chromium, headless, through chromedriver, with downloads going to
a folder of the caller's choosing and the browser's network log kept, so tests can
check that a page asked for nothing."""

import json
import os
import shutil
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


def start(download_dir, width=1280, height=800, scale=1, language="en-GB"):
    # Chromium's temporary profile goes into a folder of our own, removed when the
    # browser quits: left in /tmp it would stay there for good.
    scratch = tempfile.mkdtemp(prefix="kalvenor-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in (
        "--headless=new",
        "--no-sandbox",  # the tests run as root
        "--disable-dev-shm-usage",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-default-apps",
        "--disable-sync",
        f"--window-size={width},{height}",
        f"--force-device-scale-factor={scale}",
        f"--lang={language}",
    ):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    options.add_experimental_option(
        "prefs",
        {
            "download.default_directory": download_dir,
            "download.prompt_for_download": False,
            "safebrowsing.enabled": False,
            "intl.accept_languages": language,
        },
    )
    service = Service(CHROMEDRIVER, env={**os.environ, "TMPDIR": scratch})
    driver = webdriver.Chrome(service=service, options=options)
    quit_browser = driver.quit

    def quit_and_clean():
        try:
            quit_browser()
        finally:
            shutil.rmtree(scratch, ignore_errors=True)

    driver.quit = quit_and_clean
    driver.execute_cdp_cmd(
        "Browser.setDownloadBehavior",
        {"behavior": "allow", "downloadPath": download_dir, "eventsEnabled": True},
    )
    return driver


def requested_urls(driver):
    """Every URL the browser asked for since the last call (pages, workers, data)."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls


def wait_for_download(folder, name, timeout=120):
    """Waits until `name` is complete in `folder` and returns its path."""
    path = os.path.join(folder, name)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            # A finished download keeps its size.
            size = os.path.getsize(path)
            time.sleep(0.05)
            if os.path.getsize(path) == size:
                return path
        time.sleep(0.05)
    raise TimeoutError(f"no download {name} in {folder}")
