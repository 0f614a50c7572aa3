// The JavaScript API over the WebAssembly core, as web/API.md describes it. The
// same file runs under node (require) and in a Web Worker, where the page puts
// types.js and the emscripten module (KalvenorModule) in front of it.
//
// Every call returns its documented result, whatever it is given, and throws
// nothing: arguments are checked before the core sees them, the caller's functions
// are called inside try blocks (what one throws fails the pass with its message),
// a call made while another runs is refused, and memory that cannot be had is an
// error. A core that failed inside all the same is made anew from the compiled
// module, so no call can change what a later one computes.
(function (root) {
    "use strict";

    const Types = typeof KalvenorTypes !== "undefined" ? KalvenorTypes : require("./types.js");

    const MATRIX_CELLS = 119 * 119;
    const DEFAULT_MATRIX_NAME = "matrix.csv";

    // What the core's calls into JavaScript answer (web/js_bridge.cpp).
    const DONE = 0;
    const NOT_AS_ASKED = 1;  // read: fewer bytes, or no bytes; progress: stop
    const FAILED = 2;        // a caller's function threw
    // What a read answers instead of the count of bytes it gave.
    const READ_NOT_AS_ASKED = -1;
    const READ_FAILED = -2;
    const READ_PENDING = -3;  // the bytes are not there yet (startCorrection only)

    // How many bytes a correction may read, per byte of its file and beyond that,
    // before it counts as going round in circles.
    const READS_PER_BYTE = 8;
    const READ_SLACK_BYTES = 64 * 1024 * 1024;

    // What the core's entry points answer (web/entry_points.cpp).
    const WAITING_BYTES = 2;

    // The inputs the core asks for, by slot (web/js_bridge.hpp).
    const NAME = 0;
    const SEPARATOR = 1;
    const MATRIX = 2;
    const BYTES = 3;
    const CALIBRATION = 4;
    const CALIBRATION_NAME = 5;
    const DOSES = 6;
    const DOSES_NAME = 7;
    const OUTPUT_NAME = 8;
    const DEFAULT_OUTPUT_NAME = "matrix.csv";
    const DEFAULT_HOLE_PITCH_MM = 0.6;

    const MESSAGES = {
        busy: "The core is running another call: readMatrix() and correct() cannot be " +
              "called from inside a function of a call that has not returned",
        calibrationOptions: (call) => call + "() takes one object of options",
        calibrationBytes: (which) => "The " + which + " must be given as bytes: a Uint8Array, " +
                                     "another typed array, a DataView or an ArrayBuffer",
        calibrationName: (which) => "The " + which + " must be a string when it is given",
        gammaDose: "The gamma dose must be { gray, uncertainty }: a positive number of Gy and " +
                   "a standard uncertainty of 0 or more",
        circle: "circleMm must be null (the 100 holes) or a positive diameter in mm",
        holePitch: "holePitchMm must be a positive number of mm",
        options: "correct() takes one object of options",
        optionsUnreadable: "The options could not be read: ",
        name: "The file's name must be a string",
        size: "The file's size must be a whole number of bytes, from 0 to 2^53 - 1",
        reader: "read(offset, length) or readInto(offset, target) must be given as a function",
        writer: "write(chunk) must be given as a function",
        callback: (which) => which + " must be a function when it is given",
        matrix: (what) => "The matrix must be 119 x 119 = 14161 numbers, as readMatrix() gives " +
                          "them; " + what,
        separator: "The decimal separator must be given as a string",
        bytes: "The matrix file must be given as bytes: a Uint8Array, another typed array, " +
               "a DataView or an ArrayBuffer",
        outOfMemory: "Out of memory",
        threw: (which) => which + " threw",
        coreStopped: (why) => "The core stopped (" + why + "); it was made anew for the next call",
        coreMissing: "The core could not be started: ",
        unexplained: "The core's JavaScript failed: ",
        unanswered: "The core's JavaScript did not give the core what it asked for",
        noProgress: "The correction stopped making progress: it asked for the file's bytes far " +
                    "more often than a pass needs",
        notWaiting: "This correction no longer waits: it ended, or another call took the core",
        noModule: "The core needs its compiled WebAssembly: create({ module }) with a " +
                  "WebAssembly.Module",
    };

    // The text of something thrown, which may be anything, even a value that
    // refuses to become text.
    function messageOf(thrown) {
        try {
            if (thrown instanceof Error) return String(thrown.message || thrown.name);
            return String(thrown);
        } catch (e) {
            return "a value that cannot be shown as text";
        }
    }

    function moduleFactory() {
        if (typeof KalvenorModule === "function") return KalvenorModule;
        return require("./kalvenor_core.js");
    }

    async function compiledModule(options) {
        const given = options === undefined || options === null ? undefined : options.module;
        if (given !== undefined) {
            if (!(given instanceof WebAssembly.Module)) throw new TypeError(MESSAGES.noModule);
            return given;
        }
        if (typeof require === "function" && typeof __dirname === "string") {
            const fs = require("fs");
            const path = require("path");
            return WebAssembly.compile(fs.readFileSync(path.join(__dirname, "kalvenor_core.wasm")));
        }
        throw new Error(MESSAGES.noModule);
    }

    // A running core made from the compiled module, at once: the instance is made
    // here, so the emscripten runtime is ready when its factory returns.
    function instantiate(wasmModule) {
        const core = {
            instantiateWasm(imports, receive) {
                const instance = new WebAssembly.Instance(wasmModule, imports);
                receive(instance, wasmModule);
                return instance.exports;
            },
            print() {},
            printErr() {},
        };
        const ready = moduleFactory()(core);
        if (ready && typeof ready.catch === "function") ready.catch(() => {});
        if (!core.calledRun) throw new Error("its runtime did not start");
        return core;
    }

    // What a typed array or DataView really holds, read through the engine's own
    // getters: a caller's object may override length, byteLength or buffer with
    // getters of its own (a subclass, a Proxy), and the core's memory must never be
    // written by a size the object merely claims.
    const intrinsic = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
    const TYPED_ARRAY = Object.getPrototypeOf(Uint8Array.prototype);
    const TYPED = {
        kind: intrinsic(TYPED_ARRAY, Symbol.toStringTag),
        buffer: intrinsic(TYPED_ARRAY, "buffer"),
        byteOffset: intrinsic(TYPED_ARRAY, "byteOffset"),
        byteLength: intrinsic(TYPED_ARRAY, "byteLength"),
    };
    const VIEW = {
        buffer: intrinsic(DataView.prototype, "buffer"),
        byteOffset: intrinsic(DataView.prototype, "byteOffset"),
        byteLength: intrinsic(DataView.prototype, "byteLength"),
    };
    const BUFFER_LENGTH = intrinsic(ArrayBuffer.prototype, "byteLength");
    const SHARED_LENGTH = typeof SharedArrayBuffer === "function"
        ? intrinsic(SharedArrayBuffer.prototype, "byteLength") : null;

    // Whether `getter` accepts `value` as the kind of object it belongs to.
    function holds(getter, value) {
        try {
            getter.call(value);
            return true;
        } catch (e) {
            return false;
        }
    }

    // A plain Uint8Array over the bytes `value` really holds, or null when it is no
    // typed array, DataView or buffer. `onlyUint8` takes Uint8Arrays (subclasses
    // included) and nothing else.
    function plainBytes(value, onlyUint8) {
        if (value === null || (typeof value !== "object" && typeof value !== "function")) return null;
        const kind = holds(TYPED.kind, value) ? TYPED.kind.call(value) : undefined;
        const take = (getters) => new Uint8Array(getters.buffer.call(value), getters.byteOffset.call(value),
                                                 getters.byteLength.call(value));
        if (kind === "Uint8Array") return take(TYPED);
        if (onlyUint8) return null;
        if (kind !== undefined) return take(TYPED);
        if (holds(VIEW.buffer, value)) return take(VIEW);
        if (holds(BUFFER_LENGTH, value) || (SHARED_LENGTH && holds(SHARED_LENGTH, value))) {
            return new Uint8Array(value);
        }
        return null;
    }

    // The bytes of what readMatrix was given, or null when it is no bytes.
    function asBytes(value) {
        return plainBytes(value, false);
    }

    // The separator as UTF-8 (the core checks that it is one it can take), or null.
    function separatorBytes(separator) {
        if (separator === undefined || separator === null) separator = ".";
        if (typeof separator !== "string") return null;
        return new TextEncoder().encode(separator);
    }

    // The matrix as 14161 doubles, or why it is none.
    function matrixValues(matrix) {
        if (matrix === null || typeof matrix !== "object") return { why: "it is " + String(typeof matrix) };
        const length = matrix.length;
        if (length !== MATRIX_CELLS) return { why: "it holds " + messageOf(length) + " values" };
        if (matrix instanceof Float64Array) return { values: matrix.slice() };
        const values = new Float64Array(MATRIX_CELLS);
        for (let i = 0; i < MATRIX_CELLS; ++i) {
            const v = matrix[i];
            if (typeof v !== "number") return { why: "value " + i + " is no number" };
            values[i] = v;
        }
        return { values };
    }

    function optionalFunction(value, which, refusals) {
        if (value === undefined || value === null) return null;
        if (typeof value !== "function") refusals.push(MESSAGES.callback(which));
        return value;
    }

    // The options of correct(), each read once, or why they cannot be used.
    function correctionOptions(options) {
        if (options === null || typeof options !== "object") return { refusal: MESSAGES.options };
        let o;
        try {
            o = {
                name: options.name,
                size: options.size,
                read: options.read,
                readInto: options.readInto,
                write: options.write,
                matrix: options.matrix,
                statistics: Boolean(options.statistics),
                factors: Boolean(options.factors),
                decimalSeparator: options.decimalSeparator,
                progress: options.progress,
                cancelled: options.cancelled,
                outputs: options.outputs,
            };
        } catch (e) {
            return { refusal: MESSAGES.optionsUnreadable + messageOf(e) };
        }
        const refusals = [];
        if (typeof o.name !== "string") refusals.push(MESSAGES.name);
        if (!Number.isSafeInteger(o.size) || o.size < 0) refusals.push(MESSAGES.size);
        o.readInto = optionalFunction(o.readInto, "readInto", refusals);
        o.read = optionalFunction(o.read, "read", refusals);
        if (!o.read && !o.readInto) refusals.push(MESSAGES.reader);
        if (typeof o.write !== "function") refusals.push(MESSAGES.writer);
        o.progress = optionalFunction(o.progress, "progress", refusals);
        o.cancelled = optionalFunction(o.cancelled, "cancelled", refusals);
        o.outputs = optionalFunction(o.outputs, "outputs", refusals);
        o.separator = separatorBytes(o.decimalSeparator);
        if (!o.separator) refusals.push(MESSAGES.separator);
        if (refusals.length === 0) {
            let matrix;
            try {
                matrix = matrixValues(o.matrix);
            } catch (e) {
                matrix = { why: messageOf(e) };
            }
            if (matrix.why) refusals.push(MESSAGES.matrix(matrix.why));
            o.matrix = matrix.values;
        }
        return refusals.length ? { refusal: refusals[0] } : { options: o };
    }

    async function create(options) {
        const wasmModule = await compiledModule(options);
        let core = instantiate(wasmModule);
        let running = false;
        let waiting = null;  // the call of the pass that waits for bytes, if any

        // Runs one call of the core. `call` holds what the core asks JavaScript for
        // (web/js_bridge.cpp), and receives its result; `inputs` are the call's
        // inputs by slot. Answers { failure, origin } when the core could not run or
        // stopped, and {} otherwise.
        // A pass that waits for bytes is let go of by any other call; answers
        // { waiting: true } when this one now waits.
        function run(entry, call, inputs, args) {
            if (running) return { failure: MESSAGES.busy, origin: "usage" };
            if (waiting && waiting !== call) {
                try {
                    core._kalvenor_correct_drop();
                } catch (ignored) {
                    core = null;
                }
            }
            waiting = null;
            if (!core) {
                try {
                    core = instantiate(wasmModule);
                } catch (e) {
                    return { failure: MESSAGES.coreMissing + messageOf(e), origin: "memory" };
                }
            }
            running = true;
            const c = core;
            call.inputSize = (slot) => inputs[slot].length;
            call.input = (slot, pointer) => {
                c.HEAPU8.set(inputs[slot], pointer);
                return DONE;
            };
            c.kalvenorCall = call;
            try {
                if (c[entry](...args) === WAITING_BYTES) {
                    waiting = call;
                    return { waiting: true };
                }
                return {};
            } catch (e) {
                // A fault inside the core: what it holds can no longer be trusted.
                try {
                    core = instantiate(wasmModule);
                } catch (ignored) {
                    core = null;
                }
                return { failure: MESSAGES.coreStopped(messageOf(e)), origin: "internal" };
            } finally {
                delete c.kalvenorCall;
                running = false;
            }
        }

        // Takes over the result the core hands: its JSON text and its numbers.
        function receiver(call) {
            call.result = (json, jsonLength, cells, cellCount, values, valueCount) => {
                try {
                    const heap = call.heap();
                    const text = new TextDecoder().decode(heap.HEAPU8.subarray(json, json + jsonLength));
                    call.received = {
                        data: JSON.parse(text),
                        cells: new Int16Array(heap.HEAP16.buffer, cells, cellCount).slice(),
                        values: new Float64Array(heap.HEAPF64.buffer, values, valueCount).slice(),
                    };
                    return DONE;
                } catch (e) {
                    call.unreceived = MESSAGES.unexplained + messageOf(e);
                    return FAILED;
                }
            };
        }

        // Why a call that ran handed no result over.
        function noResult(call) {
            return call.unreceived ? { error: call.unreceived, origin: "internal" }
                                   : { error: MESSAGES.outOfMemory, origin: "memory" };
        }

        function readMatrix(bytes, decimalSeparator, name) {
            try {
                const data = asBytes(bytes);
                if (!data) return Types.matrixRefused(MESSAGES.bytes, "usage");
                const separator = separatorBytes(decimalSeparator);
                if (!separator) return Types.matrixRefused(MESSAGES.separator, "usage");
                if (name === undefined || name === null) name = DEFAULT_MATRIX_NAME;
                if (typeof name !== "string") return Types.matrixRefused(MESSAGES.name, "usage");

                const call = { heap: () => core };
                receiver(call);
                const inputs = [];
                inputs[NAME] = new TextEncoder().encode(name);
                inputs[SEPARATOR] = separator;
                inputs[BYTES] = data;
                const ran = run("_kalvenor_read_matrix", call, inputs, [data.length]);
                if (ran.failure) return Types.matrixRefused(ran.failure, ran.origin);
                if (!call.received) {
                    const none = noResult(call);
                    return Types.matrixRefused(none.error, none.origin);
                }
                const result = call.received.data;
                if (result.ok) result.values = call.received.values;
                if (result.errorOrigin === "callback") {
                    // readMatrix takes no functions: only its inputs can have failed.
                    result.error = MESSAGES.unanswered;
                    result.errorOrigin = "internal";
                    result.errorCode = "internal";
                }
                return result;
            } catch (e) {
                return Types.matrixRefused(MESSAGES.unexplained + messageOf(e), "internal");
            }
        }

        // A correction: run to its end (correct), or, when `fed`, stopping whenever
        // read() answers null and going on at resume() (startCorrection).
        function correction(options, fed) {
            try {
                const checked = correctionOptions(options);
                if (checked.refusal) return Types.correctionEnded("failed", checked.refusal, "usage");
                const o = checked.options;

                const decoder = new TextDecoder();
                const factorParts = [];
                let thrown = null;  // the message of the first caller's function that threw
                const failed = (which, e) => {
                    if (thrown === null) thrown = messageOf(e) || MESSAGES.threw(which);
                    return FAILED;
                };
                const call = { heap: () => core };
                receiver(call);
                // A pass reads each byte of the file a few times at most (a large disc
                // group is looked through ahead, then walked; a jump back re-reads what
                // it had read ahead). A pass that asks for far more has stopped making
                // progress, and ends rather than reading for ever.
                let readBytes = 0;
                const readBudget = READS_PER_BYTE * o.size + READ_SLACK_BYTES;
                let stalled = false;
                // The core asks for at least `least` bytes at `offset` and takes up to
                // `most`: correct() asks its caller for exactly `least`.
                call.read = (offset, pointer, least, most) => {
                    try {
                        const heap = call.heap().HEAPU8;
                        if (o.readInto) {
                            return o.readInto(offset, heap.subarray(pointer, pointer + least)) === least
                                ? least : READ_NOT_AS_ASKED;
                        }
                        const given = fed ? o.read(offset, least, most) : o.read(offset, least);
                        if (fed && given === null) return READ_PENDING;
                        const bytes = plainBytes(given, true);
                        const upTo = fed ? most : least;
                        if (bytes === null || bytes.length < least || bytes.length > upTo) {
                            return READ_NOT_AS_ASKED;
                        }
                        readBytes += bytes.length;
                        if (readBytes > readBudget) {
                            stalled = true;
                            return READ_FAILED;
                        }
                        call.heap().HEAPU8.set(bytes, pointer);
                        return bytes.length;
                    } catch (e) {
                        failed("read", e);
                        return READ_FAILED;
                    }
                };
                call.write = (pointer, n) => {
                    try {
                        // A view of the core's memory, valid during the call only: a
                        // copy per chunk would cost more than the pass's own work.
                        o.write(call.heap().HEAPU8.subarray(pointer, pointer + n));
                        return DONE;
                    } catch (e) {
                        return failed("write", e);
                    }
                };
                call.outputs = (pointer, n) => {
                    try {
                        if (o.outputs) o.outputs(JSON.parse(new TextDecoder().decode(call.heap().HEAPU8.subarray(pointer, pointer + n))));
                        return DONE;
                    } catch (e) {
                        return failed("outputs", e);
                    }
                };
                call.factors = (pointer, n) => {
                    factorParts.push(decoder.decode(call.heap().HEAPU8.subarray(pointer, pointer + n), { stream: true }));
                    return DONE;
                };
                call.progress = (done, total) => {
                    try {
                        if (o.progress) o.progress(done, total);
                        return o.cancelled && o.cancelled() ? NOT_AS_ASKED : DONE;
                    } catch (e) {
                        return failed(o.progress ? "progress" : "cancelled", e);
                    }
                };

                const inputs = [];
                inputs[NAME] = new TextEncoder().encode(o.name);
                inputs[SEPARATOR] = o.separator;
                inputs[MATRIX] = new Uint8Array(o.matrix.buffer);

                const ended = (ran) => {
                    if (ran.failure) return Types.correctionEnded("failed", ran.failure, ran.origin);
                    if (ran.waiting) return waitingCorrection();
                    if (!call.received) {
                        const none = noResult(call);
                        return Types.correctionEnded("failed", none.error, none.origin);
                    }
                    const result = call.received.data;
                    if (result.errorOrigin === "callback") {
                        if (stalled) {
                            result.error = MESSAGES.noProgress;
                            result.errorOrigin = "internal";
                            result.errorCode = "internal";
                        } else if (thrown !== null) {
                            result.error = thrown;
                        } else {
                            result.error = MESSAGES.unanswered;
                            result.errorOrigin = "internal";
                            result.errorCode = "internal";
                        }
                    }
                    result.factors = o.factors && result.state === "done"
                        ? factorParts.join("") + decoder.decode() : "";
                    // Every disc's grains are a view of one array of [grain, row, column]
                    // triples: cheap to make, and cloned once when a worker posts the result.
                    const cells = call.received.cells;
                    for (const disc of result.discs) {
                        const [first, count] = disc.grains;
                        disc.grains = cells.subarray(first * 3, (first + count) * 3);
                    }
                    return result;
                };
                const guarded = (step) => {
                    try {
                        return step();
                    } catch (e) {
                        return Types.correctionEnded("failed", MESSAGES.unexplained + messageOf(e), "internal");
                    }
                };
                const waitingCorrection = () => ({
                    state: "waiting",
                    resume: () => guarded(() => {
                        if (waiting !== call) return Types.correctionEnded("failed", MESSAGES.notWaiting, "usage", {}, "no_pass_waiting");
                        return ended(run("_kalvenor_correct_resume", call, inputs, []));
                    }),
                    drop: () => guarded(() => {
                        if (waiting === call && !running) {
                            waiting = null;
                            core._kalvenor_correct_drop();
                        }
                        return Types.correctionEnded("cancelled", "", null);
                    }),
                });
                return ended(run("_kalvenor_correct", call, inputs,
                                 [o.size, o.statistics ? 1 : 0, o.factors ? 1 : 0]));
            } catch (e) {
                return Types.correctionEnded("failed", MESSAGES.unexplained + messageOf(e), "internal");
            }
        }

        function correct(options) {
            return correction(options, false);
        }

        function startCorrection(options) {
            return correction(options, true);
        }

        // The inputs both calibration calls share, read once, or why they cannot be
        // used.
        function calibrationInputs(options, call) {
            if (options === null || typeof options !== "object") {
                return { refusal: MESSAGES.calibrationOptions(call) };
            }
            let o;
            try {
                o = {
                    calibration: options.calibration,
                    calibrationName: options.calibrationName,
                    doses: options.doses,
                    dosesName: options.dosesName,
                    output: options.output,
                    gammaDose: options.gammaDose,
                    circleMm: options.circleMm,
                    holePitchMm: options.holePitchMm,
                    matrix: options.matrix,
                };
            } catch (e) {
                return { refusal: MESSAGES.optionsUnreadable + messageOf(e) };
            }
            const name = (value, fallback, which) => {
                if (value === undefined || value === null) return new TextEncoder().encode(fallback);
                if (typeof value !== "string") throw MESSAGES.calibrationName(which);
                return new TextEncoder().encode(value);
            };
            const inputs = [];
            try {
                inputs[CALIBRATION] = asBytes(o.calibration);
                if (!inputs[CALIBRATION]) throw MESSAGES.calibrationBytes("calibration data file");
                inputs[DOSES] = asBytes(o.doses);
                if (!inputs[DOSES]) throw MESSAGES.calibrationBytes("doses table");
                inputs[CALIBRATION_NAME] = name(o.calibrationName, "calibration.binx", "calibrationName");
                inputs[DOSES_NAME] = name(o.dosesName, "doses.csv", "dosesName");
                inputs[OUTPUT_NAME] = name(o.output, DEFAULT_OUTPUT_NAME, "output");
            } catch (refusal) {
                return { refusal: messageOf(refusal) };
            }
            return { o, inputs };
        }

        const positive = (v) => typeof v === "number" && v > 0 && Number.isFinite(v);

        // The numbers kalvenor_build_matrix takes: gamma dose and its uncertainty (0
        // without one), circle diameter (0: the holes), hole pitch; or why not.
        function buildNumbers(o) {
            let gray = 0;
            let uncertainty = 0;
            if (o.gammaDose !== undefined && o.gammaDose !== null) {
                let g;
                try {
                    g = { gray: o.gammaDose.gray, uncertainty: o.gammaDose.uncertainty };
                } catch (e) {
                    return { refusal: MESSAGES.gammaDose };
                }
                if (g.uncertainty === undefined || g.uncertainty === null) g.uncertainty = 0;
                if (!positive(g.gray) || typeof g.uncertainty !== "number" || !(g.uncertainty >= 0) ||
                    !Number.isFinite(g.uncertainty)) {
                    return { refusal: MESSAGES.gammaDose };
                }
                gray = g.gray;
                uncertainty = g.uncertainty;
            }
            let circle = 0;
            if (o.circleMm !== undefined && o.circleMm !== null) {
                if (!positive(o.circleMm)) return { refusal: MESSAGES.circle };
                circle = o.circleMm;
            }
            let pitch = DEFAULT_HOLE_PITCH_MM;
            if (o.holePitchMm !== undefined && o.holePitchMm !== null) {
                if (!positive(o.holePitchMm)) return { refusal: MESSAGES.holePitch };
                pitch = o.holePitchMm;
            }
            return { args: [gray, uncertainty, circle, pitch] };
        }

        // Runs a calibration call and takes its result over; `complete` adds what
        // arrives beside the JSON text.
        function calibrationCall(entry, inputs, args, complete) {
            const call = { heap: () => core };
            receiver(call);
            const ran = run(entry, call, inputs, args);
            if (ran.failure) return Types.calibrationRefused(ran.failure, ran.origin);
            if (!call.received) {
                const none = noResult(call);
                return Types.calibrationRefused(none.error, none.origin);
            }
            const result = call.received.data;
            if (result.errorOrigin === "callback") {
                // These calls take no functions: only their inputs can have failed.
                return Types.calibrationRefused(MESSAGES.unanswered, "internal");
            }
            if (result.ok) complete(result, call.received.values);
            return result;
        }

        function buildMatrix(options) {
            try {
                const checked = calibrationInputs(options, "buildMatrix");
                if (checked.refusal) return Types.calibrationRefused(checked.refusal, "usage");
                const numbers = buildNumbers(checked.o);
                if (numbers.refusal) return Types.calibrationRefused(numbers.refusal, "usage");
                return calibrationCall("_kalvenor_build_matrix", checked.inputs, numbers.args,
                                       (result, values) => {
                    result.files = result.files.map((f) => ({ name: f.name, bytes: new TextEncoder().encode(f.text) }));
                    result.factors = values.slice(0, MATRIX_CELLS);
                    result.uncertainty = values.slice(MATRIX_CELLS, 2 * MATRIX_CELLS);
                });
            } catch (e) {
                return Types.calibrationRefused(MESSAGES.unexplained + messageOf(e), "internal");
            }
        }

        function checkMatrix(options) {
            try {
                const checked = calibrationInputs(options, "checkMatrix");
                if (checked.refusal) return Types.calibrationRefused(checked.refusal, "usage");
                let matrix;
                try {
                    matrix = matrixValues(checked.o.matrix);
                } catch (e) {
                    matrix = { why: messageOf(e) };
                }
                if (matrix.why) return Types.calibrationRefused(MESSAGES.matrix(matrix.why), "usage");
                checked.inputs[MATRIX] = new Uint8Array(matrix.values.buffer);
                return calibrationCall("_kalvenor_check_matrix", checked.inputs, [], () => {});
            } catch (e) {
                return Types.calibrationRefused(MESSAGES.unexplained + messageOf(e), "internal");
            }
        }

        // Bytes the core's memory has grown to: it never shrinks, so this is its peak.
        function heapBytes() {
            return core ? core.HEAPU8.buffer.byteLength : 0;
        }

        // Corrects a small demo file that the core makes itself and drops the result,
        // so that the engine compiles the pass's code well before the first file
        // (web/warm_up.cpp). Answers whether it ran.
        function warmUp() {
            try {
                return !run("_kalvenor_warm_up", {}, [], []).failure;
            } catch (e) {
                return false;
            }
        }

        return { readMatrix, correct, startCorrection, buildMatrix, checkMatrix, heapBytes, warmUp };
    }

    const api = { create };
    if (typeof module === "object" && module.exports) {
        module.exports = api;
    } else {
        root.KalvenorCore = api;
    }
})(typeof self !== "undefined" ? self : globalThis);
