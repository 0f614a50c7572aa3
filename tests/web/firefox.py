"""Firefox ESR, headless, driven over WebDriver BiDi (bidi.py), behind the few calls
of selenium's WebDriver and WebElement that the page's tests use: open a page,
find elements, run scripts, click, choose files, take screenshots. File inputs get
their files through input.setFiles; clicks are real pointer actions."""

import base64
import os
import re
import shutil
import subprocess
import tempfile
import threading

from selenium.common.exceptions import JavascriptException, NoSuchElementException
from selenium.webdriver.common.by import By

import bidi
import xvfb

FIREFOX = "/usr/bin/firefox-esr"

# Prefs of the throwaway profile: no first-run pages, no updates, no network of its
# own, the language asked for.
PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.download.useDownloadDir": True,
    "browser.download.folderList": 2,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.startup.page": 0,
    "app.normandy.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "services.settings.server": "data:,",
    "extensions.pocket.enabled": False,
    "browser.newtabpage.enabled": False,
}

LISTENING = re.compile(r"WebDriver BiDi listening on ws://[^:]+:(\d+)")

# Selenium's reading of an attribute: boolean attributes as "true" or None, else the
# element's property where it has a plain one (href absolute, innerHTML), else the
# attribute.
GET_ATTRIBUTE = """(el, name) => {
    const bool = ['hidden', 'disabled', 'checked', 'selected', 'multiple', 'required', 'readonly', 'open'];
    if (bool.includes(name.toLowerCase()))
        return el.hasAttribute(name) || el[name] === true ? 'true' : null;
    let v = el[name];
    if (v === undefined || v === null || typeof v === 'object' || typeof v === 'function')
        v = el.getAttribute(name);
    return v === null || v === undefined ? null : String(v);
}"""


def _pref_line(name, value):
    text = "true" if value is True else "false" if value is False else (
        str(value) if isinstance(value, int) else '"' + value.replace('"', '\\"') + '"')
    return f'user_pref("{name}", {text});\n'


class Element:
    def __init__(self, driver, shared_id):
        self.parent = driver
        self.id = shared_id

    def __eq__(self, other):
        return isinstance(other, Element) and other.id == self.id

    def __hash__(self):
        return hash(self.id)

    def _call(self, function, *args):
        return self.parent._call(function, self, *args)

    def find_element(self, by, value):
        return self.parent._find(self, by, value, one=True)

    def find_elements(self, by, value):
        return self.parent._find(self, by, value, one=False)

    def get_attribute(self, name):
        return self._call(GET_ATTRIBUTE, name)

    def get_dom_attribute(self, name):
        return self._call("(el, name) => el.getAttribute(name)", name)

    @property
    def text(self):
        return self._call("(el) => el.innerText")

    @property
    def tag_name(self):
        return self._call("(el) => el.tagName.toLowerCase()")

    def is_enabled(self):
        return self._call("(el) => !el.disabled")

    def is_selected(self):
        return self._call("(el) => !!(el.checked || el.selected)")

    def value_of_css_property(self, name):
        return self._call("(el, name) => getComputedStyle(el).getPropertyValue(name)", name)

    def click(self):
        if self.tag_name == "option":
            # As WebDriver clicks an option: it is chosen in its list, which then
            # tells the page so.
            self._call("""(el) => {
                const list = el.closest('select');
                if (el.selected || el.disabled) return;
                el.selected = true;
                list.dispatchEvent(new Event('input', { bubbles: true }));
                list.dispatchEvent(new Event('change', { bubbles: true }));
            }""")
            return
        # Into view as a WebDriver click brings it, then a real press of the mouse
        # in its middle.
        self._call("(el) => el.scrollIntoView({block: 'center', inline: 'center'})")
        origin = {"type": "element", "element": {"sharedId": self.id}}
        self.parent.conn.send("input.performActions", {
            "context": self.parent.context,
            "actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                         "actions": [{"type": "pointerMove", "x": 0, "y": 0, "origin": origin},
                                     {"type": "pointerDown", "button": 0},
                                     {"type": "pointerUp", "button": 0}]}]})

    def send_keys(self, text):
        """On a file input, as in selenium: one path per line become its files."""
        if self._call("(el) => el.type") != "file":
            raise NotImplementedError("only file inputs take keys here")
        self.parent.conn.send("input.setFiles", {
            "context": self.parent.context, "element": {"sharedId": self.id}, "files": text.split("\n")})


