// The page's client of the core: each job runs in a worker of its own, off the
// page's thread, and comes back as a promise; an AbortSignal cancels it by ending
// its worker. A data file is read here, on the page's thread, in slices the worker
// asks for, each transferred to it (web/file_slices.js): every engine lets the page
// read a File it was given, not every engine lets a worker read one (WebKit's
// workers get NotReadableError). The core's WebAssembly is compiled once, from the
// bytes the page carries, and every worker gets the compiled module before its job,
// so no worker decodes, compiles or fetches anything. The messages are those of
// web/types.js.
const CoreClient = (() => {
    const Types = KalvenorTypes;

    function failure_text(message) {
        return "The page's calculation core could not run (" + message + "). " +
               "Try a current version of Chrome, Edge, Firefox or Safari.";
    }

    function abort_error(signal) {
        if (signal.reason instanceof Error) return signal.reason;
        return new DOMException("The job was cancelled", "AbortError");
    }

    // How a data file moves through the worker, as suits the engine best. Making the
    // corrected file's Blob is the largest cost of a pass in the browser, and the
    // engines differ in what costs:
    // - Blink spends some 7 ms on each Blob beside 4.5 ms per MiB, so fewer, larger
    //   parts are faster there, and so are larger slices of the file;
    // - while WebKit and Gecko make a large part, the page's reads of the file's next
    //   slices stall, so small parts are faster there, and small slices, four asked
    //   for at a time, hold the page's thread up for less (a slice's read ends on it).
    // 256 MiB with statistics here, with 32 MiB parts against 4 MiB: chromium 2.9 s
    // against 3.5 s, WebKitGTK 6.7 s against 5.1 s, firefox 3.3 s against 2.6 s; with
    // 4 MiB slices against 8 MiB, WebKitGTK's longest freeze 103 ms against 147 ms
    // (median of 5), at about the same speed, and firefox 3.2 s against 3.7 s.
    // Only Blink has navigator.userAgentData (where the page counts as secure; a
    // Blink page served over plain HTTP gets the others' sizes, slower but the same
    // bytes).
    const BLINK = typeof navigator === "object" && Boolean(navigator.userAgentData);
    const FLOW = BLINK ? { sliceBytes: 16 << 20, slicesAhead: 3, outputSliceBytes: 32 << 20 }
                       : { sliceBytes: 4 << 20, slicesAhead: 4, outputSliceBytes: 4 << 20 };

    // Blink and WebKit refuse to read a slice of a file that changed after it was
    // chosen; Gecko (the engine that is neither, and reads a file's byte stream into
    // the page's buffers) reads on into the file's new bytes. There the page
    // fingerprints a file's bytes when it is chosen (fingerprint()), and the worker
    // offers a result only when the pass read those bytes (CorrectionJob.checkBytes).
    const CHECK_BYTES = !BLINK && FileSlices.GO_ROUND;

    // Corrected bytes handed to a target of the caller's and not yet written: the
    // page reads no further slice for the worker while as many are pending, so that
    // the pass never runs far ahead of a slow disc.
    const MOST_PENDING_WRITES = 2;

    const NOTHING_MADE = { corrected: null, tables: { report: null, factors: null } };

    // Whether a worker is started before its job (see create()), and how long after
    // a correction ends the worker for the next job is started.
    const KEEP_A_WORKER_READY = BLINK;
    const READY_AFTER_RESULT_MS = 1000;
    // The worker kept ready also makes the buffers the page reads the next file's
    // slices into: the system hands over a new buffer's memory page by page on its
    // first use, which on the page's thread held it up for 80 to 210 ms early in a
    // pass (reading 256 MiB into buffers used before: at most 17 ms).
    const READY_SLICE_BUFFERS = FileSlices.GO_ROUND ? { count: FLOW.slicesAhead, bytes: FLOW.sliceBytes } : null;

    function bytes_of_base64(text) {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    /**
     * @param {{ worker_source: string, wasm_base64: string }} core
     *   the worker's script, and the core's WebAssembly ("" where a stand-in of the
     *   core is built into the worker's script)
     */
    function create({ worker_source, wasm_base64 }) {
        let worker_url = null;
        let compiled = null;

        function compiled_module() {
            if (!compiled) {
                compiled = wasm_base64
                    ? Promise.resolve().then(() => WebAssembly.compile(bytes_of_base64(wasm_base64)))
                    : Promise.resolve(null);
            }
            return compiled;
        }

        // In Blink, a worker started, and its core made, before there is a job for
        // it: a job takes it and begins at once, where a new worker would first load
        // its script and make its core (some 60 to 80 ms in chromium here; the 256 MiB
        // pass took 0.2 to 0.36 s less). Each job still has a worker of its own,
        // ended with it; the next is started when a job ends, or a while after a
        // correction ends, so as not to compete with the page showing its result. In
        // WebKitGTK a worker kept ready made the page's longest freeze during the
        // pass longer (median of 5: 180 ms against 95), so there, and in Gecko, where
        // it made no difference that outlasted the scatter, each job starts its own.
        // A worker that failed before its job (its script refused, say) is not given
        // one: a new worker tells the job's caller why.
        let ready = null;  // { worker, failed }
        let ready_timer = 0;

        function start_worker(module, slice_buffers = null) {
            if (!worker_url) {
                worker_url = URL.createObjectURL(new Blob([worker_source], { type: "text/javascript" }));
            }
            const worker = new Worker(worker_url);
            /** @type {CoreMessage} */
            const core = { type: "core", module, sliceBuffers: slice_buffers };
            worker.postMessage(core);
            return worker;
        }

        function take_worker(module) {
            const taken = ready;
            ready = null;
            if (taken && !taken.failed) return taken.worker;
            if (taken) taken.worker.terminate();
            return start_worker(module);
        }

        function get_one_ready(module, delay_ms) {
            if (!KEEP_A_WORKER_READY) return;
            clearTimeout(ready_timer);
            ready_timer = setTimeout(() => {
                if (ready) return;
                const waiting = { worker: start_worker(module, READY_SLICE_BUFFERS), failed: false };
                waiting.worker.onerror = (e) => {
                    e.preventDefault();
                    waiting.failed = true;
                };
                ready = waiting;
            }, delay_ms);
        }

        // Runs `job` in a worker of its own. Resolves with the worker's last message
        // (a fatal one when the worker could not run), rejects with an AbortError
        // when `signal` aborts first; the worker ends either way. With `ask_target`,
        // the corrected bytes go where it says once the outputs' names are known
        // (see correct()); the last message then comes once they are all written,
        // or, when a write failed, at once, as { type: "write-failed", error }.
        function run_job(job, { signal, on_progress, file, ask_target } = {}) {
            return new Promise((resolve, reject) => {
                if (signal && signal.aborted) {
                    reject(abort_error(signal));
                    return;
                }
                let worker = null;
                let settled = false;
                let discs = null;  // a correction's discs, sent before its result and put back in it
                const slices = file ? FileSlices.open(file) : null;
                const finish = (settle) => {
                    if (settled) return;
                    settled = true;
                    if (slices) slices.close();
                    if (worker) {
                        worker.terminate();
                        const delay_ms = job.type === "correct" ? READY_AFTER_RESULT_MS : 0;
                        compiled_module().then((module) => get_one_ready(module, delay_ms), () => {});
                    }
                    if (signal) signal.removeEventListener("abort", on_abort);
                    settle();
                };
                const on_abort = () => finish(() => reject(abort_error(signal)));
                if (signal) signal.addEventListener("abort", on_abort);
                const fatal = (message) => finish(() => resolve({ type: "fatal", message }));

                // Writing to the caller's target: its writes one after the other.
                let target = null;
                let writing = Promise.resolve();
                let pending = 0;
                const room = [];  // resolves of reads that wait for fewer pending writes
                const has_room = () => new Promise((go) => {
                    if (pending < MOST_PENDING_WRITES) go();
                    else room.push(go);
                });
                // A write that fails ends the job at once: the pass would only go on
                // making bytes that cannot be kept.
                const write = (bytes) => {
                    ++pending;
                    writing = writing.then(() => target.write(bytes)).then(() => {
                        --pending;
                        for (const go of room.splice(0)) go();
                    }, (e) => {
                        finish(() => resolve({ type: "write-failed", error: e }));
                        return new Promise(() => {});  // nothing after it is written
                    });
                };

                // A corrected file is offered only when the data file is still the
                // one chosen once every slice was read: a change while the last one
                // was read is found here, and the result would blend two files.
                const still_the_file = async (last) => {
                    if (!slices || last.type !== "correction" || last.result.state !== "done") return last;
                    if (await slices.unchanged()) return last;
                    return { ...last, result: Types.fileChanged(), ...NOTHING_MADE };
                };

                compiled_module().then((module) => {
                    if (settled) return;
                    worker = take_worker(module);
                    worker.onmessage = (e) => {
                        const m = e.data;
                        if (m.type === "progress") {
                            if (on_progress && !settled) on_progress(m.done, m.total);
                        } else if (m.type === "slice-request") {
                            if (slices) serve_slice(m);
                        } else if (m.type === "spent-slice") {
                            if (slices) slices.give_back(m.bytes);
                        } else if (m.type === "outputs") {
                            Promise.resolve(ask_target(m.names)).then((t) => {
                                target = t || null;
                                if (!settled) worker.postMessage({ type: "target", toPage: target !== null });
                            }, (e) => fatal(String((e && e.message) || e)));
                        } else if (m.type === "output") {
                            write(m.bytes);
                        } else if (m.type === "discs") {
                            discs = m.discs;
                        } else {
                            const last = discs ? { ...m, result: { ...m.result, discs } } : m;
                            writing.then(() => still_the_file(last)).then((checked) => finish(() => resolve(checked)));
                        }
                    };
                    worker.onerror = (e) => {
                        e.preventDefault();
                        fatal(e.message || "its worker failed");
                    };
                    worker.postMessage(job);
                    // Each slice is read once it is asked for (the worker asks for
                    // several at a time) and sent in the order asked.
                    let sent = Promise.resolve();
                    const serve_slice = (request) => {
                        const read = slices.read(request);
                        sent = sent.then(() => read).then(async (m) => {
                            await has_room();
                            if (!settled) worker.postMessage(m, m.bytes ? [m.bytes] : []);
                        });
                    };
                }, (e) => fatal(String((e && e.message) || e)));
            });
        }

        /**
         * Reads a matrix file.
         * @returns {Promise<MatrixResult>}
         */
        async function read_matrix(bytes, { decimal_separator, name, signal } = {}) {
            /** @type {MatrixJob} */
            const job = { type: "matrix", bytes, decimalSeparator: decimal_separator, name };
            const m = await run_job(job, { signal });
            return m.type === "matrix" ? m.result : Types.matrixRefused(failure_text(m.message), "internal");
        }

        /**
         * Corrects one data file with `matrix` (119 x 119 values). `ask_target`, if
         * given, is called with the outputs' names before the first corrected byte
         * and resolves with where the corrected bytes go ({ write(bytes) } that
         * resolves once written; `corrected` is then null) or null to keep them in
         * `corrected`.
         * @returns {Promise<{ result: CorrectionResult, corrected: Blob|null,
         *                    tables: { report: Blob|null, factors: Blob|null } }>}
         */
        async function correct(file, { matrix, statistics, factors, decimal_separator, signal, on_progress,
                                       ask_target, chosen_bytes = null }) {
            /** @type {CorrectionJob} */
            const job = {
                type: "correct",
                name: file.name,
                size: file.size,
                ...FLOW,
                matrix,
                statistics,
                factors,
                decimalSeparator: decimal_separator,
                giveBackSlices: FileSlices.GO_ROUND,
                checkBytes: CHECK_BYTES,
                chosenBytes: CHECK_BYTES ? chosen_bytes : null,
                askTarget: Boolean(ask_target),
            };
            const m = await run_job(job, { signal, on_progress, file, ask_target });
            if (m.type === "write-failed") {
                return { result: Types.correctionFailed(SaveTarget.write_failed(m.error), "file", "save_failed"), ...NOTHING_MADE };
            }
            if (m.type === "correction") return { result: m.result, corrected: m.corrected, tables: m.tables };
            return { result: Types.correctionFailed(failure_text(m.message)), ...NOTHING_MADE };
        }

        /**
         * Fingerprints a data file's bytes as they are now, where the engine reads
         * on into a file changed after it was chosen; correct() then offers a
         * result only for these bytes (its `chosen_bytes`). Resolves with null where
         * the engine itself refuses a changed file, or the file could not be read;
         * rejects with an AbortError when `signal` aborts first.
         * @returns {Promise<string|null>}
         */
        async function fingerprint(file, { signal } = {}) {
            if (!CHECK_BYTES) return null;
            /** @type {FingerprintJob} */
            const job = { type: "fingerprint", size: file.size, sliceBytes: FLOW.sliceBytes,
                          slicesAhead: FLOW.slicesAhead, giveBackSlices: FileSlices.GO_ROUND };
            const m = await run_job(job, { signal, file });
            return m.type === "fingerprint" ? m.value : null;
        }

        /**
         * Warms the core up in a worker of its own (a small demo pass, dropped):
         * the engine compiles the pass's code well while the user chooses files,
         * for every worker after it. Resolves with whether it ran.
         * @returns {Promise<boolean>}
         */
        async function warm_up() {
            /** @type {WarmUpJob} */
            const job = { type: "warm-up" };
            const m = await run_job(job);
            return m.type === "warmed" && m.ran;
        }

        return { read_matrix, correct, fingerprint, warm_up };
    }

    return { create };
})();
