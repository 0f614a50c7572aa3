#!/usr/bin/env python3
"""Writes the statistics report of the demo file under a full-stop and a comma locale
and reads both as a spreadsheet would, with Python's csv module and R's read.csv: the
overall line's p-value, t-stat, N, mean, SE and SD must each fill one cell, the same
numbers under both separators.

usage: spreadsheet_reads_report.py KALVENOR_CLI KALVENOR_DEMO LOCPATH"""

import csv
import os
import subprocess
import sys
import tempfile

cli, demo, locpath = sys.argv[1:4]
LOCALES = {".": {"LC_ALL": "C"}, ",": {"LC_ALL": "de_DE.UTF-8", "LOCPATH": locpath}}
HEADER = ["p-value", "t-stat", "N", "Mean", "SE", "SD"]


def run(args, env=None):
    subprocess.run(args, check=True, env={**os.environ, **(env or {})},
                   stdout=subprocess.DEVNULL)


def python_cells(report):
    with open(report, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return rows[2][3:9], rows[3][3:9]


def r_cells(report):
    # Enough column names that no long line wraps into the next row.
    script = (
        "r <- read.csv(commandArgs(TRUE)[1], header = FALSE, colClasses = 'character', "
        "col.names = paste0('V', 1:400), fill = TRUE, na.strings = character(0))\n"
        "for (i in 3:4) { cat(unlist(r[i, 4:9]), sep = '\\t'); cat('\\n') }\n")
    out = subprocess.run(["Rscript", "-e", script, report],
                         check=True, capture_output=True, text=True).stdout
    lines = out.rstrip("\n").split("\n")
    return lines[0].split("\t"), lines[1].split("\t")


failures = []
with tempfile.TemporaryDirectory() as folder:
    matrix = os.path.join(folder, "m.csv")
    run([demo, "matrix", matrix])
    values = {}
    for separator, env in LOCALES.items():
        data = os.path.join(folder, "demo, v8.binx" if separator == "," else "demo.binx")
        run([demo, "binfile", data])
        run([cli, "correct", "--stats", "--matrix", matrix, data], env)
        report = os.path.join(folder, os.path.splitext(data)[0] + "_UniCorr_statistics.csv")
        for reader in (python_cells, r_cells):
            header, cells = reader(report)
            if header != HEADER:
                failures.append(f"{reader.__name__} {separator!r}: header {header}")
            if len(cells) != 6 or not all(cells):
                failures.append(f"{reader.__name__} {separator!r}: values {cells}")
            values[(reader.__name__, separator)] = cells
        with open(report, newline="", encoding="utf-8") as f:
            name_cell = next(csv.reader(f))
        if name_cell != ["BIN file: " + data]:
            failures.append(f"file name line {separator!r}: {name_cell}")

    full_stop = values[("python_cells", ".")]
    # N has no decimals; every other number has exactly one decimal separator.
    for key, cells in values.items():
        as_full_stop = [c.replace(",", ".") for c in cells]
        if as_full_stop != full_stop:
            failures.append(f"{key}: {cells}, full-stop report {full_stop}")
    if not all("." in c for i, c in enumerate(full_stop) if i != 2):
        failures.append(f"full-stop values {full_stop}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
