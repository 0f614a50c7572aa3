#!/usr/bin/env python3
"""Corrects, through kalvenor-cli, a version 8 file from a camera-based reader that
this script writes byte by byte from the 507-byte record layout (not with the
project's own record builder): single-grain discs with region-of-interest records
before, inside, between and after their groups, some with RecordLength 0. Checks
that the corrected copy differs from the input only in the dose fields of
measurement records, that every region-of-interest record comes out unchanged,
that the doses are those of the same file without its region-of-interest records
and those the correction rules give, worked out here on their own; and that a
type-128 record with a wrong length and a file joining versions 3 and 8 are
refused with nothing written.

usage: camera_file_check.py KALVENOR_CLI
"""

import os
import random
import struct
import subprocess
import sys
import tempfile

HEADER = 507
REGION = 504
# Field offsets of the 507-byte layout: (offset, struct format).
VERSION, LENGTH, PREVIOUS, POINTS, TYPE = (0, "<H"), (2, "<i"), (6, "<i"), (10, "<i"), (14, "<B")
RUN, SET, POSITION, GRAIN = (15, "<h"), (17, "<h"), (19, "<h"), (21, "<H")
XCOORD, YCOORD, DOSE = (25, "<h"), (27, "<h"), (360, "<f")

rng = random.Random(28)


def put(record, field, value):
    offset, fmt = field
    struct.pack_into(fmt, record, offset, value)


def measurement(key, grain, x, y, dose, points=3):
    record = bytearray(rng.randrange(256) for _ in range(HEADER + 4 * points))
    put(record, VERSION, 8)
    put(record, LENGTH, HEADER + 4 * points)
    put(record, POINTS, points)
    put(record, TYPE, rng.choice([0, 1]))
    for field, value in zip((RUN, SET, POSITION), key):
        put(record, field, value)
    put(record, GRAIN, grain)
    put(record, XCOORD, x)
    put(record, YCOORD, y)
    put(record, DOSE, dose)
    return ("measurement", bytes(record))


def region(regions, zero_length=False, looks_like=None):
    """A region-of-interest record; `looks_like` (a measurement) lends it bytes 15 on."""
    record = bytearray(rng.randrange(256) for _ in range(HEADER + REGION * regions))
    if looks_like is not None:
        record[15:HEADER] = looks_like[1][15:HEADER]
    put(record, VERSION, 8)
    put(record, LENGTH, 0 if zero_length else HEADER + REGION * regions)
    put(record, POINTS, regions)
    put(record, TYPE, 128)
    return ("region", bytes(record))


def disc(key, dx, dy):
    corners = [(1, 100, 500), (10, 500, 500), (91, 100, 100), (100, 500, 100)]
    extra = [(37, 260, 420), (64, 700, 90), (12, 180, 460)]
    records = [measurement(key, g, x + dx, y + dy, 1.0 + g / 8) for g, x, y in corners + extra]
    records.insert(2, measurement(key, 0, 0, 0, 9.5))  # a whole-disc record in the group
    return records


def camera_file():
    a, b, c = (1, 1, 4), (1, 2, 7), (3, 1, 4)
    da, db, dc = disc(a, 0, 0), disc(b, 40, -30), disc(c, 900, 900)
    return ([region(2), region(1, zero_length=True)] + da[:3] +
            [region(1, looks_like=measurement(a, 91, -800, 800, 3.0))] + da[3:] +
            [region(3, zero_length=True, looks_like=measurement(b, 1, 0, 0, 3.0))] + db[:5] +
            [region(1, zero_length=True, looks_like=measurement((9, 9, 9), 5, 0, 0, 1.0))] +
            db[5:] + dc + [region(2, looks_like=measurement(c, 37, 260, 420, 4.0))])


def factor(row, column):
    return 1 + row / 1000 + column / 1e6


def matrix_file(path):
    lines = ["header %d" % i for i in range(6)]
    for r in range(119):
        lines.append("r%d," % r + "".join("%.6f," % factor(r, c) for c in range(119)))
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")


