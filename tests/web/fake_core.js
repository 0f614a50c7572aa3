// FAKE core for developing and testing the page without the WebAssembly build.
// It has the shape of the JavaScript API over the core (web/API.md) but none of its
// rules: it reads a matrix file in a simple way, copies data files unchanged, and
// makes up disc groups, positions and a small report from the file's size. Pages
// built with it say so (meta kalvenor-core = "fake"), and the browser tests then
// skip every comparison with kalvenor-cli.
"use strict";

(function (root) {
    const Types = typeof KalvenorTypes !== "undefined" ? KalvenorTypes : require("../../web/types.js");
    const SIZE = 119;
    const SLICE = 1 << 20;
    // Makes a pass cost some time, like the real one, so cancelling can be tried.
    const BUSY_MS_PER_SLICE = 2;

    function busy(ms) {
        const until = Date.now() + ms;
        while (Date.now() < until) {
            // wait
        }
    }

    function read_matrix(bytes, separator) {
        let text = new TextDecoder("utf-8").decode(bytes);
        if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
        const lines = text.split(/\r\n|\n|\r/);
        const values = new Float64Array(SIZE * SIZE);
        for (let r = 0; r < SIZE; ++r) {
            const line = lines[6 + r];
            if (line === undefined) return Types.matrixRefused("line " + (7 + r) + ": missing row", "file", "matrix_too_short");
            const fields = line.split(",");
            for (let c = 0; c < SIZE; ++c) {
                const field = fields[1 + c];
                const text_value = field === undefined ? "" : field.replace(separator, ".");
                if (!/^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/.test(text_value)) {
                    return Types.matrixRefused(
                        "line " + (7 + r) + ": '" + (field || "") + "' is not a valid floating point value", "file",
                        "invalid_value");
                }
                values[r * SIZE + c] = Number(text_value);
            }
        }
        let min = { value: Infinity }, max = { value: -Infinity }, sum = 0;
        values.forEach((v, i) => {
            sum += v;
            if (v < min.value) min = { value: v, row: Math.floor(i / SIZE), column: i % SIZE };
            if (v > max.value) max = { value: v, row: Math.floor(i / SIZE), column: i % SIZE };
        });
        const mean = sum / values.length, centre = values[59 * SIZE + 59];
        return { ok: true, error: "", errorOrigin: null, errorCode: null, hint: "", values, min, max, mean, centre,
                 summary: "Minimum: " + min.value + "\nMaximum: " + max.value + "\nMean: " + mean +
                          "\nCentre cell (59, 59): " + centre + "\n" };
    }

    function made_up_geometry(size) {
        // A deterministic pseudo-random sequence from the file's size.
        let seed = (size % 2147483647) || 1;
        const next = () => (seed = (seed * 48271) % 2147483647) / 2147483647;
        const discs = [], positions = [];
        for (let pos = 1; pos <= 12; ++pos) positions.push({ position: pos, discs: [] });
        for (let run = 1; run <= 7; ++run) {
            for (let pos = 1; pos <= 12; ++pos) {
                const cx = 5000 + (next() - 0.5) * 20 + (pos === 5 && run === 3 ? 60 : 0);
                const cy = 5000 + (next() - 0.5) * 20;
                const a = 0.2 + (next() - 0.5) * 0.1;
                positions[pos - 1].discs.push({ run, set: run <= 4 ? 1 : 2, x: cx, y: cy, a });
                const grains = [];
                for (let g = 1; g <= 100; ++g) {
                    const i = (g - 1) % 10, j = Math.floor((g - 1) / 10);
                    grains.push(g, 30 + j * 6 + Math.round(next()), 30 + i * 6 + Math.round(next()));
                }
                discs.push({ run, set: 1, position: pos, offset: 0, centreX: Math.round(cx), centreY: Math.round(cy),
                             cornerSpacing: 5000, grains: Int16Array.from(grains) });
            }
        }
        return { discs, positions };
    }

    // Statistics of the same shape as the real ones (the FAKE numbers are no
    // statistics at all), with position 5 an outlier through its run 3.
    function made_up_statistics(name, positions) {
        const spread = { mean: 0, se: 0, sd: 0 };
        return {
            positions: positions.map((p) => {
                const outlier = p.position === 5;
                const title = outlier ? "[P5]" : "P" + p.position;
                const labels = p.discs.map((d) => "R" + d.run + " S" + d.set);
                return {
                    position: p.position,
                    outlier,
                    discs: p.discs,
                    differences: p.discs.slice(1).map((d, i) => d.a - p.discs[i].a),
                    statistics: {
                        x: spread, y: spread, angle: spread, diff: spread, t: null, p: null,
                        outlierTest: { critical: 2.097, x: { ratio: outlier ? 2.3 : 1, disc: 2, outlier },
                                       y: { ratio: 1, disc: 0, outlier: false } },
                    },
                    lines: [
                        ["", "", "", "p-value", "t-stat", "N", "Mean", "SE", "SD", "", ...labels],
                        [title, "x", "", "", "", String(p.discs.length), "", "", "", "",
                         ...p.discs.map((d) => String(Math.round(d.x)))],
                        ["", "y", "", "", "", String(p.discs.length), "", "", "", "",
                         ...p.discs.map((d) => String(Math.round(d.y)))],
                        ["", "angle", "", "", "", String(p.discs.length), "", "", "", "",
                         ...p.discs.map((d) => d.a.toFixed(2))],
                        ["", "1st diff angle", "", "", "", "", "", "", "", ""],
                    ],
                };
            }),
            overall: { count: 0, mean: 0, se: 0, sd: 0, t: null, p: null,
                       lines: [["BIN file: " + name], ["", "", "", "FAKE statistics"],
                               ["", "", "", "p-value", "t-stat", "N", "Mean", "SE", "SD"],
                               ["", "", "", "", "", "0", "", "", ""]] },
        };
    }

    // The report's text from its lines, as the real core joins them.
    function report_text(statistics) {
        const quoted = (item) => (/[\x00-\x20",]/.test(item) ? '"' + item.replace(/"/g, '""') + '"' : item);
        const lines = statistics.overall.lines.map((items) => items.join(","));
        lines.push("");
        for (const p of statistics.positions) {
            lines.push(...p.lines.map((items) => items.map(quoted).join(",")), "");
        }
        return lines.join("\r\n") + "\r\n";
    }

    // Corrects as the core's startCorrection does: a reader that answers null has not
    // got the bytes yet, the pass then waits, and resume() goes on where it stopped.
    function start_correction(job) {
        const stem = job.name.replace(/\.[^.]*$/, "");
        let names = null;
        let offset = 0;
        const go_on = () => {
            if (names === null) {
                const head = job.read(0, Math.min(2, job.size), Math.min(2, job.size));
                if (head === null) return waiting;
                const version = head.length === 2 ? head[0] | (head[1] << 8) : 0;
                names = { correctedName: stem + "_UniCorr" + (version === 3 || version === 4 ? ".BIN" : ".binx"),
                          reportName: stem + "_UniCorr_statistics.csv", factorsName: stem + "_UniCorr_factors.csv" };
                if (![3, 4, 6, 7, 8].includes(version)) {
                    return Types.correctionEnded("failed", "Bin file Version  " + version + " is not supported", "file", names,
                                                 "unsupported_version");
                }
                if (job.outputs) job.outputs({ ...names });
            }
            while (offset < job.size) {
                const n = Math.min(SLICE, job.size - offset);
                const bytes = job.read(offset, n, n);
                if (bytes === null) return waiting;
                job.write(bytes.subarray(0, n));
                offset += n;
                busy(BUSY_MS_PER_SLICE);
                if (job.progress) job.progress(offset, job.size);
                if (job.cancelled && job.cancelled()) return Types.correctionEnded("cancelled", "", null, names);
            }
            return finished(job, names);
        };
        const waiting = { state: "waiting", resume: go_on, drop: () => Types.correctionEnded("cancelled", "", null) };
        return go_on();
    }

    // Its reader never answers null: it runs to its end.
    function correct(job) {
        return start_correction(job);
    }

    function finished(job, names) {
        const made_up = made_up_geometry(job.size);
        const result = Types.correctionEnded("done", "", null, names);
        const summary = "FAKE: " + made_up.discs.length + " disc groups (nothing was corrected)";
        result.errorOrigin = null;
        result.stdout = ["Dose field corrected bin-file " + names.correctedName + " succesfully stored", summary];
        result.summary = { corrected: 0, groups: made_up.discs.length, unchanged: 0, text: summary };
        result.discs = made_up.discs;
        if (job.statistics) {
            result.statistics = made_up_statistics(job.name, made_up.positions);
            result.report = report_text(result.statistics);
        }
        if (job.factors) result.factors = "FAKE factors\r\n";
        return result;
    }

    // Making and checking matrices needs the real core's numbers.
    const no_calibration = () => ({ ok: false, error: "The stand-in of the core makes and checks no matrices",
                                    errorOrigin: "internal", errorCode: "internal", hint: "", errorFile: "" });

    const KalvenorCore = {
        create() {
            return Promise.resolve({ readMatrix: read_matrix, correct, startCorrection: start_correction, heapBytes: () => 0,
                                     buildMatrix: no_calibration, checkMatrix: no_calibration, warmUp: () => true });
        },
    };
    if (typeof module === "object" && module.exports) module.exports = KalvenorCore;
    else root.KalvenorCore = KalvenorCore;
})(typeof self !== "undefined" ? self : this);
