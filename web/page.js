// The page's wiring: the core's client, the matrix panel, the file cards and the
// pictures, joined to the page's controls. KALVENOR_WORKER_SOURCE (the worker's
// script) and KALVENOR_CORE_WASM (the core's WebAssembly as base64) are put in
// front of the page's scripts when the page is built.
const Page = (() => {
    const by_id = Dom.by_id;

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
        const scene = pictures.scene(which);
        if (!scene) return;
        const base = which === "matrix" ? "correction_matrix" : "disc_positions";
        if (format === "svg") {
            Downloads.save_blob(new Blob([Scenes.svg_of(scene)], { type: "image/svg+xml" }), base + ".svg");
        } else {
            const canvas = document.createElement("canvas");
            Scenes.paint(scene, canvas, 2);
            canvas.toBlob((b) => Downloads.save_blob(b, base + ".png"), "image/png");
        }
    }

    // Files dropped anywhere on the page are corrected like chosen ones.
    function wire_dropping(start_files) {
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
            start_files([...e.dataTransfer.files]);
        });
    }

    function wire() {
        preset_separator();
        const client = CoreClient.create({ worker_source: KALVENOR_WORKER_SOURCE, wasm_base64: KALVENOR_CORE_WASM });
        let pictures = null;
        const matrix_panel = MatrixPanel.create({
            client,
            status: by_id("matrix-status"),
            separator,
            on_change: () => pictures.draw_matrix(),
        });
        pictures = Pictures.create({ matrix: matrix_panel.current, separator });
        pictures.draw_matrix();

        function start_files(files) {
            for (const file of files) {
                const card = new FileCard.Card(file, {
                    client,
                    matrix_ready: matrix_panel.ready,
                    separator,
                    asked: { statistics: by_id("statistics").checked, factors: by_id("factors").checked },
                    on_show: pictures.show,
                });
                by_id("results").append(card.element);
                card.start();
            }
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
            start_files(files);
        });
        by_id("disc-select").addEventListener("change", () => pictures.draw_matrix());
        for (const b of document.querySelectorAll(".save-png, .save-svg")) {
            b.addEventListener("click", () =>
                save_picture(pictures, b.dataset.picture, b.classList.contains("save-svg") ? "svg" : "png"));
        }
        wire_dropping(start_files);
    }

    return { wire };
})();

Page.wire();
