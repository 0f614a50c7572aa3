// The page's worker: runs one job of the core (read a matrix, or correct one file)
// off the page's thread, with the core the page compiled once and sent along. The
// messages are the types CoreMessage first, then MatrixJob, CorrectionJob, WarmUpJob
// and SliceMessage in, SliceRequest, SpentSliceMessage, ProgressMessage,
// MatrixMessage, DiscsMessage, CorrectionMessage, WarmedMessage and FatalMessage out
// (web/types.js). types.js, the core's script and core_api.js come before this one
// in the same Blob, so `KalvenorCore` is a global here.
//
// The worker never reads the data file itself: not every engine lets a worker read
// a File the page posted (WebKit's reads end in NotReadableError), while every
// engine lets the page's own thread read it. The page reads the file in slices and
// transfers each to the worker as it asks; the pass stops when the bytes it needs
// have not come yet and goes on when they have.
"use strict";

const PROGRESS_INTERVAL_MS = 100;

// Gathers the corrected bytes into slices of `slice_bytes` (the core hands over
// pieces of 1 MiB or less): each becomes a Blob part, or, once to_page() was called,
// is transferred to the page as it is full (OutputMessage).
function collector(slice_bytes) {
    const parts = [];
    let slice = new Uint8Array(slice_bytes);
    let used = 0;
    let page = false;
    const post = (bytes) => self.postMessage({ type: "output", bytes }, bytes instanceof ArrayBuffer ? [bytes] : []);
    function flush() {
        if (used === 0) return;
        if (!page) {
            parts.push(new Blob([slice.subarray(0, used)]));
        } else {
            post(used === slice.length ? slice.buffer : slice.slice(0, used).buffer);
            slice = new Uint8Array(slice_bytes);
        }
        used = 0;
    }
    return {
        // `chunk` is valid during the call only: what is kept is copied (a Blob
        // copies its parts).
        write(chunk) {
            let from = 0;
            while (from < chunk.length) {
                const n = Math.min(slice_bytes - used, chunk.length - from);
                slice.set(chunk.subarray(from, from + n), used);
                used += n;
                from += n;
                if (used === slice_bytes) flush();
            }
        },
        to_page() {
            page = true;
            for (const part of parts.splice(0)) post(part);
        },
        // The corrected file, or null when it went to the page.
        blob() {
            flush();
            slice = null;
            return page ? null : new Blob(parts, { type: "application/octet-stream" });
        },
    };
}

// Gives the page a buffer to read the data file's next slice into.
function give_to_page(buffer) {
    /** @type {SpentSliceMessage} */
    const m = { type: "spent-slice", bytes: buffer };
    self.postMessage(m, [buffer]);
}

// A fingerprint of the data file's bytes in file order, taken from slices as they
// come (take(bytes, offset)): a slice that starts beyond the bytes taken so far is
// passed over, as the pass reads those bytes again later, after going back. Two
// lanes of multiply-and-rotate over the file's 32-bit words, 64 bits in all: made to
// tell a file rewritten while it was read, not to stand against an attacker.
function fingerprint(limit = Infinity) {
    let h1 = 0x2545f491, h2 = 0x6c078965;
    let at = 0;        // bytes taken
    let word = 0;      // the bytes of a word begun, at their places
    let scratch = null;

    function mix(w) {
        h1 = Math.imul(h1 ^ w, 0x9e3779b1);
        h1 = (h1 << 13) | (h1 >>> 19);
        h2 = Math.imul(h2 + w, 0x85ebca77);
        h2 ^= h2 >>> 15;
    }

    function byte_at(b) {
        word |= b << (8 * (at % 4));
        if (at % 4 === 3) {
            mix(word);
            word = 0;
        }
        ++at;
    }

    function take(bytes, offset) {
        if (offset + bytes.length > limit) bytes = bytes.subarray(0, Math.max(0, limit - offset));
        const end = offset + bytes.length;
        if (offset > at || end <= at) return;
        let i = at - offset;
        while (i < bytes.length && at % 4 !== 0) byte_at(bytes[i++]);
        const words = Math.floor((bytes.length - i) / 4);
        if (words > 0) {
            let view;
            if ((bytes.byteOffset + i) % 4 === 0) {
                view = new Int32Array(bytes.buffer, bytes.byteOffset + i, words);
            } else {
                if (!scratch || scratch.length < words) scratch = new Int32Array(words);
                new Uint8Array(scratch.buffer, 0, words * 4).set(bytes.subarray(i, i + words * 4));
                view = scratch;
            }
            for (let k = 0; k < words; ++k) mix(view[k]);
            i += words * 4;
            at += words * 4;
        }
        while (i < bytes.length) byte_at(bytes[i++]);
    }

    return { take, taken: () => at, value: () => [h1 ^ word, h2, at].join(":") };
}

