// The page's worker: runs one job of the core (read a matrix, or correct one file)
// off the page's thread, with the core the page compiled once and sent along. The
// messages are the types MatrixJob and CorrectionJob in, ProgressMessage,
// MatrixMessage, CorrectionMessage and FatalMessage out (web/types.js). types.js,
// the core's script and core_api.js come before this one in the same Blob, so
// `KalvenorCore` is a global here.
"use strict";

// The corrected bytes are gathered into slices of this size before each becomes a
// Blob part: the core may hand over small pieces, and a Blob per piece would cost
// more than the copy.
const SLICE_BYTES = 1 << 20;
const PROGRESS_INTERVAL_MS = 100;

function collector() {
    const parts = [];
    let slice = new Uint8Array(SLICE_BYTES);
    let used = 0;
    return {
        // `chunk` is valid during the call only: what is kept is copied (a Blob
        // copies its parts).
        write(chunk) {
            let from = 0;
            while (from < chunk.length) {
                if (used === 0 && chunk.length - from >= SLICE_BYTES) {
                    // A whole slice or more: copied out in one go.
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

// The function that reads `length` bytes at `offset` of the job's data file.
function reader_of(source) {
    if (source.kind === "file") {
        const reader = new FileReaderSync();
        const file = source.file;
        return (offset, length) => new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, offset + length)));
    }
    throw new Error("unknown kind of byte source: " + source.kind);
}

/** @param {CorrectionJob} job */
function correct(core, job) {
    const out = collector();
    let last_progress = 0;
    const result = core.correct({
        name: job.name,
        size: job.source.file.size,
        read: reader_of(job.source),
        write: (chunk) => out.write(chunk),
        matrix: job.matrix,
        statistics: job.statistics,
        factors: job.factors,
        decimalSeparator: job.decimalSeparator,
        progress(done, total) {
            const now = performance.now();
            if (now - last_progress < PROGRESS_INTERVAL_MS) return;
            last_progress = now;
            self.postMessage({ type: "progress", done, total });
        },
        // The page cancels by ending this worker: a pass that runs to its end
        // without a break cannot receive a message to poll here.
    });
    self.postMessage({ type: "correction", result, corrected: result.state === "done" ? out.blob() : null });
}

self.onmessage = async (event) => {
    const job = event.data;
    try {
        const core = await KalvenorCore.create({ module: job.module });
        if (job.type === "matrix") {
            self.postMessage({ type: "matrix", result: core.readMatrix(job.bytes, job.decimalSeparator, job.name) });
        } else if (job.type === "correct") {
            correct(core, job);
        }
    } catch (e) {
        self.postMessage({ type: "fatal", message: String((e && e.message) || e) });
    }
};
