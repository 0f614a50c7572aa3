// Step 1 of the page: reading the correction matrix through the core and saying
// what it holds. It keeps the matrix in use, and the last file chosen, which is
// read again when the decimal separator changes (also when it failed to read with
// the separator before). A matrix chosen while another is still being read takes
// its place: the earlier job is cancelled. Each matrix read carries the SHA-256 of
// its file's bytes, by which results name it.
const MatrixPanel = (() => {
    const el = Dom.el;
    // Hex digits of the SHA-256 shown beside a matrix's name.
    const FINGERPRINT_DIGITS = 8;

    async function sha256_hex(bytes) {
        if (!(globalThis.crypto && crypto.subtle)) return null;
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
        return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
    }

    /**
     * @param {{ client, status: HTMLElement, separator: () => string, on_change: () => void }} parts
     *   `on_change` is called whenever the matrix in use or its status changed
     */
    function create({ client, status, separator, on_change }) {
        const state = {
            matrix: null,   // { name, values, min, max, mean, centre, sha256, fingerprint }: in use
            chosen: null,   // { name, bytes }: the file chosen last
            job: null,      // a promise while a matrix is being read
            abort: null,    // cancels that job
        };
        const waiting = [];   // resolves of ready(): a matrix once none is being read
        const next = [];      // resolves of next_read(): the next matrix read

        function settle() {
            if (state.job || !state.matrix) return;
            for (const resolve of waiting.splice(0)) resolve(state.matrix);
        }

        function show_read() {
            const m = state.matrix;
            const show = (v) => NumberFormats.show_number(v, separator(), 6);
            const cell = (c) => " (row " + c.row + ", column " + c.column + ")";
            status.className = "ok";
            status.replaceChildren(
                el("p", { class: "name" }, [
                    el("span", { text: "In use: " + m.name }),
                    el("span", { class: "fingerprint", text: " SHA-256 " + m.fingerprint,
                                 title: "SHA-256 of the file: " + m.sha256 })]),
                el("ul", {}, [
                    el("li", { text: "Smallest factor: " + show(m.min.value) + cell(m.min) }),
                    el("li", { text: "Largest factor: " + show(m.max.value) + cell(m.max) }),
                    el("li", { text: "Mean: " + show(m.mean) }),
                    el("li", { text: "Centre cell (59, 59): " + show(m.centre) }),
                ]));
        }

        /** @param {MatrixRefused} r */
        function show_refused(name, r) {
            status.className = "failed";
            status.replaceChildren(
                el("p", { class: "name", text: name + ": not read" }),
                ...ErrorHints.error_block(r),
                el("p", { class: "kept", text: state.matrix
                    ? "The matrix in use is still " + FileCard.matrix_words(state.matrix) + "."
                    : "No matrix is in use yet." }));
        }

        // Reads a matrix file. Resolves with the matrix once it is in use, or null
        // when it was refused or another file took its place.
        function load(name, bytes) {
            if (state.abort) state.abort.abort();
            state.chosen = { name, bytes };
            const abort = new AbortController();
            state.abort = abort;
            status.className = "";
            status.textContent = "Reading " + name + " \u2026";
            const digest = sha256_hex(bytes);
            const job = client.read_matrix(bytes, { decimal_separator: separator(), name, signal: abort.signal })
                .then(async (r) => {
                    const sha256 = await digest;
                    if (abort.signal.aborted) return null;
                    if (!r.ok) {
                        show_refused(name, r);
                        return null;
                    }
                    state.matrix = { name, values: r.values, min: r.min, max: r.max, mean: r.mean, centre: r.centre,
                                     sha256: sha256 || "", fingerprint: sha256 ? sha256.slice(0, FINGERPRINT_DIGITS)
                                                                                : "not known in this browser" };
                    show_read();
                    for (const resolve of next.splice(0)) resolve(state.matrix);
                    return state.matrix;
                }, () => null)  // cancelled: a later choice took its place
                .then((matrix) => {
                    if (state.job === job) {
                        state.job = null;
                        state.abort = null;
                    }
                    on_change();
                    settle();
                    return matrix;
                });
            state.job = job;
            return job;
        }

        // Reads the file chosen last again, with the separator as it now is.
        function reload() {
            return state.chosen ? load(state.chosen.name, state.chosen.bytes) : Promise.resolve(null);
        }

        // The matrix in use once every matrix chosen so far has been read; while
        // there is none, the first one read.
        function ready() {
            return new Promise((resolve) => {
                waiting.push(resolve);
                settle();
            });
        }

        // The next matrix read, whatever is in use now.
        function next_read() {
            return new Promise((resolve) => next.push(resolve));
        }

        return { load, reload, ready, next_read, current: () => state.matrix, reading: () => state.job !== null };
    }

    return { create };
})();