// The data file as the page sends it: slices asked for in file order from where
// the pass reads, at most `ahead` at a time (the pass works through one while the
// page reads the next). `on_arrival` is called when a slice the pass waits for has
// come. With `give_back`, the page reads into a slice's buffer again once the pass
// is through it; elsewhere the buffer goes with the worker, and not to the page's
// own collector, which may run late.
function fed_file(size, slice_bytes, ahead, give_back, on_arrival, take = null) {
    let stream = 0;       // the run of slices asked for; a jump starts another
    let next_ask = 0;     // the offset of the next slice to ask for
    let asked = 0;        // slices asked for and not come yet
    let asked_bytes = 0;  // and their bytes
    const held = [];      // slices come and not passed yet, in file order: { offset, bytes }
    let waiting = false;  // the pass waits for a slice
    let failure = null;   // the page could not read the file
    let changed = false;  // because it changed after it was chosen
    let on_hold = false;  // the pass waits for word from the page (release())

    function spent({ bytes }) {
        if (give_back) give_to_page(bytes.buffer);
    }

    function ask_ahead() {
        while (asked + held.length < ahead && next_ask < size) {
            const length = Math.min(slice_bytes, size - next_ask);
            /** @type {SliceRequest} */
            const request = { type: "slice-request", stream, offset: next_ask, length };
            self.postMessage(request);
            next_ask += length;
            asked_bytes += length;
            ++asked;
        }
    }

    /** @param {SliceMessage} m */
    function arrived(m) {
        if (m.stream !== stream) {
            // Asked for before a jump: its buffer goes back all the same.
            if (m.bytes && give_back) give_to_page(m.bytes);
            return;
        }
        --asked;
        asked_bytes -= m.length;
        if (m.error !== null) {
            failure = m.error;
            changed = changed || m.changed;
        } else {
            if (take) take(new Uint8Array(m.bytes, 0, m.length), m.offset);
            held.push({ offset: m.offset, bytes: new Uint8Array(m.bytes, 0, m.length) });
            held.sort((a, b) => a.offset - b.offset);
        }
        if (waiting) {
            waiting = false;
            on_arrival();
        }
    }

    // At least `least` and at most `most` bytes at `offset`, or null when they have
    // not come yet.
    function read(offset, least, most) {
        if (failure !== null) return new Uint8Array(0);  // "Stream read error"
        if (on_hold) {
            waiting = true;
            return null;
        }
        while (held.length > 0 && held[0].offset + held[0].bytes.length <= offset) spent(held.shift());
        ask_ahead();
        // Held or coming: the file from `low` to `next_ask`.
        const low = held.length > 0 ? held[0].offset : next_ask - asked_bytes;
        if (offset < low || offset >= next_ask) {
            // The pass jumped (it looks far ahead in a large disc group, and back).
            ++stream;
            held.splice(0).forEach(spent);
            asked = 0;
            asked_bytes = 0;
            next_ask = offset;
            ask_ahead();
        }
        let have = 0;
        for (let i = 0; i < held.length && have < least; ++i) {
            have += held[i].bytes.length - (i === 0 ? offset - held[0].offset : 0);
        }
        if (have < least) {
            waiting = true;
            return null;
        }
        const first = held[0].bytes.subarray(offset - held[0].offset);
        if (first.length >= least) return first.subarray(0, Math.min(first.length, most));
        // The bytes asked for go on into the next slice.
        const bytes = new Uint8Array(Math.min(have, most));
        let put = 0;
        for (let i = 0; put < bytes.length; ++i) {
            const part = i === 0 ? first : held[i].bytes;
            const n = Math.min(part.length, bytes.length - put);
            bytes.set(part.subarray(0, n), put);
            put += n;
        }
        return bytes;
    }

    // The pass stops at its next read until release().
    function hold() {
        on_hold = true;
    }

    function release() {
        on_hold = false;
        if (waiting) {
            waiting = false;
            on_arrival();
        }
    }

    // Reads the file's first `length` bytes once more, in order, for `take`, then
    // calls `on_end(true)`, or `on_end(false)` when a slice could not be read.
    function read_again(length, take_again, on_end) {
        ++stream;
        held.splice(0).forEach(spent);
        asked = 0;
        asked_bytes = 0;
        next_ask = 0;
        failure = null;
        take = take_again;
        on_arrival = () => {};
        const arrived_before = arrived;
        arrived_again = (m) => {
            if (m.stream !== stream) return arrived_before(m);
            --asked;
            if (m.error !== null) {
                changed = changed || m.changed;
                on_end(false);
                return;
            }
            take(new Uint8Array(m.bytes, 0, m.length), m.offset);
            spent({ bytes: new Uint8Array(m.bytes) });
            if (m.offset + m.length >= length) on_end(true);
            else ask_ahead();
        };
        if (length === 0) on_end(true);
        else ask_ahead();
    }
    let arrived_again = null;

    return { read, arrived: (m) => (arrived_again ? arrived_again(m) : arrived(m)), hold, release,
             changed: () => changed, read_again };
}

