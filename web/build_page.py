#!/usr/bin/env python3
"""Writes the browser page as one self-contained HTML file.

    build_page.py --core-api web/core_api.js --core-module build-web/kalvenor_core.js \
                  --out build-web/kalvenor.html [--fake-core tests/web/fake_core.js]

Everything the page needs goes inline: the HTML, the style sheet, the page script,
and the worker's script (the core's module, the JavaScript API over it, then
web/worker.js), which the page turns into a Blob URL. Nothing is fetched at run
time, and the Content-Security-Policy names the hash of every inline script, so
the page can run nothing else and reach no network.

When the core's files are not there (yet) and --fake-core is given, the fake core
stands in for both, and the page says so in its `kalvenor-core` meta tag, which
the browser tests read to decide whether comparing bytes with kalvenor-cli makes
sense.
"""

import argparse
import base64
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def script_literal(text):
    """A JavaScript string literal holding `text`, safe inside a <script> element."""
    # json.dumps escapes quotes, backslashes and control characters; "</" is
    # escaped too so no "</script>" inside the text can end the element early.
    # U+2028/U+2029 are escaped as well: older engines refuse them in literals.
    return (
        json.dumps(text, ensure_ascii=False)
        .replace("</", "<\\/")
        .replace("\u2028", "\\u2028")
        .replace("\u2029", "\\u2029")
    )


def csp_hash(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def build(core_parts, core_kind, out):
    worker_text = "\n;\n".join(core_parts + [read(os.path.join(HERE, "worker.js"))])
    worker_script = "const KALVENOR_WORKER_SOURCE = " + script_literal(worker_text) + ";\n"
    page_script = read(os.path.join(HERE, "page.js"))
    scripts = [worker_script, page_script]

    # No default source at all: the page loads nothing; its inline scripts run by
    # hash, workers come from Blob URLs, the core compiles its WebAssembly from
    # bytes it carries, pictures are drawn locally and saved through Blob URLs.
    csp = "; ".join(
        [
            "default-src 'none'",
            "script-src " + " ".join(csp_hash(s) for s in scripts) + " 'wasm-unsafe-eval'",
            "worker-src blob:",
            "style-src 'unsafe-inline'",
            "img-src blob: data:",
            "connect-src 'none'",
            "form-action 'none'",
            "base-uri 'none'",
        ]
    )

    html = read(os.path.join(HERE, "page.html"))
    replacements = {
        "@CSP@": csp,
        "@CORE_KIND@": core_kind,
        "@STYLE@": read(os.path.join(HERE, "page.css")),
        "@SCRIPTS@": "\n".join("<script>" + s + "</script>" for s in scripts),
    }
    for key, value in replacements.items():
        if html.count(key) != 1:
            sys.exit(f"build_page: {key} must appear once in page.html")
        html = html.replace(key, value)

    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(html)
    os.replace(tmp, out)


def main():
    parser = argparse.ArgumentParser(description="Write the self-contained browser page.")
    parser.add_argument("--core-api", required=True, help="web/core_api.js")
    parser.add_argument("--core-module", required=True, help="the single-file emscripten module")
    parser.add_argument("--fake-core", help="stand-in used while the core's files are missing")
    parser.add_argument("--out", required=True, help="the page to write")
    args = parser.parse_args()

    if os.path.exists(args.core_api) and os.path.exists(args.core_module):
        # The module first: the API over it finds the module's factory as a global.
        parts, kind = [read(args.core_module), read(args.core_api)], "real"
    elif args.fake_core:
        print(
            "build_page: no core at " + args.core_api + " / " + args.core_module
            + "; using the fake core " + args.fake_core,
            file=sys.stderr,
        )
        parts, kind = [read(args.fake_core)], "fake"
    else:
        sys.exit("build_page: missing " + args.core_api + " or " + args.core_module)
    build(parts, kind, args.out)


if __name__ == "__main__":
    main()