class Driver:
    """One headless Firefox with one tab, its profile in a folder of its own."""

    name = "firefox"

    def __init__(self, width=1280, height=800, scale=1, language="en-GB"):
        self.profile = tempfile.mkdtemp(prefix="kalvenor-firefox-")
        self.reader = None
        prefs = dict(PREFS, **{"intl.accept_languages": language,
                               "browser.download.dir": os.path.join(self.profile, "downloads")})
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as f:
            f.writelines(_pref_line(k, v) for k, v in prefs.items())
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", "about:blank"],
            preexec_fn=xvfb.end_with_parent, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, text=True, errors="replace",
            env={**os.environ, "MOZ_CRASHREPORTER_DISABLE": "1", "TMPDIR": self.profile})
        try:
            port = self._port()
            self.conn = bidi.Connection(port)
            self.conn.send("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": False}}})
            tree = self.conn.send("browsingContext.getTree", {})
            self.context = tree["contexts"][0]["context"]
            self.conn.send("session.subscribe", {"events": ["network.beforeRequestSent"]})
            self.set_view(width, height, scale)
        except BaseException:
            self.quit()
            raise

    def _port(self):
        lines = []
        for line in self.process.stdout:
            lines.append(line)
            found = LISTENING.search(line)
            if found:
                # Keep draining its messages so the browser never blocks on a full pipe.
                self.reader = threading.Thread(target=lambda: [None for _ in self.process.stdout], daemon=True)
                self.reader.start()
                return int(found.group(1))
        raise RuntimeError("firefox did not start its WebDriver BiDi server:\n" + "".join(lines[-20:]))

    def quit(self):
        try:
            if getattr(self, "conn", None):
                try:
                    self.conn.send("browser.close", {})
                except (bidi.BidiError, OSError, ConnectionError):
                    pass
                self.conn.close()
            else:
                self.process.terminate()  # it never served a session: nothing to close
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        finally:
            if self.reader:
                self.reader.join(timeout=5)  # its pipe ends with the browser
            self.process.stdout.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    # -- the calls of selenium's WebDriver that the tests use --

    def set_view(self, width, height, scale=1):
        self.conn.send("browsingContext.setViewport", {
            "context": self.context, "viewport": {"width": width // scale, "height": height // scale},
            "devicePixelRatio": scale})

    def get(self, url):
        self.conn.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def find_element(self, by, value):
        return self._find(None, by, value, one=True)

    def find_elements(self, by, value):
        return self._find(None, by, value, one=False)

    def _find(self, root, by, value, one):
        css = {By.CSS_SELECTOR: value, By.ID: "#" + value, By.TAG_NAME: value}.get(by)
        if css is None:
            raise NotImplementedError(f"find by {by}")
        found = self._call("(root, css) => [...(root || document).querySelectorAll(css)]", root, css)
        if one:
            if not found:
                raise NoSuchElementException(f"no element {css}")
            return found[0]
        return found

    def execute_script(self, script, *args):
        return self._call("function () {\n" + script + "\n}", *args)

    def execute_async_script(self, script, *args):
        body = ("function (...args) { return new Promise((resolve) => { args.push(resolve);"
                " (function () {\n" + script + "\n}).apply(this, args); }); }")
        return self._call(body, *args)

    def save_screenshot(self, path, whole_page=False):
        shot = self.conn.send("browsingContext.captureScreenshot", {
            "context": self.context, "origin": "document" if whole_page else "viewport"})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        return True

    def requested_urls(self):
        """Every URL the page asked for since the last call."""
        urls = [p["request"]["url"] for m, p in self.conn.events if m == "network.beforeRequestSent"]
        self.conn.events.clear()
        return urls

    # -- calls into the page --

    def _call(self, function, *args):
        result = self.conn.send("script.callFunction", {
            "functionDeclaration": function,
            "arguments": [self._local(a) for a in args],
            "target": {"context": self.context},
            "awaitPromise": True,
            "resultOwnership": "none",
            "serializationOptions": {"maxDomDepth": 0, "maxObjectDepth": 20},
        })
        if result["type"] == "exception":
            details = result["exceptionDetails"]
            raise JavascriptException(details.get("text", "script failed"))
        return self._remote(result["result"])

    def _local(self, value):
        if isinstance(value, Element):
            return {"sharedId": value.id}
        if value is None:
            return {"type": "null"}
        if isinstance(value, bool):
            return {"type": "boolean", "value": value}
        if isinstance(value, (int, float)):
            return {"type": "number", "value": value}
        if isinstance(value, str):
            return {"type": "string", "value": value}
        if isinstance(value, (list, tuple)):
            return {"type": "array", "value": [self._local(v) for v in value]}
        if isinstance(value, dict):
            return {"type": "object", "value": [[k, self._local(v)] for k, v in value.items()]}
        raise TypeError(f"cannot pass {type(value).__name__} to the page")

    def _remote(self, value):
        kind = value["type"]
        if kind in ("undefined", "null"):
            return None
        if kind in ("string", "boolean"):
            return value["value"]
        if kind == "number":
            v = value["value"]
            return {"NaN": float("nan"), "Infinity": float("inf"), "-Infinity": float("-inf"), "-0": -0.0}.get(v, v) \
                if isinstance(v, str) else v
        if kind == "bigint":
            return int(value["value"])
        if kind in ("array", "nodelist", "htmlcollection", "set"):
            return [self._remote(v) for v in value.get("value", [])]
        if kind == "object":
            return {k if isinstance(k, str) else str(self._remote(k)): self._remote(v)
                    for k, v in value.get("value", [])}
        if kind == "node":
            return Element(self, value["sharedId"])
        raise TypeError(f"the page gave a {kind}, which the tests do not take")