def field(record, f):
    offset, fmt = f
    return struct.unpack_from(fmt, record, offset)[0]


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def expected_doses(records):
    """The corrected dose of every measurement record, by the correction's rules."""
    measurements = [r for kind, r in records if kind == "measurement"]
    doses, geometry = [], None
    for i, r in enumerate(measurements):
        key = tuple(field(r, f) for f in (RUN, SET, POSITION))
        if field(r, GRAIN) == 1:
            corners = {}
            for s in measurements[i:]:
                if tuple(field(s, f) for f in (RUN, SET, POSITION)) != key:
                    break
                if field(s, GRAIN) in (1, 10, 91, 100):
                    corners[field(s, GRAIN)] = (field(s, XCOORD), field(s, YCOORD))
            (x1, y1), (x10, y10), (x91, y91), (x100, y100) = (corners[g] for g in (1, 10, 91, 100))
            side = lambda p, q: ((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2) ** 0.5
            m1 = (side((x1, y1), (x10, y10)) + side((x91, y91), (x100, y100))) / 2
            m2 = (side((x1, y1), (x91, y91)) + side((x10, y10), (x100, y100))) / 2
            geometry = ((m1 + m2) / 2, round((x1 + x10 + x91 + x100) / 4),
                        round((y1 + y10 + y91 + y100) / 4))
        dose = field(r, DOSE)
        if field(r, GRAIN) != 0 and field(r, POINTS) != 0:
            spacing, cx, cy = geometry
            scale = 63.78 / spacing
            column = min(max(round(scale * (field(r, XCOORD) - cx) + 59), 0), 118)
            row = min(max(round(scale * (cy - field(r, YCOORD)) + 59), 0), 118)
            dose = f32(dose * factor(row, column))
        doses.append(dose)
    return doses


def correct(cli, matrix, path):
    return subprocess.run([cli, "correct", "--matrix", matrix, path], capture_output=True,
                          text=True, env=dict(os.environ, LC_ALL="C"))


def check(condition, what):
    if not condition:
        print("FAILED: " + what)
        sys.exit(1)


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        matrix = os.path.join(folder, "m.csv")
        matrix_file(matrix)
        records = camera_file()
        with_regions = os.path.join(folder, "camera.binx")
        without = os.path.join(folder, "plain.binx")
        for path, kinds in ((with_regions, ("measurement", "region")), (without, ("measurement",))):
            with open(path, "wb") as f:
                f.write(b"".join(r for kind, r in records if kind in kinds))
        runs = [correct(cli, matrix, path) for path in (with_regions, without)]
        for path, ran in zip((with_regions, without), runs):
            check(ran.returncode == 0 and ran.stderr == "", "%s: %s" % (path, ran.stderr))
        regions = sum(kind == "region" for kind, _ in records)
        check("\n21 single-grain records corrected in 3 disc groups, %d records copied "
              "unchanged\n" % (3 + regions) in runs[0].stdout, "summary: " + runs[0].stdout)
        out_with = open(os.path.join(folder, "camera_UniCorr.binx"), "rb").read()
        out_without = open(os.path.join(folder, "plain_UniCorr.binx"), "rb").read()
        check(len(out_with) == sum(len(r) for _, r in records), "corrected file's length")
        doses, at, corrected = expected_doses(records), 0, []
        for kind, r in records:
            got = out_with[at:at + len(r)]
            if kind == "region":
                check(got == r, "region-of-interest record at byte %d changed" % at)
            else:
                check(got[:DOSE[0]] + got[DOSE[0] + 4:] == r[:DOSE[0]] + r[DOSE[0] + 4:],
                      "record at byte %d changed outside its dose field" % at)
                check(field(got, DOSE) == doses[len(corrected)],
                      "record at byte %d: dose %r, expected %r" %
                      (at, field(got, DOSE), doses[len(corrected)]))
                corrected.append(got)
            at += len(r)
        check(b"".join(corrected) == out_without, "measurement records differ from the file "
              "without region-of-interest records")
        check(sum(a != b for a, b in zip(doses, (field(r, DOSE) for k, r in records
                                                 if k == "measurement"))) == 21,
              "every single-grain dose changed")

        # Refused, with nothing written.
        bad_length = bytearray(region(2)[1])
        put(bad_length, LENGTH, HEADER + 2 * REGION + 4)
        v3 = bytearray(rng.randrange(256) for _ in range(272))
        struct.pack_into("<HHIH", v3, 0, 3, 272, 0, 0)
        first = b"".join(r for _, r in records[2:5])
        for name, data, message in (
                ("bad.binx", first + bad_length,
                 "Invalid record at byte %d: RecordLength 1519 does not match PointCount 2 "
                 "(expected 515)" % len(first)),
                ("joined.bin", bytes(v3) + records[2][1],
                 "the file's first record is version 3, the record at byte 272 is version 8: "
                 "files that join several versions cannot be corrected; split it or export it "
                 "again")):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            before = sorted(os.listdir(folder))
            ran = correct(cli, matrix, path)
            check(ran.returncode == 1, name + " was not refused")
            # The exact message, then its hint on a line of its own.
            lines = ran.stderr.split("\n")
            check(len(lines) == 3 and lines[0] == "%s: %s" % (path, message)
                  and lines[1].startswith("%s: hint: " % path) and lines[2] == "",
                  name + ": " + ran.stderr)
            check(sorted(os.listdir(folder)) == before, name + ": something was written")
    print("camera file corrected and refusals checked")


if __name__ == "__main__":
    main()
