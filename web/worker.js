// The page's worker: runs one job of the core (read a matrix, or correct one file)
// off the page's thread. The core's script comes before this one in the same Blob,
// so `KalvenorCore` is a global here.
//
// Messages in:  { type: "matrix", bytes, decimalSeparator }
//               { type: "correct", file, matrix, statistics, factors, decimalSeparator }
// Messages out: { type: "matrix", result }
//               { type: "progress", done, total }
//               { type: "result", result, blob }   (blob: the corrected file when done)
//               { type: "fatal", message }         (the core could not run at all)
"use strict";

// The corrected bytes are gathered into slices of this size before each becomes a
// Blob part: the core may hand over small pieces, and a Blob per piece would cost
// more than the copy.
const SLICE_BYTES = 1 << 20;
const PROGRESS_INTERVAL_MS = 100;

let core_promise = null;

function core() {
    if (!core_promise) core_promise = KalvenorCore.create();
    return core_promise;
}

function collector() {
    const parts = [];
    let slice = new Uint8Array(SLICE_BYTES);
    let used = 0;
    return {
        write(chunk) {
            let from = 0;
            while (from < chunk.length) {
                if (used === 0 && chunk.length - from >= SLICE_BYTES) {
                    // A whole slice or more: copy it out in one go.
                    const whole = chunk.length - from - ((chunk.length - from) % SLICE_BYTES);
                    parts.push(new Blob([chunk.subarray(from, from + whole)]));
                    from += whole;
                    continue;
                }
                const n = Math.min(SLICE_BYTES - used, chunk.length - from);
                slice.set(chunk.subarray(from, from + n), used);
                used += n;
                from += n;
                if (used === SLICE_BYTES) {
                    parts.push(new Blob([slice]));
                    slice = new Uint8Array(SLICE_BYTES);
                    used = 0;
                }
            }
        },
        blob() {
            if (used > 0) parts.push(new Blob([slice.subarray(0, used)]));
            used = 0;
            return new Blob(parts, { type: "application/octet-stream" });
        },
    };
}

// The fields of a pass's result that the page uses, copied one by one: the result
// may carry more (such as functions) than a message can hold.
const RESULT_FIELDS = ["state", "correctedName", "reportName", "factorsName", "stdout", "warnings",
                       "error", "counts", "report", "factors", "discs", "positions", "outliers"];

const MATRIX_FIELDS = ["ok", "values", "min", "max", "mean", "centre", "summary", "error"];

function plain(result, fields) {
    const copy = {};
    for (const key of fields) if (result[key] !== undefined) copy[key] = result[key];
    return copy;
}

function correct(c, msg) {
    const file = msg.file;
    const reader = new FileReaderSync();
    const out = collector();
    let last_progress = 0;
    const result = c.correct({
        name: file.name,
        size: file.size,
        read(offset, length) {
            return new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, offset + length)));
        },
        write(chunk) {
            out.write(chunk);
        },
        matrix: msg.matrix,
        statistics: msg.statistics,
        factors: msg.factors,
        decimalSeparator: msg.decimalSeparator,
        progress(done, total) {
            const now = performance.now();
            if (now - last_progress < PROGRESS_INTERVAL_MS) return;
            last_progress = now;
            self.postMessage({ type: "progress", done, total });
        },
        // Cancelling ends this worker from the page: a synchronous pass cannot
        // receive a message, so there is nothing to poll here.
        cancelled() {
            return false;
        },
    });
    const blob = result.state === "done" ? out.blob() : null;
    self.postMessage({ type: "result", result: plain(result, RESULT_FIELDS), blob });
}

self.onmessage = async (event) => {
    const msg = event.data;
    try {
        const c = await core();
        if (msg.type === "matrix") {
            self.postMessage({ type: "matrix", result: plain(c.readMatrix(msg.bytes, msg.decimalSeparator), MATRIX_FIELDS) });
        } else if (msg.type === "correct") {
            correct(c, msg);
        }
    } catch (e) {
        self.postMessage({ type: "fatal", message: String((e && e.message) || e) });
    }
};
