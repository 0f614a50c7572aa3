// The heat map of a correction matrix, with the grains of one disc framed over it
// and the factors they took beside the colour scale. The scene is laid out for the
// width it is shown at, with its labels at the page's body size, so they stay
// readable at any zoom.
const MatrixMap = (() => {
    const SIZE = 119;
    // The page's body text is 16 CSS pixels; labels are drawn at that size.
    const LABEL = 16;
    const INK = "#1b1f24", MUTED = "#4a525c", RED = "#a1140c", MARK = "#d7191c";

    function label_width(text, weight = "normal") {
        return Scenes.text_width(text, LABEL, weight);
    }

    /**
     * @param {object} what
     * @param {object|null} what.matrix    { name, fingerprint, values, min, max }
     * @param {object|null} what.disc      a DiscPicture whose grains are framed
     * @param {string|null} what.file_name the data file the disc belongs to
     * @param {string} what.separator
     * @param {number} what.width          of the scene, in CSS pixels
     * @param {string} what.footer         the last line: program, version, sources
     */
    function matrix_scene({ matrix, disc, file_name, separator, width, footer }) {
        const line = LABEL + 8;
        const left = Math.ceil(label_width("118")) + 8 + 5 + line;
        if (!matrix) {
            const top = 3 * line;
            const side = Math.max(120, width - left - 8);
            const scene = new Scenes.Scene(width, top + side + line);
            scene.rect(left, top, side, side, { fill: "#f4f6f8", stroke: "#c4cad2" });
            scene.text(left + side / 2, top + side / 2, "No correction matrix read yet",
                       { size: LABEL, anchor: "middle", fill: MUTED });
            return scene;
        }
        const lo = matrix.min.value, hi = matrix.max.value;
        const text_width = width - 4;
        const wrap = (text, weight = "normal") => Scenes.wrap_text(text, LABEL, weight, text_width);
        const title = wrap("Correction factors of " + matrix.name, "600");
        const fingerprint = wrap("SHA-256 " + matrix.fingerprint);
        // The scale's title stands a line above the map, below the texts above it.
        const top = (title.length + fingerprint.length + 1) * line;
        // Fewer ticks where the map is small, so their numbers keep apart.
        const ticks = ScaleTicks.scale(lo, hi, separator, width < 420 ? 4 : 7);
        const bar_w = 18;
        const scale_title = "factor" + (ticks.power === null ? "" : " " + ScaleTicks.power_words(ticks.power));
        const right = 14 + 4 + Math.ceil(Math.max(label_width(scale_title, "600"),
                                                  bar_w + 5 + 4 + Math.max(...ticks.texts.map((t) => label_width(t)))));
        const side = Math.max(119, Math.floor(width - left - right));
        const cell = side / SIZE;

        const under = disc ? grain_factors(matrix, disc) : null;
        // The x axis's caption is centred under the map, so it wraps within the room
        // on its narrower side.
        const centre = left + side / 2;
        const below = Scenes.wrap_text("column: cells along x, x grows to the right", LABEL, "normal",
                                       Math.min(text_width, 2 * Math.min(centre, width - centre) - 4))
            .map((t) => ({ text: t, centred: true }));
        if (disc) {
            const name = file_name ? file_name + ", " : "";
            const red = { weight: "600", fill: RED };
            below.push(...wrap("Grains of " + name + disc_label(disc), "600").map((t) => ({ text: t, ...red })));
            below.push(...wrap("Their factors: " + grain_factor_words(under, separator), "600")
                .map((t) => ({ text: t, ...red })));
        }
        below.push(...wrap(footer).map((t) => ({ text: t, fill: MUTED })));
        // The numbers under the map, then the lines below, then a margin.
        const scene = new Scenes.Scene(width, top + side + 8 + line + below.length * line + line / 2);

        title.forEach((t, i) => scene.text(2, line * (i + 0.5), t, { size: LABEL, weight: "600" }));
        fingerprint.forEach((t, i) => scene.text(2, line * (title.length + i + 0.5), t, { size: LABEL, fill: MUTED }));
        // Colours run from the smallest to the largest factor; halves keep the
        // difference finite for factors near the largest number.
        const half_span = hi / 2 - lo / 2 || 1;
        const height_of = (v) => (v / 2 - lo / 2) / half_span * side;
        scene.cells(left, top, cell, Array.from(matrix.values, (v) => Scenes.colour_at((v / 2 - lo / 2) / half_span)), SIZE);
        scene.rect(left, top, side, side, { stroke: INK });
        for (const k of [0, 29, 59, 89, 118]) {
            const at = (k + 0.5) * cell;
            scene.line(left + at, top + side, left + at, top + side + 5, { stroke: INK });
            scene.text(left + at, top + side + 5 + line / 2, k, { size: LABEL, anchor: "middle" });
            scene.line(left - 5, top + at, left, top + at, { stroke: INK });
            scene.text(left - 8, top + at, k, { size: LABEL, anchor: "end" });
        }
        scene.text(line / 2, top + side / 2, Scenes.fit_text("row: cells along y, y grows upwards", LABEL, "normal", side),
                   { size: LABEL, anchor: "middle", rotate: -90 });

        // The colour scale with its values: factors, which have no unit; ticks at
        // round values, where the colour of that factor is.
        const bar_x = left + side + 14;
        scene.text(bar_x, top - line * 0.9, scale_title, { size: LABEL, weight: "600" });
        const steps = 100;
        for (let i = 0; i < steps; ++i) {
            scene.rect(bar_x, top + side - (i + 1) * side / steps, bar_w, side / steps + 0.5,
                       { fill: Scenes.css_rgb(Scenes.colour_at(i / (steps - 1))) });
        }
        scene.rect(bar_x, top, bar_w, side, { stroke: INK });
        ticks.values.forEach((v, k) => {
            const ty = top + side - height_of(v);
            scene.line(bar_x + bar_w, ty, bar_x + bar_w + 5, ty, { stroke: INK });
            scene.text(bar_x + bar_w + 8, ty, ticks.texts[k], { size: LABEL });
        });

        if (disc) {
            // The factors the disc's grains took: a short bracket beside the scale
            // means the disc sat where the matrix is flat, a long one where it is steep.
            if (under.n) {
                const at = (v) => top + side - height_of(v);
                scene.rect(bar_x - 9, at(under.max) - 1, 6, at(under.min) - at(under.max) + 2,
                           { fill: MARK, stroke: "#fff", width: 1 });
            }
            for (const g of grains_of(disc)) {
                const x = left + g.column * cell, gy = top + g.row * cell;
                const corner = g.grain === 1 || g.grain === 10 || g.grain === 91 || g.grain === 100;
                scene.rect(x - 0.5, gy - 0.5, cell + 1, cell + 1, { stroke: "#fff", width: 2 });
                scene.rect(x - 0.5, gy - 0.5, cell + 1, cell + 1, { stroke: corner ? MARK : "#000", width: 1 });
                if (corner) {
                    scene.text(x + cell + 3, gy - 7, g.grain, { size: LABEL, weight: "700", fill: "#fff" });
                    scene.text(x + cell + 2, gy - 8, g.grain, { size: LABEL, weight: "700", fill: MARK });
                }
            }
        }
        const first = top + side + 8 + line * 1.5;
        below.forEach(({ text, centred, weight, fill }, i) => {
            scene.text(centred ? centre : 2, first + i * line, text,
                       { size: LABEL, anchor: centred ? "middle" : "start", weight, fill });
        });
        return scene;
    }

    // The smallest, largest and mean factor of the cells a disc's grains fell in.
    function grain_factors(matrix, disc) {
        let min = Infinity, max = -Infinity, n = 0;
        const g = disc.grains;
        const cells = [];
        for (let i = 0; i + 2 < g.length; i += 3) {
            const v = matrix.values[g[i + 1] * SIZE + g[i + 2]];
            if (!Number.isFinite(v)) continue;
            min = Math.min(min, v); max = Math.max(max, v); cells.push(v); ++n;
        }
        // Each share divided first, so the mean of the largest numbers stays finite.
        const mean = cells.reduce((s, v) => s + v / n, 0);
        return n ? { min, max, mean, n } : { min: NaN, max: NaN, mean: NaN, n };
    }

    function grain_factor_words(under, separator) {
        if (!under.n) return "none (no grain cells)";
        const show = NumberFormats.show_number;
        const spread = NumberFormats.spread_percent(under.min, under.max, under.mean);
        return show(under.min, separator, 4) + " to " + show(under.max, separator, 4) +
               (spread === null ? "" : " (they differ by up to " + show(spread, separator, 2) + " %)");
    }

    // A disc's grains as the core hands them over, [grain, row, column] triples in
    // one Int16Array, made into objects when a picture needs them.
    function grains_of(disc) {
        const g = disc.grains, list = [];
        for (let i = 0; i + 2 < g.length; i += 3) list.push({ grain: g[i], row: g[i + 1], column: g[i + 2] });
        return list;
    }

    function disc_label(d) {
        return "run " + d.run + ", set " + d.set + ", position " + d.position;
    }

    return { matrix_scene, grain_factors, grain_factor_words, disc_label };
})();
