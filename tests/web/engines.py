"""The three browser engines the page is tested in, each started the same way and
driven through the same calls (selenium's WebDriver and WebElement, or firefox.py's
stand-in of them over WebDriver BiDi):

- chromium: Debian's chromium, headless, through chromedriver (browser.py);
- firefox: Debian's firefox-esr, headless, over WebDriver BiDi (firefox.py);
- webkit: WebKitGTK's MiniBrowser through WebKitWebDriver, on a virtual display
  (xvfb.py), since it has no headless mode.

Every driver gets a few extras the tests rely on: `engine` (its name),
`requested_urls()` (None where the engine cannot list them), `set_view()` and
`save_screenshot()`."""

import glob
import os
import shutil
import subprocess
import tempfile

ENGINES = ("chromium", "firefox", "webkit")

WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"


def minibrowser():
    """WebKitGTK's MiniBrowser, from the webkit2gtk package of whichever API version."""
    found = sorted(glob.glob("/usr/lib/*/webkit2gtk-*/MiniBrowser") + glob.glob("/usr/lib/*/webkitgtk-*/MiniBrowser"))
    if not found:
        raise RuntimeError("no MiniBrowser: install webkit2gtk-driver (scripts/install-deps)")
    return found[-1]


def locale_folder(locale, scratch):
    """A folder holding `locale` (such as de_DE) for LOCPATH, built from the C
    library's sources: WebKitGTK takes its language from the C library's locale,
    and a machine has few of them installed."""
    subprocess.run(["localedef", "-i", locale, "-f", "UTF-8", os.path.join(scratch, locale + ".UTF-8")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # warns, and exits 1, about details
    return scratch


def start(engine, downloads, width=1280, height=800, scale=1, language="en-GB"):
    if engine == "chromium":
        import browser

        driver = browser.start(downloads, width, height, scale, language)
        driver.requested_urls = lambda: browser.requested_urls(driver)

        def set_view(w, h, s=1):
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": w // s, "height": h // s, "deviceScaleFactor": s, "mobile": False})
        driver.set_view = set_view
    elif engine == "firefox":
        import firefox

        driver = firefox.Driver(width, height, scale, language)
    elif engine == "webkit":
        driver = start_webkit(width, height, scale, language)
    else:
        raise ValueError(f"unknown engine {engine}")
    driver.engine = engine
    return driver


def start_webkit(width, height, scale, language):
    from selenium import webdriver
    from selenium.webdriver.webkitgtk.options import Options
    from selenium.webdriver.webkitgtk.service import Service

    import xvfb

    display = xvfb.Display()
    scratch = tempfile.mkdtemp(prefix="kalvenor-webkit-")
    try:
        options = Options()
        options.binary_location = minibrowser()
        options.add_argument("--automation")
        # GTK draws at twice the size for a scale of 2, as on a high-density screen;
        # the language is the one the process runs under.
        locale = language.replace("-", "_")
        env = {**os.environ, "DISPLAY": display.name, "GDK_SCALE": str(scale), "LANGUAGE": locale,
               "LANG": locale + ".UTF-8", "LC_ALL": locale + ".UTF-8", "LOCPATH": locale_folder(locale, scratch),
               "TMPDIR": scratch, "HOME": scratch, "XDG_CACHE_HOME": scratch, "XDG_DATA_HOME": scratch,
               "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}
        # The driver (and with it the browser) ends with the test process.
        service = Service(WEBKIT_DRIVER, env=env, popen_kw={"preexec_fn": xvfb.end_with_parent})
        service.start()
        try:
            driver = webdriver.Remote(command_executor=service.service_url, options=options)
        except BaseException:
            service.stop()
            raise
    except BaseException:
        display.close()
        shutil.rmtree(scratch, ignore_errors=True)
        raise
    # Files chosen on the page are local paths, not uploads to a remote machine.
    driver._is_remote = False
    quit_browser = driver.quit

    def quit_and_clean():
        try:
            quit_browser()
        finally:
            service.stop()
            display.close()
            shutil.rmtree(scratch, ignore_errors=True)

    def set_view(w, h, s=1):
        # The scale is fixed when the browser starts; the window holds w x h of the
        # screen's pixels.
        driver.set_window_size(w // s, h // s)
        inner = driver.execute_script("return [innerWidth, innerHeight]")
        driver.set_window_size(2 * (w // s) - inner[0], 2 * (h // s) - inner[1])

    driver.quit = quit_and_clean
    driver.requested_urls = lambda: None
    driver.set_view = set_view
    set_view(width, height, scale)
    return driver
