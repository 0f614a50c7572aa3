// Step 1 of the page: reading the correction matrix through the core and saying
// what it holds. It keeps the matrix in use, and the last file chosen, which is
// read again when the decimal separator changes (also when it failed to read with
// the separator before). A matrix chosen while another is still being read takes
// its place: the earlier job is cancelled.
const MatrixPanel = (() => {
    const el = Dom.el;

    /**
     * @param {{ client, status: HTMLElement, separator: () => string, on_change: () => void }} parts
     *   `on_change` is called whenever the matrix in use or its status changed
     */
    function create({ client, status, separator, on_change }) {
        const state = {
            matrix: null,   // { name, values, min, max, mean, centre }: the matrix in use
            chosen: null,   // { name, bytes }: the file chosen last
            job: null,      // a promise while a matrix is being read
            abort: null,    // cancels that job
        };

        function show_read() {
            const m = state.matrix;
            const show = (v) => NumberFormats.show_number(v, separator(), 6);
            const cell = (c) => " (row " + c.row + ", column " + c.column + ")";
            status.className = "ok";
            status.replaceChildren(
                el("span", { class: "name", text: m.name }),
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
                el("span", { class: "name", text: name + ": not read" }),
                ...ErrorHints.error_block(r.error, r.errorOrigin),
                el("span", { class: "kept", text: state.matrix
                    ? "The matrix in use is still " + state.matrix.name + "."
                    : "No matrix is in use yet." }));
        }

        function load(name, bytes) {
            if (state.abort) state.abort.abort();
            state.chosen = { name, bytes };
            const abort = new AbortController();
            state.abort = abort;
            status.className = "";
            status.textContent = "Reading " + name + " \u2026";
            const job = client.read_matrix(bytes, { decimal_separator: separator(), name, signal: abort.signal })
                .then((r) => {
                    if (r.ok) {
                        state.matrix = { name, values: r.values, min: r.min, max: r.max, mean: r.mean,
                                         centre: r.centre };
                        show_read();
                    } else {
                        show_refused(name, r);
                    }
                    on_change();
                }, () => {
                    // Cancelled: a later choice took its place.
                })
                .finally(() => {
                    if (state.job === job) {
                        state.job = null;
                        state.abort = null;
                    }
                });
            state.job = job;
            return job;
        }

        // Reads the file chosen last again, with the separator as it now is.
        function reload() {
            return state.chosen ? load(state.chosen.name, state.chosen.bytes) : Promise.resolve();
        }

        // The matrix in use once every matrix chosen so far has been read.
        async function ready() {
            while (state.job) await state.job;
            return state.matrix;
        }

        return { load, reload, ready, current: () => state.matrix };
    }

    return { create };
})();
