// One data file's card in step 2: it waits for the matrix, corrects its file
// through the core's client, shows progress with a Cancel button, and then its
// results as download links, or its failure. Each card keeps its own state: what
// it was asked for, the matrix it was corrected with, its result and its files.
const FileCard = (() => {
    const el = Dom.el;
    const NO_MATRIX = "Read a correction matrix file first";
    const CANCELLED = "Cancelled: no corrected file was made.";

    class Card {
        /**
         * @param {File} file
         * @param {object} parts
         * @param {object} parts.client       the core's client
         * @param {() => Promise<object|null>} parts.matrix_ready   the matrix to use, once read
         * @param {() => string} parts.separator   the decimal separator chosen
         * @param {{ statistics: boolean, factors: boolean }} parts.asked   the outputs asked for
         * @param {(card: Card) => void} parts.on_show   shows the card's result in the pictures
         */
        constructor(file, parts) {
            this.file = file;
            this.parts = parts;
            this.asked = { ...parts.asked };
            this.state = "running";
            this.matrix = null;      // the matrix it was corrected with
            this.result = null;      // CorrectionResult
            this.corrected = null;   // the corrected file
            this.abort = null;
            this.status = el("span", { class: "state" });
            this.body = el("div", { class: "body" });
            this.element = el("div", { class: "result", "data-file": file.name, "data-state": "running" }, [
                el("div", {}, [el("span", { class: "title", text: file.name }), this.status]),
                this.body,
            ]);
        }

        set_state(state, words) {
            this.state = state;
            this.element.dataset.state = state;
            this.status.textContent = " \u2014 " + words;
        }

        fail(error, origin) {
            this.set_state("failed", "failed");
            this.body.replaceChildren(...ErrorHints.error_block(error, origin));
        }

        async start() {
            this.set_state("running", "waiting for the matrix");
            const matrix = await this.parts.matrix_ready();
            if (!matrix) {
                this.fail(NO_MATRIX, "usage");
                return;
            }
            this.matrix = matrix;
            const separator = this.parts.separator();
            const size = NumberFormats.size_words(this.file.size, separator);
            const progress = el("progress", { max: 1, value: 0, "aria-label": "Progress of " + this.file.name });
            const done_text = el("span", { class: "progress-text", text: "0 % of " + size });
            const cancel = el("button", { type: "button", class: "cancel", text: "Cancel",
                                          "aria-label": "Cancel the correction of " + this.file.name });
            cancel.addEventListener("click", () => this.cancel());
            this.body.replaceChildren(el("div", { class: "running-line" }, [progress, done_text, cancel]));
            this.set_state("running", "correcting");

            this.abort = new AbortController();
            let ended;
            try {
                ended = await this.parts.client.correct(this.file, {
                    matrix: matrix.values,
                    statistics: this.asked.statistics,
                    factors: this.asked.factors,
                    decimal_separator: separator,
                    signal: this.abort.signal,
                    on_progress: (done, total) => {
                        progress.max = total || 1;
                        progress.value = done;
                        done_text.textContent = Math.floor(100 * done / (total || 1)) + " % of " + size;
                    },
                });
            } catch (e) {
                return;  // cancelled: the card says so already
            }
            this.show(ended.result, ended.corrected);
        }

        cancel() {
            if (this.state !== "running" || !this.abort) return;
            this.set_state("cancelled", "cancelled");
            this.body.replaceChildren(el("p", { text: CANCELLED }));
            this.abort.abort();
        }

        /** @param {CorrectionResult} r */
        show(r, corrected) {
            if (r.state === "failed") {
                this.fail(r.error, r.errorOrigin);
                return;
            }
            if (r.state !== "done") {
                this.set_state("cancelled", "cancelled");
                this.body.replaceChildren(el("p", { text: CANCELLED }));
                return;
            }
            this.result = r;
            this.corrected = corrected;
            this.set_state("done", "done");
            const parts = [el("p", { class: "summary", text: r.summary.text })];
            if (r.warnings.length) {
                parts.push(el("ul", { class: "warnings" },
                              r.warnings.map((w) => el("li", { text: w.text, "data-kind": w.kind }))));
            }
            const link = Downloads.download_link;
            const links = [link("corrected", r.correctedName, corrected, "Corrected file")];
            if (this.asked.statistics) {
                links.push(link("report", r.reportName, new Blob([r.report], { type: "text/csv" }),
                                "Statistics report"));
            }
            if (this.asked.factors) {
                links.push(link("factors", r.factorsName, new Blob([r.factors], { type: "text/csv" }),
                                "Factors table"));
            }
            parts.push(el("div", { class: "downloads" }, links));
            const show = el("button", { type: "button", class: "show", text: "Show this file in the pictures" });
            show.addEventListener("click", () => this.parts.on_show(this));
            parts.push(show);
            this.body.replaceChildren(...parts);
            this.parts.on_show(this);
        }
    }

    return { Card };
})();
