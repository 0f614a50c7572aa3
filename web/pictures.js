// The pictures of the page: the heat map of a matrix with the grains of a chosen
// disc, and for the file shown (the first one corrected, or one chosen since) how
// its discs sat in the carousel and its statistics report as a table. A disc's
// grains are drawn over the matrix its file was corrected with; with no disc
// chosen the map shows the matrix in use. A file that finishes later does not take
// the pictures over. Every picture is a scene, so it can also be saved as PNG or
// SVG, named after its data file and matrix and carrying the program's version.
const Pictures = (() => {
    const el = Dom.el;
    const by_id = Dom.by_id;
    const { grain_factors, grain_factor_words, disc_label } = MatrixMap;
    // Saved pictures are laid out at this width; the page's map at its column's.
    const SAVED_WIDTH = 640;
    const MAP_WIDTH = { min: 300, max: 640 };

    const LEGEND = "Each mark is the disc of one run, placed by how far its " +
        "centre lay from the mean centre of its carousel position; every panel has the same scale. " +
        "A red dashed frame marks a position the report flags as an outlier ([Pn]): the x or the y " +
        "of one run's centre lies further from the position's mean, counted in standard deviations " +
        "of that position, than the outlier test (Grubbs, 1 %) allows. That run is ringed and named " +
        "below the panel (R = run, S = set, as in the report). A position whose centres lie close " +
        "together can still be one when a single run is far off compared with the others.";

    // A file name's stem with only letters, digits, "-", "_" and "." kept.
    function stem(name) {
        return name.replace(/\.[^.]*$/, "").replace(/[^\p{L}\p{N}._-]+/gu, "_") || "file";
    }

    const unique_sorted = (values) => [...new Set(values)].sort((a, b) => a - b);

    /**
     * @param {{ matrix: () => object|null, separator: () => string, version: string }} parts
     *   the matrix in use, the decimal separator chosen, and the program's version
     */
    function create({ matrix, separator, version }) {
        const cards = [];     // finished cards with pictures, in the order they finished
        let shown = null;     // the card whose result the pictures show
        let disc = null;      // index of the chosen disc in shown.result.discs
        let in_use = null;    // the matrix in use when the map was last drawn

        const select = {
            file: by_id("picture-file"), run: by_id("disc-run"), set: by_id("disc-set"),
            position: by_id("disc-position"),
        };

        const discs = () => (shown ? shown.result.discs : []);
        const chosen_disc = () => (disc === null ? null : discs()[disc]);
        // The matrix the map draws: the shown file's own with a disc, else the one in use.
        const map_matrix = () => (chosen_disc() ? shown.matrix : matrix());

        function footer(m, with_file) {
            return "Kalvenor " + version + (m ? " \u00b7 matrix " + FileCard.matrix_words(m) : "") +
                   (with_file && shown ? " \u00b7 " + shown.file.name : "");
        }

        function matrix_scene(width) {
            const m = map_matrix(), d = chosen_disc();
            return MatrixMap.matrix_scene({ matrix: m, disc: d, file_name: d && shown.file.name,
                                            separator: separator(), width, footer: footer(m, !!d) });
        }

        function positions_scene() {
            return shown && shown.result.statistics &&
                   PositionPlot.positions_scene(shown.result.statistics, separator(), footer(shown.matrix, true));
        }

        // What a saved picture holds and is called.
        function picture(which) {
            if (which === "matrix") {
                const m = map_matrix(), d = chosen_disc();
                if (!m) return null;
                const name = d ? stem(shown.file.name) + "_run" + d.run + "_set" + d.set + "_position" + d.position +
                                 "_" + stem(m.name) + "_heat_map"
                               : stem(m.name) + "_heat_map";
                return { scene: matrix_scene(SAVED_WIDTH), name,
                         title: "Correction factors of " + m.name + (d ? ", grains of " + shown.file.name + ", " + disc_label(d) : ""),
                         description: footer(m, !!d) };
            }
            const scene = positions_scene();
            if (!scene) return null;
            return { scene, name: stem(shown.file.name) + "_" + stem(shown.matrix.name) + "_disc_positions",
                     title: "Disc centres per carousel position of " + shown.file.name,
                     description: footer(shown.matrix, true) };
        }

        function draw_matrix() {
            const canvas = by_id("matrix-map");
            // Its column's width less the canvas's border.
            const column = (canvas.parentElement.clientWidth || MAP_WIDTH.max) - 2;
            const width = Math.max(MAP_WIDTH.min, Math.min(MAP_WIDTH.max, column));
            const scene = matrix_scene(width);
            // Drawn at the size it is shown, so its labels keep the body text's size.
            Scenes.paint(scene, canvas, Math.max(2, window.devicePixelRatio || 1));
            canvas.style.width = scene.width + "px";
            canvas.style.height = scene.height + "px";
            in_use = matrix();
            const m = map_matrix(), d = chosen_disc();
            const words = d && m ? grain_factor_words(grain_factors(m, d), separator()) : "";
            canvas.setAttribute("aria-label", m
                ? "Heat map of the correction matrix " + m.name +
                  (d ? ", with the grains of " + shown.file.name + ", " + disc_label(d) + ": factors " + words : "")
                : "Heat map of the correction matrix: no matrix read yet");
            by_id("map-source").textContent = !m ? ""
                : d ? "Drawn with the matrix " + shown.file.name + " was corrected with: " +
                      FileCard.matrix_words(m) + (in_use && in_use !== m
                          ? ". The matrix in use now is another one, " + FileCard.matrix_words(in_use) + "." : ".")
                    : "The matrix in use: " + FileCard.matrix_words(m) + ".";
            describe_disc(d, words);
        }

        function describe_disc(d, words) {
            const summary = by_id("disc-summary");
            if (!shown) {
                summary.textContent = "";
                return;
            }
            const all = discs().length, groups = shown.result.summary.groups;
            const kept = all < groups ? " The pictures keep the first " + all.toLocaleString("en") + " of its " +
                                        groups.toLocaleString("en") + " disc groups." : "";
            summary.textContent = (d ? "Disc " + (disc + 1).toLocaleString("en") + " of " + all.toLocaleString("en") +
                                       " in " + shown.file.name + ". Factors under these grains: " + words + "."
                                     : shown.file.name + " has " + all.toLocaleString("en") +
                                       (all === 1 ? " disc" : " discs") + (all ? ": choose a run to see one." : ".")) + kept;
        }

        function options(target, values, keep) {
            target.replaceChildren(...values.map((v) => el("option", { value: String(v), text: String(v) })));
            target.disabled = values.length === 0;
            if (keep !== undefined) target.value = String(keep);
        }

        // The run, set and position choosers as the chosen disc has them; each lists
        // what the file holds under the choices before it.
        function fill_disc_choosers() {
            const all = discs(), d = chosen_disc();
            select.run.replaceChildren(el("option", { value: "", text: "no disc" }),
                ...unique_sorted(all.map((x) => x.run)).map((r) => el("option", { value: String(r), text: String(r) })));
            select.run.disabled = all.length === 0;
            select.run.value = d ? String(d.run) : "";
            const in_run = d ? all.filter((x) => x.run === d.run) : [];
            options(select.set, unique_sorted(in_run.map((x) => x.set)), d && d.set);
            const in_set = d ? in_run.filter((x) => x.set === d.set) : [];
            options(select.position, unique_sorted(in_set.map((x) => x.position)), d && d.position);
            by_id("disc-previous").disabled = !all.length || disc === null || disc === 0;
            by_id("disc-next").disabled = !all.length || disc === all.length - 1;
        }

        function choose_disc(index) {
            disc = index;
            fill_disc_choosers();
            draw_matrix();
        }

        // The first disc, in file order, that has the chosen run and as much as
        // possible of the set and position chosen.
        function find_disc(run, set, position) {
            const all = discs();
            const tries = [(x) => x.run === run && x.set === set && x.position === position,
                           (x) => x.run === run && x.set === set, (x) => x.run === run];
            for (const t of tries) {
                const i = all.findIndex(t);
                if (i >= 0) return i;
            }
            return null;
        }

        function chosen_numbers() {
            return [Number(select.run.value), Number(select.set.value), Number(select.position.value)];
        }

        select.run.addEventListener("change", () => {
            if (select.run.value === "") return choose_disc(null);
            const [run] = chosen_numbers();
            const d = chosen_disc();
            choose_disc(find_disc(run, d ? d.set : NaN, d ? d.position : NaN));
        });
        select.set.addEventListener("change", () => {
            const [run, set] = chosen_numbers();
            const d = chosen_disc();
            choose_disc(find_disc(run, set, d ? d.position : NaN));
        });
        select.position.addEventListener("change", () => choose_disc(find_disc(...chosen_numbers())));
        by_id("disc-previous").addEventListener("click", () => choose_disc(disc === null ? 0 : Math.max(0, disc - 1)));
        by_id("disc-next").addEventListener("click", () =>
            choose_disc(disc === null ? 0 : Math.min(discs().length - 1, disc + 1)));
        select.file.addEventListener("change", () => {
            const card = cards[Number(select.file.value)];
            if (card) show(card);
        });

        function fill_file_chooser() {
            if (!cards.length) {
                select.file.replaceChildren(el("option", { value: "", text: "none corrected yet" }));
            } else {
                select.file.replaceChildren(...cards.map((c, i) => el("option", {
                    value: String(i), text: c.file.name + " (matrix " + c.matrix.name + ")" })));
                if (shown) select.file.value = String(cards.indexOf(shown));
            }
            select.file.disabled = cards.length === 0;
        }

        function show_positions() {
            const statistics = shown && shown.result.statistics;
            by_id("positions-section").hidden = !statistics;
            if (!statistics) {
                Scenes.forget_waiting(by_id("positions-plot"));
                by_id("report-table").replaceChildren();
                return;
            }
            const name = shown.file.name;
            const outliers = statistics.positions.filter((p) => p.outlier).map((p) => p.position);
            const count = statistics.positions.reduce((n, p) => n + p.discs.length, 0);
            by_id("positions-source").textContent = "From " + name + ": " + count + " discs in " +
                statistics.positions.length + " carousel positions; outlier positions: " +
                (outliers.length ? outliers.map((p) => "P" + p).join(", ") : "none") + ".";
            const plot = by_id("positions-plot");
            Scenes.paint_when_seen(positions_scene(), plot, 2);
            plot.setAttribute("aria-label", "Disc centres per carousel position from " + name +
                              "; outlier positions: " + (outliers.join(", ") || "none"));
            by_id("positions-legend").textContent = LEGEND;
            // The table in a task after the plot's (it goes on in tasks of its own).
            by_id("report-table").replaceChildren();
            const now_shown = shown;
            setTimeout(() => {
                if (shown === now_shown) by_id("report-table").replaceChildren(ReportTable.report_table(statistics));
            }, 0);
        }

        /** Shows a card's result: its discs to choose from, its positions and report. */
        function show(card) {
            shown = card;
            disc = card && card.result.discs.length ? 0 : null;
            for (const c of cards) c.set_shown(c === shown);
            fill_file_chooser();
            fill_disc_choosers();
            draw_matrix();
            // The positions' plot and table in a task of their own: with the map,
            // a large file's pictures would hold the page up for too long at once.
            by_id("positions-section").setAttribute("aria-busy", "true");
            const now_shown = shown;
            setTimeout(() => {
                if (shown !== now_shown) return;
                show_positions();
                by_id("positions-section").setAttribute("aria-busy", "false");
            }, 0);
        }

        // A finished card with a result: offered in the file chooser, and shown when
        // nothing is shown yet.
        function offer(card) {
            cards.push(card);
            if (!shown) show(card);
            else fill_file_chooser();
        }

        // A removed card: its result is dropped from the pictures.
        function forget(card) {
            const at = cards.indexOf(card);
            if (at < 0) return;
            cards.splice(at, 1);
            if (shown === card) show_nothing();
            else fill_file_chooser();
        }

        function show_nothing() {
            shown = null;
            disc = null;
            fill_file_chooser();
            fill_disc_choosers();
            draw_matrix();
            show_positions();
        }

        // Another matrix in use: the map shows it, without a disc (each disc is
        // drawn over the matrix its file was corrected with when chosen again).
        function matrix_changed() {
            if (matrix() === in_use) return;
            if (disc !== null) {
                disc = null;
                fill_disc_choosers();
            }
            draw_matrix();
        }

        // The map follows its column's width.
        let drawn_width = 0;
        new ResizeObserver(() => {
            const width = by_id("matrix-map").parentElement.clientWidth;
            if (width !== drawn_width) {
                drawn_width = width;
                draw_matrix();
            }
        }).observe(by_id("matrix-figure"));

        return { show, offer, forget, matrix_changed, draw_matrix, picture };
    }

    return { create };
})();
