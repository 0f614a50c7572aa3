#!/usr/bin/env python3
"""build-matrix and check-matrix on calibration measurements written by
calibration_generator.py (not by kalvenor-demo): data files of versions 3, 4, 6, 7
and 8, discs offset and turned, doses tables spelled as other labs spell them.
build-matrix must recover each field within the accuracy it promises and state
honest uncertainties; check-matrix must pass the right matrix and flag a wrong, a
turned and a mirrored one (exit status 3).

    test_other_generators.py BIN_DIR    (holding kalvenor-cli)
"""

import math
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calibration_generator as gen  # noqa: E402

BIN_DIR = None
# The cells the grain grid covers (its outer holes lie 31.89 cells from the centre).
GRID = range(28, 91)


def cli(*args, cwd):
    return subprocess.run([os.path.join(BIN_DIR, "kalvenor-cli"), *args], cwd=cwd,
                          capture_output=True, text=True, env={"LC_ALL": "C"})


def matrix_values(path):
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")[6:125]
    return [[float(v) for v in line.split(",")[1:120]] for line in lines]


def write_matrix(path, header_from, values):
    with open(header_from, encoding="utf-8", newline="") as f:
        header = f.read().split("\r\n")[:6]
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(header) + "\r\n")
        for r, row in enumerate(values):
            f.write(f"row {r}," + "".join(repr(v) + "," for v in row) + "\r\n")


class OtherGenerators(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kalvenor-other-gen-")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.folder], check=True)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def build(self, field, version, table, **measure):
        """Measures `field`, builds the matrix from it and compares it with the truth.
        Returns the build's stdout, the RMS relative error and the RMS of the errors
        over the stated uncertainties, over the grid's cells."""
        data, grains = gen.measure(field, version=version, **measure)
        self.write("cal.bin", data)
        self.write("de.csv", gen.doses_table(grains, **table))
        r = cli("build-matrix", "--calibration", "cal.bin", "--doses", "de.csv", "--output", "m.csv",
                cwd=self.folder)
        self.assertEqual(r.returncode, 0, r.stderr)
        built = matrix_values(os.path.join(self.folder, "m.csv"))
        stated = matrix_values(os.path.join(self.folder, "m_uncertainty.csv"))
        truth = field.normalised()
        relative, z = [], []
        for row in GRID:
            for column in GRID:
                t = truth(row, column)
                relative.append((built[row][column] - t) / t)
                # Where the normalisation pins the factor (a linear surface's centre),
                # error and uncertainty are both rounding: such cells say nothing.
                if stated[row][column] > 1e-6:
                    z.append((built[row][column] - t) / stated[row][column])
        rms = lambda values: math.sqrt(sum(v * v for v in values) / len(values))
        # None where no cell has an uncertainty to compare with (a uniform field).
        return r.stdout, rms(relative), rms(z) if z else None, max(abs(v) for v in relative)

    def test_noise_free_fields_come_back(self):
        table = {"columns": ["RUN", "POSITION", "GRAIN", "DE", "DE.ERROR"]}
        for name, field, version, tolerance in (
                ("uniform", gen.Field("uniform"), 3, 1e-9),
                ("linear", gen.Field("linear", 0.08), 6, 1e-9),
                ("radial", gen.Field("radial", -0.15), 8, 0.005),
                ("bump", gen.Field("bump", 0.08), 4, 0.005)):
            with self.subTest(field=name, version=version):
                _, _, _, largest = self.build(field, version, table, scatter=0, discs=3)
                print(f"noise-free {name}, version {version}: largest relative error {largest:.2e}")
                self.assertLess(largest, tolerance)

    def test_noisy_fields_are_recovered_with_honest_uncertainties(self):
        cases = (
            ("linear", gen.Field("linear", 0.08), 8, {"columns": ["RUN", "POS", "GRAIN", "DE", "DE_ERR"]}, 1),
            ("radial", gen.Field("radial", -0.15), 7,
             {"columns": ["set", "position", "grain", "de", "de.error"], "separator": ";", "decimal_comma": True}, 2),
            ("bump", gen.Field("bump", 0.08), 4,
             {"columns": [None, "Pos", "Grain", "De", None], "errors": False}, 1),
            ("uniform", gen.Field("uniform"), 3,
             {"columns": ["Run", "POSITION", "GRAIN", "DE", "DE_ERROR"], "separator": ";", "decimal_comma": True}, 2),
        )
        squares, count = 0.0, 0
        for name, field, version, table, runs in cases:
            with self.subTest(field=name, version=version):
                out, rms, rms_z, _ = self.build(field, version, table, scatter=0.07, discs=10, seed=11, runs=runs)
                loo = next(l for l in out.splitlines() if l.startswith("Leave-one-out residuals:"))
                print(f"7 % scatter, {name}, version {version}: RMS relative error {100 * rms:.2f} %, "
                      f"RMS (built - true) / stated uncertainty {rms_z}; {loo}")
                self.assertLess(rms, 0.015)
                if rms_z is not None:
                    self.assertLess(rms_z, 3.0)
                    squares += rms_z * rms_z
                    count += 1
        # Over the fields together the errors match the stated uncertainties.
        overall = math.sqrt(squares / count)
        print(f"RMS (built - true) / stated uncertainty over the fields: {overall:.2f}")
        self.assertGreater(overall, 0.3)
        self.assertLess(overall, 1.8)

    def test_check_passes_the_right_matrix_and_flags_wrong_turned_and_mirrored_ones(self):
        field = gen.Field("linear", 0.12)
        data, grains = gen.measure(field, version=7, scatter=0.07, discs=10, seed=5)
        self.write("cal.binx", data)
        self.write("de.csv", gen.doses_table(grains, ["RUN", "POS", "GRAIN", "DE", "DE_ERR"]))
        # The true field as a matrix: right by construction.
        truth = field.normalised()
        right = [[truth(r, c) for c in range(119)] for r in range(119)]
        r = cli("build-matrix", "--calibration", "cal.binx", "--doses", "de.csv", "--output", "built.csv",
                cwd=self.folder)
        self.assertEqual(r.returncode, 0, r.stderr)
        header = os.path.join(self.folder, "built.csv")
        matrices = {
            "right.csv": (right, 0, None),
            "built.csv": (matrix_values(header), 0, None),
            "flat.csv": ([[1.0] * 119 for _ in range(119)], 3, None),
            "turned.csv": ([[right[118 - c][r] for c in range(119)] for r in range(119)], 3, "turned"),
            "mirrored.csv": ([row[::-1] for row in right], 3, "mirrored left to right"),
        }
        for name, (values, status, better) in matrices.items():
            with self.subTest(matrix=name):
                if name != "built.csv":
                    write_matrix(os.path.join(self.folder, name), header, values)
                c = cli("check-matrix", "--matrix", name, "--calibration", "cal.binx", "--doses", "de.csv",
                        cwd=self.folder)
                verdict = c.stdout.splitlines()[-1] if c.stdout else c.stderr
                print(f"{name}: exit {c.returncode}: {verdict}")
                self.assertEqual(c.returncode, status, c.stdout[-2000:] + c.stderr)
                if better:
                    self.assertIn(better, verdict)
                    self.assertIn("explains the data clearly better", verdict)
                else:
                    self.assertNotIn("clearly better", verdict)


if __name__ == "__main__":
    BIN_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