// A table of the result as a file, made here rather than on the page: in Blink a
// new Blob waits for the browser, which may be busy with the corrected file's bytes.
function csv_file(text) {
    return new Blob([text], { type: "text/csv" });
}

/** @param {CorrectionJob} job */
function correct(core, job) {
    if (job.giveBackSlices) slice_buffers.splice(0).forEach(give_to_page);
    const out = collector(job.outputSliceBytes);
    let last_progress = 0;
    let pass = null;
    // Where the browser does not check that the slices it reads are of the file as it
    // was chosen (Gecko reads on into a file rewritten meanwhile), the bytes the pass
    // read are fingerprinted: a result is offered only when they are the file's bytes
    // as the page fingerprinted them when the file was chosen, or, where the page has
    // no such fingerprint, when a second reading after the pass agrees.
    const read_bytes = job.checkBytes ? fingerprint() : null;
    const file = fed_file(job.size, job.sliceBytes, job.slicesAhead, job.giveBackSlices, () => {
        // The core's calls are never made from inside its own: each resume is a
        // task of its own, after the message that brought the bytes.
        pass = pass.resume();
        settle();
    }, read_bytes && read_bytes.take);
    const settle = () => {
        if (pass.state === "waiting") return;
        // A pass that failed there may have failed on bytes written meanwhile: what
        // it read is compared as well.
        if (read_bytes && pass.state === "done" && job.chosenBytes) {
            const as_chosen = read_bytes.taken() === job.size && read_bytes.value() === job.chosenBytes;
            finish(as_chosen ? pass : KalvenorTypes.fileChanged());
            return;
        }
        if (read_bytes && (pass.state === "done" || (pass.state === "failed" && !file.changed()))) {
            const length = read_bytes.taken();
            const again = fingerprint(length);
            file.read_again(length, again.take, (read) => {
                const same = read && again.value() === read_bytes.value() &&
                             (pass.state !== "done" || length === job.size);
                finish(same ? pass : KalvenorTypes.fileChanged());
            });
            return;
        }
        finish(pass);
    };
    const finish = (ended) => {
        self.onmessage = null;
        pass = ended;
        const done = pass.state === "done";
        // The page takes each message in as one task of its thread, and a large
        // file's discs are most of its result (3,770 of them for 256 MiB): they go
        // in a message of their own, before the rest, so that the page's thread can
        // answer between the two.
        let result = pass;
        // The pass read no further than where the page found the file changed;
        // what it says about those bytes is beside the point.
        if (pass.state === "failed" && file.changed()) result = KalvenorTypes.fileChanged();
        if (done && pass.discs.length > 0) {
            /** @type {DiscsMessage} */
            const discs = { type: "discs", discs: pass.discs };
            self.postMessage(discs);
            result = { ...pass, discs: [] };
        }
        /** @type {CorrectionMessage} */
        const m = { type: "correction", result, corrected: done ? out.blob() : null,
                    tables: { report: done && job.statistics ? csv_file(pass.report) : null,
                              factors: done && job.factors ? csv_file(pass.factors) : null } };
        self.postMessage(m);
    };
    self.onmessage = (event) => {
        /** @type {SliceMessage|TargetMessage} */
        const m = event.data;
        if (m.type === "target") {
            if (m.toPage) out.to_page();
            file.release();
        } else {
            file.arrived(m);
        }
    };
    pass = core.startCorrection({
        name: job.name,
        size: job.size,
        read: file.read,
        write: (chunk) => out.write(chunk),
        matrix: job.matrix,
        statistics: job.statistics,
        factors: job.factors,
        decimalSeparator: job.decimalSeparator,
        // Asked for, the page says where the corrected bytes go before the first
        // of them leaves the worker: the pass waits at its next read meanwhile.
        outputs: job.askTarget ? (names) => {
            self.postMessage({ type: "outputs", names });
            file.hold();
        } : undefined,
        progress(done, total) {
            const now = performance.now();
            if (now - last_progress < PROGRESS_INTERVAL_MS) return;
            last_progress = now;
            self.postMessage({ type: "progress", done, total });
        },
        // The page cancels by ending this worker.
    });
    settle();
}

