// The page's wiring: the core's client, the matrix panel, the file cards and the
// pictures, joined to the page's controls. KALVENOR_WORKER_SOURCE (the worker's
// script) and KALVENOR_CORE_WASM (the core's WebAssembly as base64) are put in
// front of the page's scripts when the page is built.
const Page = (() => {
    const by_id = Dom.by_id;
    // Dropped files with these endings are taken as the correction matrix.
    const MATRIX_NAME = /\.(csv|txt)$/i;

    function separator() {
        return by_id("decimal-separator").value;
    }

    // The browser's language decides the separator preset.
    function preset_separator() {
        try {
            const parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
            const d = parts.find((p) => p.type === "decimal");
            if (d && d.value === ",") by_id("decimal-separator").value = ",";
        } catch (e) {
            // An unknown language keeps the full stop.
        }
    }

    function save_picture(pictures, which, format) {
        const picture = pictures.picture(which);
        if (!picture) return;
        if (format === "svg") {
            const text = Scenes.svg_of(picture.scene, picture);
            Downloads.save_blob(new Blob([text], { type: "image/svg+xml" }), picture.name + ".svg");
        } else {
            const canvas = document.createElement("canvas");
            Scenes.paint(picture.scene, canvas, 2);
            canvas.toBlob((b) => Downloads.save_blob(b, picture.name + ".png"), "image/png");
        }
    }

    // Files dropped anywhere on the page are taken like chosen ones.
    function wire_dropping(take) {
        let depth = 0;
        document.addEventListener("dragenter", (e) => {
            e.preventDefault();
            if (++depth === 1) document.body.classList.add("dragging");
        });
        document.addEventListener("dragleave", () => {
            if (--depth <= 0) {
                depth = 0;
                document.body.classList.remove("dragging");
            }
        });
        document.addEventListener("dragover", (e) => e.preventDefault());
        document.addEventListener("drop", (e) => {
            e.preventDefault();
            depth = 0;
            document.body.classList.remove("dragging");
            take([...e.dataTransfer.files]);
        });
    }

    const list_words = (names) => names.length <= 3 ? names.join(", ")
        : names.slice(0, 3).join(", ") + " and " + (names.length - 3) + " more";

    function wire() {
        const version = document.querySelector("meta[name=kalvenor-version]").content;
        if (!Settings.wire({ checks: [by_id("statistics"), by_id("factors")], separator: by_id("decimal-separator") })) {
            preset_separator();
        }
        const client = CoreClient.create({ worker_source: KALVENOR_WORKER_SOURCE, wasm_base64: KALVENOR_CORE_WASM });
        // The core warms up while the user chooses files; the page says when it is
        // done (data-core-warm) for those who time it.
        client.warm_up().then((ran) => {
            document.documentElement.dataset.coreWarm = ran ? "done" : "failed";
        });
        let pictures = null;
        const matrix_panel = MatrixPanel.create({
            client,
            status: by_id("matrix-status"),
            separator,
            on_change: () => pictures.matrix_changed(),
        });
        pictures = Pictures.create({ matrix: matrix_panel.current, separator, version });
        pictures.draw_matrix();

        const cards = [];
        const files_status = by_id("files-status");

        function cards_changed() {
            by_id("results-tools").hidden = !cards.some((c) => c.finished());
        }

        // Starts a card per file. `matrix_ready` gives the matrix they are to be
        // corrected with, `waiting_words` says what they wait for meanwhile, and
        // `waits` whether they wait for it.
        async function start_files(files, { matrix_ready, waiting_words, waits }) {
            const asked = { statistics: by_id("statistics").checked, factors: by_id("factors").checked };
            const separator_now = separator();
            for (const card of cards) card.element.classList.remove("chosen-again");
            const matrix_now = matrix_panel.reading() ? undefined : matrix_panel.current();
            // A file that looks like one in the list is compared with it first (its
            // bytes too), before any card starts, so the cards keep the order chosen.
            const alike = (file) => cards.filter((c) => !c.removed && c.file.name === file.name &&
                                                        c.file.size === file.size &&
                                                        c.file.lastModified === file.lastModified);
            const looks_like = (file) => alike(file)[0];
            const same_as = files.map(() => null);
            if (matrix_now !== undefined && files.some(looks_like)) {
                await Promise.all(files.map(async (file, i) => {
                    for (const earlier of alike(file)) {
                        if (await earlier.same_work(file, asked, matrix_now, separator_now)) {
                            same_as[i] = earlier;
                            return;
                        }
                    }
                }));
            }
            const started = [], again = [];
            const wait_for_matrix = waits();
            for (const [i, file] of files.entries()) {
                const earlier = looks_like(file);
                // The same file, asked the same, with the same matrix: it is in the list already.
                if (same_as[i] && !same_as[i].removed) {
                    again.push(same_as[i]);
                    continue;
                }
                const card = new FileCard.Card(file, {
                    client,
                    matrix_ready,
                    waiting_words,
                    separator,
                    asked,
                    on_show: (c) => pictures.show(c),
                    on_change: (c) => {
                        // The pictures in a task after the card's: its links are there at once.
                        if (c.state === "done" && (c.result.discs.length || c.result.statistics)) {
                            setTimeout(() => { if (!c.removed) pictures.offer(c); }, 0);
                        }
                        cards_changed();
                    },
                    on_remove: (c) => {
                        cards.splice(cards.indexOf(c), 1);
                        pictures.forget(c);
                        cards_changed();
                    },
                    note: earlier ? "Chosen again: this file is also in the list above, from " +
                                    (earlier.matrix ? "the matrix " + FileCard.matrix_words(earlier.matrix) : "before") +
                                    (earlier.state === "failed" || earlier.state === "cancelled" ? ", where it " + earlier.state : "") +
                                    "." : "",
                });
                cards.push(card);
                by_id("results").append(card.element);
                started.push(card);
                card.start();
            }
            const words = [];
            if (started.length) {
                // Files that wait for a matrix are not yet started, and are not said to be.
                const n = started.length;
                const doing = wait_for_matrix
                    ? (n === 1 ? "Waiting for the matrix: " : "Waiting for the matrix, " + n + " files: ")
                    : (n === 1 ? "Started " : "Started " + n + " files: ");
                words.push(doing + list_words(started.map((c) => c.file.name)) + ". " +
                           (n === 1 ? "Its result follows below." : "Their results follow below."));
            }
            if (again.length) {
                words.push("Already in the list with the same matrix and choices, so not corrected again: " +
                           list_words(again.map((c) => c.file.name)) + ".");
            }
            files_status.textContent = words.join(" ");
            // The new results (or the one already there) come into view.
            const first = started[0] || again[0];
            if (first) {
                const box = first.element.getBoundingClientRect();
                if (box.top < 0 || box.bottom > window.innerHeight) first.element.scrollIntoView({ block: "center" });
            }
            for (const card of again) card.element.classList.add("chosen-again");
        }

        const chosen_matrix = {
            matrix_ready: matrix_panel.ready,
            waits: () => matrix_panel.reading() || !matrix_panel.current(),
            waiting_words: () => matrix_panel.reading()
                ? "It starts once the correction matrix being read is in use."
                : "It starts by itself once a correction matrix is read in step 1.",
        };

        // Dropped files: a CSV among them is read as the matrix, and the data files
        // dropped with it are corrected with it once it is read (never with another).
        function take_dropped(files) {
            const matrices = files.filter((f) => MATRIX_NAME.test(f.name));
            const data = files.filter((f) => !MATRIX_NAME.test(f.name));
            if (matrices.length > 1) {
                files_status.textContent = "Several matrix files were dropped together (" +
                    list_words(matrices.map((f) => f.name)) + "): choose the one to use in step 1." +
                    (data.length ? " The data files wait for it." : "");
            }
            if (matrices.length !== 1) {
                if (data.length) start_files(data, chosen_matrix);
                return;
            }
            const [csv] = matrices;
            const read = csv.arrayBuffer().then((buffer) => matrix_panel.load(csv.name, new Uint8Array(buffer)),
                                                () => null);
            if (!data.length) return;
            start_files(data, {
                // Refused, the dropped matrix is never replaced by the one in use:
                // the files wait for the next matrix read.
                matrix_ready: () => read.then((m) => m || matrix_panel.next_read()),
                waits: () => true,
                waiting_words: () => "It starts once " + csv.name + ", dropped with it, is read as the matrix " +
                                     "(should it not read, once another matrix is read in step 1).",
            });
        }

        by_id("matrix-file").addEventListener("change", async (e) => {
            const file = e.target.files[0];
            if (!file) return;
            e.target.value = "";
            matrix_panel.load(file.name, new Uint8Array(await file.arrayBuffer()));
        });
        // The separator decides how the matrix's values read.
        by_id("decimal-separator").addEventListener("change", () => matrix_panel.reload());
        by_id("bin-files").addEventListener("change", (e) => {
            const files = [...e.target.files];
            e.target.value = "";
            start_files(files, chosen_matrix);
        });
        by_id("remove-finished").addEventListener("click", () => {
            for (const card of cards.filter((c) => c.finished())) card.remove();
            files_status.textContent = "Removed the finished results.";
            // The button hides with the last finished result: the focus goes to the
            // first card left, or to the data files' chooser.
            if (by_id("results-tools").hidden) (cards.length ? cards[0].element : by_id("bin-files")).focus();
        });
        for (const b of document.querySelectorAll(".save-png, .save-svg")) {
            b.addEventListener("click", () =>
                save_picture(pictures, b.dataset.picture, b.classList.contains("save-svg") ? "svg" : "png"));
        }
        // Leaving while a file is corrected, or waits for its matrix, asks first.
        window.addEventListener("beforeunload", (e) => {
            if (!cards.some((c) => c.busy())) return;
            e.preventDefault();
            e.returnValue = "";
        });
        wire_dropping(take_dropped);
    }

    return { wire };
})();

Page.wire();
