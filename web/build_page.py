#!/usr/bin/env python3
"""Writes the browser page as one self-contained HTML file.

    build_page.py --core-api web/core_api.js --core-module build-web/kalvenor_core.js \
                  [--core-wasm build-web/kalvenor_core.wasm] \
                  --version 1.5 --out build-web/kalvenor.html [--fake-core tests/web/fake_core.js]

Everything the page needs goes inline: the HTML, the style sheet, the page's
scripts (PAGE_SCRIPTS, joined in that order inside one function, so that each
file's one name is seen by the files after it and by nothing outside), the core's
WebAssembly as base64, which the page compiles once, and the worker's script
(types.js, the core's module, the JavaScript API over it, then web/worker.js),
which the page turns into a Blob URL. Nothing is fetched at run time, and the
Content-Security-Policy names the hash of every inline script, so the page can run
nothing else and reach no network. --core-wasm defaults to the module's name with
.wasm.
--version is the one kalvenor-cli --version prints; the page shows it and names it
in the pictures it saves.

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

# The page's scripts, each one concern, in the order in which they build on each
# other: the shared types, element helpers, number formats, scale ticks, the drawing
# scene, the pictures (matrix map, position plot, report table), failures and their hints,
# downloads, the core's client, the kept choices, the matrix panel, the file card,
# the pictures' view, and the wiring.
PAGE_SCRIPTS = [
    "types.js",
    "dom.js",
    "numbers.js",
    "scale_ticks.js",
    "scene.js",
    "matrix_map.js",
    "position_plot.js",
    "report_table.js",
    "error_hints.js",
    "downloads.js",
    "save_target.js",
    "file_slices.js",
    "core_client.js",
    "settings.js",
    "matrix_panel.js",
    "file_card.js",
    "pictures.js",
    "page.js",
]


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


def build(core_parts, wasm, core_kind, version, out):
    worker_parts = [read(os.path.join(HERE, "types.js"))] + core_parts + [read(os.path.join(HERE, "worker.js"))]
    worker_text = "\n;\n".join(worker_parts)
    core_script = (
        "const KALVENOR_WORKER_SOURCE = " + script_literal(worker_text) + ";\n"
        + "const KALVENOR_CORE_WASM = " + script_literal(base64.b64encode(wasm).decode("ascii")) + ";\n"
    )
    page_script = (
        "(() => {\n\"use strict\";\n"
        + "\n".join(read(os.path.join(HERE, name)) for name in PAGE_SCRIPTS)
        + "\n})();\n"
    )
    scripts = [core_script, page_script]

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
    # The version stands wherever the page names it (its title, heading, footer and a
    # meta tag the scripts read), put in before the scripts, which are hashed as they are.
    if "@VERSION@" not in html:
        sys.exit("build_page: page.html names no @VERSION@")
    html = html.replace("@VERSION@", version)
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
    parser.add_argument("--core-module", required=True, help="the emscripten module's JavaScript")
    parser.add_argument("--core-wasm", help="its WebAssembly (default: beside it, ending in .wasm)")
    parser.add_argument("--fake-core", help="stand-in used while the core's files are missing")
    parser.add_argument("--out", required=True, help="the page to write")
    parser.add_argument("--version", required=True,
                        help="Kalvenor's version, as kalvenor-cli --version names it (CMake's PROJECT_VERSION)")
    args = parser.parse_args()

    wasm_path = args.core_wasm or os.path.splitext(args.core_module)[0] + ".wasm"
    if all(os.path.exists(p) for p in (args.core_api, args.core_module, wasm_path)):
        # The module first: the API over it finds the module's factory as a global.
        parts, kind = [read(args.core_module), read(args.core_api)], "real"
        with open(wasm_path, "rb") as f:
            wasm = f.read()
    elif args.fake_core:
        print(
            "build_page: no core at " + args.core_api + " / " + args.core_module + " / " + wasm_path
            + "; using the fake core " + args.fake_core,
            file=sys.stderr,
        )
        parts, kind, wasm = [read(args.fake_core)], "fake", b""
    else:
        sys.exit("build_page: missing " + args.core_api + ", " + args.core_module + " or " + wasm_path)
    build(parts, wasm, kind, args.version, args.out)


if __name__ == "__main__":
    main()
