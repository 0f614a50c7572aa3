"""Tests known to fail in one engine, each with the reason, until the page is fixed
there. The harness runs them as expected failures: they are reported, they do not
fail the run, and one that passes does fail it, so that this list is emptied as
soon as the fix lands.

Keys are "Class.test_method" of test_page.py; each names why it fails and the text
the page then shows in its errors, such as

    "webkit": {"Flow.test_cancel": ("a worker cannot read a File posted to it", "Stream read error")},
"""

import unittest

# engine -> {"Class.test_method": (reason, the page's text that shows it)}
KNOWN_FAILURES = {
    "chromium": {},
    "firefox": {},
    "webkit": {},
}


def mark(engine, module):
    """Marks the engine's known failures among `module`'s test classes (PageTest's):
    each ends as soon as the page shows the text of its reason, and one that fails
    while the page does not show it fails the run."""
    for name, (reason, sign) in KNOWN_FAILURES.get(engine, {}).items():
        class_name, method_name = name.split(".")
        cls = getattr(module, class_name)
        method = getattr(cls, method_name)

        def known_failure(self, method=method, sign=sign):
            self.known_failure_sign = sign
            try:
                return method(self)
            except unittest.SkipTest:
                raise
            except BaseException as e:
                # A failure for another reason is a real one: tearDown reports it.
                if not self.page_shows(sign):
                    self.unexplained_failure = e
                raise

        setattr(cls, method_name, unittest.expectedFailure(known_failure))
        print(f"{engine}: {name} is expected to fail ({reason})")
