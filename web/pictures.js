// The pictures of the page: the heat map of the matrix in use with the grains of a
// chosen disc, and for the file shown (the one corrected last, or chosen with its
// card's button) how its discs sat in the carousel and its statistics report as a
// table. Every picture is a scene, so it can also be saved as PNG or SVG.
const Pictures = (() => {
    const el = Dom.el;
    const by_id = Dom.by_id;
    const { grain_factors, grain_factor_words, disc_label } = MatrixMap;

    const LEGEND = "Each mark is the disc of one run, placed by how far its " +
        "centre lay from the mean centre of its carousel position; every panel has the same scale. " +
        "A red dashed frame marks a position the report flags as an outlier ([Pn]): the x or the y " +
        "of one run's centre lies further from the position's mean, counted in standard deviations " +
        "of that position, than the outlier test (Grubbs, 1 %) allows. That run is ringed and named " +
        "below the panel (R = run, S = set, as in the report). A position whose centres lie close " +
        "together can still be one when a single run is far off compared with the others.";

    /**
     * @param {{ matrix: () => object|null, separator: () => string }} parts
     *   the matrix in use and the decimal separator chosen
     */
    function create({ matrix, separator }) {
        let shown = null;  // the card whose result the pictures show

        function selected_disc() {
            const i = by_id("disc-select").value;
            return shown && i !== "" ? shown.result.discs[Number(i)] : null;
        }

        const scenes = {
            matrix: () => MatrixMap.matrix_scene(matrix(), selected_disc(), shown && shown.file.name, separator()),
            positions: () => shown && shown.result.statistics &&
                             PositionPlot.positions_scene(shown.result.statistics, separator()),
        };

        function draw_matrix() {
            const canvas = by_id("matrix-map");
            Scenes.paint(scenes.matrix(), canvas, 2);
            const m = matrix();
            const d = selected_disc();
            const words = d && m ? grain_factor_words(grain_factors(m, d), separator()) : "";
            by_id("disc-summary").textContent = words ? "Factors under these grains: " + words + "." : "";
            canvas.setAttribute("aria-label", m
                ? "Heat map of the correction matrix " + m.name +
                  (d ? ", with the grains of " + disc_label(d) + ": factors " + words : "")
                : "Heat map of the correction matrix: no matrix read yet");
        }

        function show_positions(name, statistics) {
            const outliers = statistics.positions.filter((p) => p.outlier).map((p) => p.position);
            const discs = statistics.positions.reduce((n, p) => n + p.discs.length, 0);
            by_id("positions-source").textContent = "From " + name + ": " + discs + " discs in " +
                statistics.positions.length + " carousel positions; outlier positions: " +
                (outliers.length ? outliers.map((p) => "P" + p).join(", ") : "none") + ".";
            const plot = by_id("positions-plot");
            Scenes.paint(scenes.positions(), plot, 2);
            plot.setAttribute("aria-label", "Disc centres per carousel position from " + name +
                              "; outlier positions: " + (outliers.join(", ") || "none"));
            by_id("positions-legend").textContent = LEGEND;
            by_id("report-table").replaceChildren(ReportTable.report_table(statistics));
        }

        /** Shows a card's result: its discs to choose from, its positions and report. */
        function show(card) {
            shown = card;
            const name = card.file.name;
            const discs = card.result.discs;
            const select = by_id("disc-select");
            select.replaceChildren(el("option", { value: "", text: "no disc" }),
                ...discs.map((d, i) => el("option", { value: String(i), text: name + ": " + disc_label(d) })));
            select.disabled = discs.length === 0;
            if (discs.length) select.value = "0";
            draw_matrix();

            const statistics = card.result.statistics;
            by_id("positions-section").hidden = !statistics;
            if (statistics) show_positions(name, statistics);
        }

        return { show, draw_matrix, scene: (which) => scenes[which]() };
    }

    return { create };
})();