/** @param {FingerprintJob} job */
function fingerprint_file(job) {
    const bytes = fingerprint();
    const file = fed_file(job.size, job.sliceBytes, job.slicesAhead, job.giveBackSlices, () => {});
    self.onmessage = (event) => file.arrived(event.data);
    file.read_again(job.size, bytes.take, (read) => {
        self.onmessage = null;
        /** @type {FingerprintMessage} */
        const m = { type: "fingerprint", value: read ? bytes.value() : null };
        self.postMessage(m);
    });
}

// The core, being made from the module of the CoreMessage that comes first.
let made = null;
// Buffers for the page's slices of a data file (CoreMessage.sliceBuffers), made
// and used once each, one in a task of its own, while no job has come.
const slice_buffers = [];
let job_came = false;

function make_slice_buffers({ count, bytes }) {
    if (job_came || slice_buffers.length >= count) return;
    const buffer = new ArrayBuffer(bytes);
    new Uint8Array(buffer).fill(1);  // each page of it used once, here
    slice_buffers.push(buffer);
    setTimeout(() => make_slice_buffers({ count, bytes }), 0);
}

self.onmessage = async (event) => {
    /** @type {CoreMessage|MatrixJob|CorrectionJob|WarmUpJob|FingerprintJob} */
    const job = event.data;
    if (job.type === "core") {
        made = KalvenorCore.create({ module: job.module });
        made.catch(() => {});  // told with the job
        if (job.sliceBuffers) made.then(() => make_slice_buffers(job.sliceBuffers), () => {});
        return;
    }
    job_came = true;
    if (job.type === "fingerprint") {
        fingerprint_file(job);  // without the core
        return;
    }
    try {
        const core = await made;
        if (job.type === "matrix") {
            self.postMessage({ type: "matrix", result: core.readMatrix(job.bytes, job.decimalSeparator, job.name) });
        } else if (job.type === "correct") {
            correct(core, job);
        } else if (job.type === "warm-up") {
            self.postMessage({ type: "warmed", ran: core.warmUp() });
        }
    } catch (e) {
        self.postMessage({ type: "fatal", message: String((e && e.message) || e) });
    }
};
