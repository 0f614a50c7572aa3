"""Calibration measurements of a known source field, written straight from the BIN
record layouts (versions 3, 4, 6, 7 and 8) and a doses table in a lab's spelling,
for testing build-matrix and check-matrix on data that kalvenor-demo did not make.

The discs sit with random offsets and small turns. Each grain's place in the matrix
is where the correction looks it up: its coordinates relative to the centre of the
disc's four corner grains, scaled by their mean spacing. The source's relative dose
rate at that place is the field's value there; a grain's equivalent dose is the
gamma dose over that rate (times the source's absolute rate), scattered.
"""

import math
import random
import struct

CELLS_ACROSS_CORNERS = 63.78
CENTRE_CELL = 59.0
HOLE_PITCH = 600  # coordinate units between neighbouring holes (um)

# Byte offsets of the fields the correction reads, per header size, and the struct
# codes of their types (little-endian, unpacked).
LAYOUTS = {
    272: {"version": (0, "H"), "length": (2, "H"), "points": (6, "H"), "position": (33, "B"),
          "run": (34, "B"), "set": (208, "B"), "grain": (210, "H"), "x": (23, "h"), "y": (25, "h"),
          "dose": (68, "f")},
    447: {"version": (0, "H"), "length": (2, "i"), "points": (10, "i"), "run": (14, "h"),
          "set": (16, "h"), "position": (18, "h"), "grain": (20, "H"), "x": (24, "h"), "y": (26, "h"),
          "dose": (359, "f")},
    507: {"version": (0, "H"), "length": (2, "i"), "points": (10, "i"), "run": (15, "h"),
          "set": (17, "h"), "position": (19, "h"), "grain": (21, "H"), "x": (25, "h"), "y": (27, "h"),
          "dose": (360, "f")},
}
HEADER_SIZE = {3: 272, 4: 272, 6: 447, 7: 447, 8: 507}
POINTS = 8


def record(version, fields):
    size = HEADER_SIZE[version]
    header = bytearray(size)
    values = dict(fields, version=version, length=size + 4 * POINTS, points=POINTS)
    for name, (offset, code) in LAYOUTS[size].items():
        struct.pack_into("<" + code, header, offset, values.get(name, 0))
    data = struct.pack("<%di" % POINTS, *range(100, 100 + POINTS))
    return bytes(header) + data


class Field:
    """A relative dose rate over the disc, by cell place (row, column)."""

    def __init__(self, kind, amount=0.0):
        self.kind, self.amount = kind, amount

    def __call__(self, row, column):
        u = (column - CENTRE_CELL) / 32.0
        v = (CENTRE_CELL - row) / 32.0
        a = self.amount
        if self.kind == "uniform":
            return 1.0
        if self.kind == "linear":
            return 1.0 + a * u - 0.6 * a * v
        if self.kind == "radial":
            return 1.0 + a * (u * u + v * v)
        if self.kind == "bump":
            # 2 mm wide (standard deviation 1 mm), a little off the centre.
            sigma = 1.0 / (HOLE_PITCH / 1000.0) * CELLS_ACROSS_CORNERS / 9.0
            dr, dc = row - (CENTRE_CELL - 8.0), column - (CENTRE_CELL + 10.0)
            return 1.0 + a * math.exp(-(dr * dr + dc * dc) / (2.0 * sigma * sigma))
        raise ValueError(self.kind)

    def normalised(self):
        """The field over its mean at the 100 holes' nominal places, as a matrix is."""
        pitch = CELLS_ACROSS_CORNERS / 9.0
        mean = sum(self(CENTRE_CELL + (i - 4.5) * pitch, CENTRE_CELL + (j - 4.5) * pitch)
                   for i in range(10) for j in range(10)) / 100.0
        return lambda row, column: self(row, column) / mean


def measure(field, version=8, discs=10, scatter=0.07, seed=1, runs=1, holes_missing=()):
    """The calibration data file's bytes and the grains: dicts of run, set,
    position, grain, de, de_error (for the doses table)."""
    rng = random.Random(seed)
    gamma = 40.0   # Gy
    rate = 0.1     # Gy per unit of the dose field at relative rate 1
    out, grains = [], []
    for disc in range(discs):
        # Discs measured in more than one group at a position differ in run and set.
        run = 1 + disc % runs
        disc_set = run
        position = 1 + disc // runs
        centre_x = 9000 + rng.randint(-80, 80)
        centre_y = 9000 + rng.randint(-80, 80)
        turn = math.radians(rng.gauss(0.0, 2.0))
        corners = {}
        placed = []
        for grain in range(1, 101):
            grid_row, grid_column = (grain - 1) // 10, (grain - 1) % 10
            # Grain 1 at the smallest x and the largest y.
            lx = (grid_column - 4.5) * HOLE_PITCH
            ly = (4.5 - grid_row) * HOLE_PITCH
            x = round(centre_x + lx * math.cos(turn) - ly * math.sin(turn))
            y = round(centre_y + lx * math.sin(turn) + ly * math.cos(turn))
            placed.append((grain, x, y))
            if grain in (1, 10, 91, 100):
                corners[grain] = (x, y)
        # The correction's geometry of the disc, from its corner grains.
        (x1, y1), (x10, y10), (x91, y91), (x100, y100) = (corners[g] for g in (1, 10, 91, 100))
        side = lambda ax, ay, bx, by: math.hypot(ax - bx, ay - by)
        spacing = ((side(x1, y1, x10, y10) + side(x91, y91, x100, y100)) / 2 +
                   (side(x1, y1, x91, y91) + side(x10, y10, x100, y100)) / 2) / 2
        cx = round((x1 + x10 + x91 + x100) / 4)
        cy = round((y1 + y10 + y91 + y100) / 4)
        scale = CELLS_ACROSS_CORNERS / spacing
        for grain, x, y in placed:
            out.append(record(version, {"run": run, "set": disc_set, "position": position, "grain": grain,
                                        "x": x, "y": y, "dose": 10.0}))
            if grain in holes_missing:
                continue
            row = scale * (cy - y) + CENTRE_CELL
            column = scale * (x - cx) + CENTRE_CELL
            de = gamma / (rate * field(row, column))
            noisy = de * math.exp(rng.gauss(0.0, scatter)) if scatter else de
            grains.append({"run": run, "set": disc_set, "position": position, "grain": grain, "de": noisy,
                           "de_error": max(scatter, 1e-6) * noisy})
    return b"".join(out), grains


def doses_table(grains, columns, separator=",", decimal_comma=False, errors=True):
    """The doses table with the header spelled `columns`: names for run (or set),
    position, grain, de and de_error in that order, None to leave one out."""
    keys = ["run", "position", "grain", "de", "de_error"]
    chosen = [(name, key) for name, key in zip(columns, keys) if name and (errors or key != "de_error")]
    lines = ["ID" + separator + separator.join(name for name, _ in chosen)]
    for i, g in enumerate(grains):
        cells = [str(i + 1)]
        for _, key in chosen:
            value = g["set"] if key == "run" and columns[0].lower() == "set" else g[key]
            text = repr(value) if isinstance(value, float) else str(value)
            cells.append(text.replace(".", ",") if decimal_comma else text)
        lines.append(separator.join(cells))
    return ("\r\n".join(lines) + "\r\n").encode()
