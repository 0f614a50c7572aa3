// One data file's card in step 2: it waits for a matrix, corrects its file through
// the core's client, shows progress with a Cancel button, and then its results as
// download links (naming the matrix they were made with), its warnings with what
// they mean, or its failure. A large file's card may first ask whether its
// corrected file goes straight to a file the user picks (SaveTarget). Each card
// keeps its own state: what it was asked for, the matrix it was corrected with, its
// result and its files; removing it lets all of these go.
const FileCard = (() => {
    const el = Dom.el;
    const CANCELLED = "Cancelled: no corrected file was made.";
    const ASK_WHERE = (size, name) => "This data file is large (" + size + "). The corrected file, " + name +
        ", can be written straight to a file you choose as it is made, so that the browser need not hold it.";
    const PICKER_FAILED = (message) => "The browser could not open that file (" + message +
        "). Choose another, or keep the corrected file here.";

    // A name whose part before the extension ends in "_UniCorr", in any case, as the
    // corrected copies' names do: correcting such a file again would multiply its
    // doses a second time, so the card asks first (as the command-line tool and the
    // windows do, with the same words).
    const NAMED_LIKE_CORRECTED = /_unicorr(\.[^.]*)?$/i;
    const CORRECTED_COPY = "Not corrected: the name ends in _UniCorr, as a corrected copy's does, and correcting " +
        "a corrected copy again multiplies every dose a second time.";
    const CORRECT_AGAIN = "Correct it all the same?";

    const plural = (n, word) => n + " " + word + (n === 1 ? "" : "s");

    // The words that name a matrix and its fingerprint wherever a result names it.
    function matrix_words(matrix) {
        return matrix.name + " (SHA-256 " + matrix.fingerprint + ")";
    }

    const COMPARED_SLICE_BYTES = 8 << 20;

    // Whether two files hold the same bytes, read slice by slice; false when either
    // cannot be read (one of them changed since it was chosen, say).
    async function same_bytes(a, b) {
        if (a.size !== b.size) return false;
        try {
            for (let at = 0; at < a.size; at += COMPARED_SLICE_BYTES) {
                const end = Math.min(a.size, at + COMPARED_SLICE_BYTES);
                const [x, y] = await Promise.all([a.slice(at, end).arrayBuffer(), b.slice(at, end).arrayBuffer()]);
                if (x.byteLength !== end - at || y.byteLength !== end - at) return false;
                // Compared a word at a time where the slice allows, as a byte loop
                // over a large file would hold the page up.
                const words = Math.floor(x.byteLength / 4);
                const xw = new Int32Array(x, 0, words), yw = new Int32Array(y, 0, words);
                for (let i = 0; i < words; ++i) if (xw[i] !== yw[i]) return false;
                const xb = new Uint8Array(x), yb = new Uint8Array(y);
                for (let i = words * 4; i < xb.length; ++i) if (xb[i] !== yb[i]) return false;
            }
            return true;
        } catch (e) {
            return false;
        }
    }

    class Card {
        /**
         * @param {File} file
         * @param {object} parts
         * @param {object} parts.client       the core's client
         * @param {() => Promise<object>} parts.matrix_ready   resolves with the matrix to use
         * @param {() => string} parts.waiting_words   why the card waits for a matrix
         * @param {() => string} parts.separator   the decimal separator chosen
         * @param {{ statistics: boolean, factors: boolean }} parts.asked   the outputs asked for
         * @param {(card: Card) => void} parts.on_show     shows the card's result in the pictures
         * @param {(card: Card) => void} parts.on_change   the card's state changed
         * @param {(card: Card) => void} parts.on_remove   the card was removed
         * @param {string} [parts.note]       a remark shown above the card's body
         */
        constructor(file, parts) {
            this.file = file;
            this.parts = parts;
            this.asked = { ...parts.asked };
            this.state = "waiting";
            this.matrix = null;      // the matrix it was corrected with
            this.separator = null;   // the decimal separator it was corrected with
            this.result = null;      // CorrectionResult
            this.corrected = null;   // the corrected file
            this.target = null;      // where the corrected file is written instead (SaveTarget.pick)
            this.urls = [];          // object URLs of its download links
            this.abort = new AbortController();
            this.removed = false;
            this.status = el("span", { class: "state" });
            this.body = el("div", { class: "body" });
            const remove = el("button", { type: "button", class: "remove", text: "Remove",
                                          "aria-label": "Remove " + file.name + " from the list" });
            remove.addEventListener("click", () => this.remove(true));
            const head = el("div", { class: "head" }, [
                el("h3", { class: "title" }, [el("span", { text: file.name }), this.status]), remove]);
            const children = [head];
            if (parts.note) children.push(el("p", { class: "again", text: parts.note }));
            children.push(this.body);
            // Focusable by script alone: the card that takes the focus when the one
            // before it is removed.
            this.element = el("article", { class: "result", "data-file": file.name, "data-state": "waiting",
                                           "data-warnings": "0", "aria-label": file.name, tabIndex: -1 }, children);
        }

        // Whether leaving the page now would lose work of this card.
        busy() {
            return this.state === "waiting" || this.state === "running";
        }

        finished() {
            return !this.busy();
        }

        // Whether `file`, asked the same, with `matrix` and the decimal separator
        // `separator`, would give what this card gives: the same matrix and every
        // choice that changes an output the same, and the same bytes. Two files of the
        // same name, size and time may still differ; when their bytes cannot be
        // compared, the file counts as another and is corrected again.
        async same_work(file, asked, matrix, separator) {
            const same_choices = this.file.name === file.name && this.file.size === file.size &&
                this.asked.statistics === asked.statistics && this.asked.factors === asked.factors &&
                (this.separator === null ? this.parts.separator() : this.separator) === separator &&
                !["failed", "cancelled"].includes(this.state) &&
                (this.matrix === matrix || (this.matrix !== null && matrix !== null &&
                                            this.matrix.sha256 !== "" && this.matrix.sha256 === matrix.sha256));
            return same_choices && (this.file === file || await same_bytes(this.file, file));
        }

        set_state(state, words) {
            this.state = state;
            this.element.dataset.state = state;
            this.status.textContent = " \u2014 " + words;
            this.parts.on_change(this);
        }

        /** @param {{ error: string, errorCode: ErrorCode|null, hint: string }} failure */
        fail(failure) {
            this.body.replaceChildren(...ErrorHints.error_block(failure));
            this.set_state("failed", "failed");
        }

        async start() {
            // Where the browser reads on into a file changed after it was chosen, the
            // file's bytes are fingerprinted now, while the card asks or waits, and the
            // pass's result is offered only for these bytes. The card says when they
            // were read (data-chosen-bytes): a change after that is refused.
            const chosen_bytes = this.parts.client.fingerprint(this.file, { signal: this.abort.signal })
                .catch(() => null);
            chosen_bytes.then(() => { this.element.dataset.chosenBytes = "read"; });
            if (NAMED_LIKE_CORRECTED.test(this.file.name) && !(await this.ask_again())) return;
            this.body.replaceChildren(el("p", { class: "waiting", text: this.parts.waiting_words() }), this.cancel_button());
            this.set_state("waiting", "waiting for a correction matrix");
            const matrix = await this.parts.matrix_ready();
            if (this.removed || this.state !== "waiting") return;  // cancelled or removed meanwhile
            this.matrix = matrix;
            const separator = this.parts.separator();
            this.separator = separator;
            const size = NumberFormats.size_words(this.file.size, separator);
            const progress = el("progress", { max: 1, value: 0, "aria-label": "Progress of " + this.file.name });
            const done_text = el("span", { class: "progress-text", text: "0 % of " + size });
            const running = [el("div", { class: "running-line" }, [progress, done_text, this.cancel_button()]),
                             el("p", { class: "matrix-used", text: "With the matrix " + matrix_words(matrix) })];
            this.body.replaceChildren(...running);
            this.set_state("running", "correcting");

            let ended;
            try {
                const chosen = await chosen_bytes;
                ended = await this.parts.client.correct(this.file, {
                    chosen_bytes: chosen,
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
                    ask_target: SaveTarget.offered(this.file) ? (names) => this.ask_where(names, size, running)
                                                              : undefined,
                });
            } catch (e) {
                return;  // cancelled: the card says so already
            }
            if (this.target) {
                // Put in the chosen file's place only when all of it is there.
                if (ended.result.state !== "done") {
                    this.target.abort().catch(() => {});
                } else {
                    try {
                        await this.target.close();
                    } catch (e) {
                        ended = { result: KalvenorTypes.correctionFailed(SaveTarget.write_failed(e), "file", "save_failed") };
                    }
                }
            }
            if (!this.removed) this.show(ended);
        }

        // Asks where the corrected file of a large data file goes, once its name is
        // known; the pass waits meanwhile. The question comes below the progress
        // line, whose Cancel stays where it was: a click meant for it a moment after
        // the pass started still lands on it. Resolves with the file chosen, or null
        // to keep it for its download link.
        ask_where(names, size, running) {
            return new Promise((resolve) => {
                const choose = el("button", { type: "button", class: "save-to-file", text: "Save to a file\u2026" });
                const keep = el("button", { type: "button", class: "keep-here", text: "Keep it here to download" });
                const said = el("p", { class: "hint", role: "status" });
                const where = el("div", { class: "where" }, [
                    el("p", { text: ASK_WHERE(size, names.correctedName) }),
                    el("div", { class: "where-buttons" }, [choose, keep]),
                    said]);
                running[0].after(where);
                this.set_state("running", "asks where to save the corrected file");
                const go_on = (target) => {
                    this.target = target;
                    where.remove();
                    this.set_state("running", "correcting");
                    resolve(target);
                };
                choose.addEventListener("click", async () => {
                    let target;
                    try {
                        target = await SaveTarget.pick(names.correctedName);
                    } catch (e) {
                        said.textContent = PICKER_FAILED((e && e.message) || String(e));
                        return;
                    }
                    if (!target) return;  // the picker was closed: the question stays
                    if (this.busy() && !this.removed) go_on(target);
                    else target.abort().catch(() => {});  // cancelled meanwhile
                });
                keep.addEventListener("click", () => go_on(null));
            });
        }

        // Asks whether a file named like a corrected copy is corrected all the same;
        // resolves true on "Correct anyway". "Remove" takes the card away.
        ask_again() {
            return new Promise((resolve) => {
                const again = el("button", { type: "button", class: "correct-anyway", text: "Correct anyway",
                                             "aria-label": "Correct " + this.file.name + " anyway" });
                const drop = el("button", { type: "button", class: "remove-copy", text: "Remove",
                                            "aria-label": "Remove " + this.file.name + " from the list" });
                again.addEventListener("click", () => resolve(true));
                drop.addEventListener("click", () => {
                    this.remove(true);
                    resolve(false);
                });
                this.body.replaceChildren(
                    el("p", { class: "corrected-copy", role: "status", text: CORRECTED_COPY + " " + CORRECT_AGAIN }),
                    el("div", { class: "where-buttons" }, [again, drop]));
                this.set_state("asking", "asks before correcting a corrected copy again");
            });
        }

        cancel_button() {
            const cancel = el("button", { type: "button", class: "cancel", text: "Cancel",
                                          "aria-label": "Cancel the correction of " + this.file.name });
            cancel.addEventListener("click", () => this.cancel());
            return cancel;
        }

        cancel() {
            if (!this.busy()) return;
            this.abort.abort();
            if (this.target) this.target.abort().catch(() => {});
            this.body.replaceChildren(el("p", { text: CANCELLED }));
            this.set_state("cancelled", "cancelled");
        }

        // Takes the card off the page and lets go of its result, its corrected file
        // and their object URLs, so the browser can give the memory back. Where its
        // own Remove was pressed (`by_user`; not every engine focuses a clicked
        // button) or the focus was in it, the focus goes to the next card, or to the
        // data files' chooser when there is none, not to the page's body.
        remove(by_user = false) {
            if (this.removed) return;
            this.removed = true;
            if (by_user || this.element.contains(document.activeElement)) {
                const next = this.element.nextElementSibling;
                (next || document.getElementById("bin-files")).focus();
            }
            if (this.busy()) {
                this.abort.abort();
                if (this.target) this.target.abort().catch(() => {});
            }
            for (const url of this.urls) URL.revokeObjectURL(url);
            this.urls = [];
            this.result = null;
            this.corrected = null;
            this.body.replaceChildren();
            this.element.remove();
            this.parts.on_remove(this);
        }

        link(kind, name, blob, what) {
            const a = Downloads.download_link(kind, name, blob, what);
            this.urls.push(a.href);
            return a;
        }

        // Shows whether the pictures show this card's result.
        set_shown(shown) {
            this.element.classList.toggle("shown", shown);
            const button = this.element.querySelector("button.show");
            if (!button) return;
            button.setAttribute("aria-pressed", String(shown));
            button.textContent = shown ? "Shown in the pictures" : "Show in the pictures";
        }

        // What the correction ended with: its result, and, when done, the files made.
        show({ result: r, corrected, tables }) {
            if (r.state === "failed") {
                this.fail(r);
                return;
            }
            if (r.state !== "done") {
                this.body.replaceChildren(el("p", { text: CANCELLED }));
                this.set_state("cancelled", "cancelled");
                return;
            }
            this.result = r;
            this.corrected = corrected;
            const parts = [el("p", { class: "summary", text: r.summary.text }),
                           el("p", { class: "matrix-used", text: "Corrected with the matrix " + matrix_words(this.matrix) })];
            if (r.warnings.length) parts.push(this.warnings_block(r.warnings));
            const links = [this.target
                ? el("p", { class: "saved", text: "Corrected file: saved as " + this.target.name + ", where you chose." })
                : this.link("corrected", r.correctedName, corrected, "Corrected file")];
            if (this.asked.statistics) {
                links.push(this.link("report", r.reportName, tables.report, "Statistics report"));
            }
            if (this.asked.factors) {
                links.push(this.link("factors", r.factorsName, tables.factors, "Factors table"));
            }
            parts.push(el("div", { class: "downloads" }, links));
            if (r.discs.length || r.statistics) {
                const show = el("button", { type: "button", class: "show", text: "Show in the pictures",
                                            "aria-pressed": "false" });
                show.addEventListener("click", () => this.parts.on_show(this));
                parts.push(show);
            }
            this.body.replaceChildren(...parts);
            this.element.dataset.warnings = String(r.warnings.length);
            this.set_state("done", r.warnings.length
                ? "done, with " + plural(r.warnings.length, "warning") + ": check them below"
                : "done");
        }

        // The warnings as the command-line tool words them, then once per kind what
        // it means.
        warnings_block(warnings) {
            const kinds = [...new Set(warnings.map((w) => w.kind))];
            return el("div", { class: "warnings" }, [
                el("p", { class: "warnings-title",
                          text: "Corrected, but " + plural(warnings.length, "warning") + " to check:" }),
                el("ul", {}, warnings.map((w) => el("li", { text: w.text, "data-kind": w.kind }))),
                ...kinds.map((kind) => ErrorHints.warning_hint(kind))
                    .filter((hint) => hint)
                    .map((hint) => el("p", { class: "hint", text: hint })),
            ]);
        }
    }

    return { Card, matrix_words };
})();
