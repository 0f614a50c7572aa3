#!/usr/bin/python3
"""Makes a version 8 data file whose first disc group is grown to a given size: the
records of the demo file's first grain-1 group get longer data blocks until the
group holds at least that many bytes. With --alone the file is that group and
nothing else, so the group spans the whole file.

    grown_group.py DEMO_V8_BIN OUT --group-bytes N [--alone]

Such groups are larger than the slices a browser reads, and than the pass's
buffers, so the pass looks far ahead through them and comes back.
"""

import argparse
import struct

HEADER = 507
# Version 8 fields: (offset, struct format).
RECORD_LENGTH = (2, "<i")
POINT_COUNT = (10, "<i")
KEY = (15, "<hhh")  # run, set, position
GRAIN = (21, "<H")


def field(data, at, spec):
    values = struct.unpack_from(spec[1], data, at + spec[0])
    return values if len(values) > 1 else values[0]


def records(data):
    """(offset, length) of each record."""
    out, at = [], 0
    while at < len(data):
        length = field(data, at, RECORD_LENGTH)
        out.append((at, length))
        at += length
    return out


def grown(data, group_bytes, alone=False):
    """The file with its first disc group grown to at least `group_bytes` bytes."""
    all_records = records(data)
    first = next(i for i, (at, _) in enumerate(all_records)
                 if field(data, at, GRAIN) == 1 and field(data, at, POINT_COUNT) != 0)
    key = field(data, all_records[first][0], KEY)
    last = first
    while last + 1 < len(all_records) and field(data, all_records[last + 1][0], KEY) == key:
        last += 1
    group = all_records[first:last + 1]
    with_data = [r for r in group if field(data, r[0], POINT_COUNT) != 0]
    now = sum(length for _, length in group)
    extra_points = max(0, -(-(group_bytes - now) // (4 * len(with_data))))

    out = bytearray()
    if not alone:
        out += data[:all_records[first][0]]
    pattern = bytes(i % 251 for i in range(4 * extra_points + 251))
    for k, (at, length) in enumerate(group):
        points = field(data, at, POINT_COUNT)
        if points == 0:
            out += data[at:at + length]
            continue
        header = bytearray(data[at:at + HEADER])
        struct.pack_into(RECORD_LENGTH[1], header, RECORD_LENGTH[0], length + 4 * extra_points)
        struct.pack_into(POINT_COUNT[1], header, POINT_COUNT[0], points + extra_points)
        out += header + data[at + HEADER:at + length] + pattern[k % 251:k % 251 + 4 * extra_points]
    if not alone:
        end = all_records[last][0] + all_records[last][1]
        out += data[end:]
    return bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("demo")
    parser.add_argument("out")
    parser.add_argument("--group-bytes", type=int, required=True)
    parser.add_argument("--alone", action="store_true")
    args = parser.parse_args()
    with open(args.demo, "rb") as f:
        data = f.read()
    with open(args.out, "wb") as f:
        f.write(grown(data, args.group_bytes, args.alone))


if __name__ == "__main__":
    main()
