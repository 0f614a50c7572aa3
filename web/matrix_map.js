// The heat map of the correction matrix, with the grains of one disc framed over
// it and the factors they took beside the colour scale.
const MatrixMap = (() => {
    const SIZE = 119;

    const MAP_CELL = 4;
    function matrix_scene(matrix, disc, file_name, separator) {
        const left = 48, top = 34, side = SIZE * MAP_CELL;
        const scene = new Scenes.Scene(640, top + side + 88);
        if (!matrix) {
            scene.rect(left, top, side, side, { fill: "#f4f6f8", stroke: "#c4cad2" });
            scene.text(left + side / 2, top + side / 2, "No correction matrix read yet", { size: 16, anchor: "middle", fill: "#4a525c" });
            return scene;
        }
        const lo = matrix.min.value, hi = matrix.max.value, span = hi - lo || 1;
        scene.text(left, 16, Scenes.fit_text("Correction factors: " + matrix.name, 15, "600", side),
                   { size: 15, weight: "600" });
        scene.cells(left, top, MAP_CELL, Array.from(matrix.values, (v) => Scenes.colour_at((v - lo) / span)), SIZE);
        scene.rect(left, top, side, side, { stroke: "#1b1f24" });
        for (const k of [0, 29, 59, 89, 118]) {
            const at = (k + 0.5) * MAP_CELL;
            scene.line(left + at, top + side, left + at, top + side + 5, { stroke: "#1b1f24" });
            scene.text(left + at, top + side + 15, k, { size: 14, anchor: "middle" });
            scene.line(left - 5, top + at, left, top + at, { stroke: "#1b1f24" });
            scene.text(left - 8, top + at, k, { size: 14, anchor: "end" });
        }
        scene.text(left + side / 2, top + side + 34, "column (x grows to the right)", { size: 14, anchor: "middle" });
        scene.text(14, top + side / 2, "row (y grows upwards)", { size: 14, anchor: "middle", rotate: -90 });

        // Colour scale with its values.
        const bar_x = left + side + 22, bar_w = 18, steps = 100;
        scene.text(bar_x, top - 14, "factor", { size: 14, weight: "600" });
        for (let i = 0; i < steps; ++i) {
            scene.rect(bar_x, top + side - (i + 1) * side / steps, bar_w, side / steps + 0.5,
                       { fill: Scenes.css_rgb(Scenes.colour_at(i / (steps - 1))) });
        }
        scene.rect(bar_x, top, bar_w, side, { stroke: "#1b1f24" });
        // Enough decimals that neighbouring ticks differ in two digits.
        const decimals = Math.min(8, Math.max(0, 1 - Math.floor(Math.log10(span / 4))));
        for (let k = 0; k <= 4; ++k) {
            const y = top + side - k * side / 4;
            scene.line(bar_x + bar_w, y, bar_x + bar_w + 5, y, { stroke: "#1b1f24" });
            scene.text(bar_x + bar_w + 8, y, NumberFormats.fixed_number(lo + k * span / 4, decimals, separator), { size: 14 });
        }

        if (disc) {
            // The factors the disc's grains took: a short bracket beside the scale
            // means the disc sat where the matrix is flat, a long one where it is steep.
            const under = grain_factors(matrix, disc);
            const at = (v) => top + side - (v - lo) / span * side;
            scene.rect(bar_x - 9, at(under.max) - 1, 6, at(under.min) - at(under.max) + 2,
                       { fill: "#d7191c", stroke: "#fff", width: 1 });
            for (const g of grains_of(disc)) {
                const x = left + g.column * MAP_CELL, y = top + g.row * MAP_CELL;
                const corner = g.grain === 1 || g.grain === 10 || g.grain === 91 || g.grain === 100;
                scene.rect(x - 0.5, y - 0.5, MAP_CELL + 1, MAP_CELL + 1, { stroke: "#fff", width: 2 });
                scene.rect(x - 0.5, y - 0.5, MAP_CELL + 1, MAP_CELL + 1, { stroke: corner ? "#d7191c" : "#000", width: 1 });
                if (corner) {
                    scene.text(x + MAP_CELL + 3, y - 5, g.grain, { size: 13, weight: "700", fill: "#fff" });
                    scene.text(x + MAP_CELL + 2, y - 6, g.grain, { size: 13, weight: "700", fill: "#d7191c" });
                }
            }
            const name = file_name ? file_name + ", " : "";
            scene.text(left, top + side + 56, Scenes.fit_text("Grains of " + name + disc_label(disc), 14, "600", 640 - left - 4),
                       { size: 14, weight: "600", fill: "#a1140c" });
            scene.text(left, top + side + 75, Scenes.fit_text("Their factors: " + grain_factor_words(under, separator), 14, "600", 640 - left - 4),
                       { size: 14, weight: "600", fill: "#a1140c" });
        }
        return scene;
    }

    // The smallest, largest and mean factor of the cells a disc's grains fell in.
    function grain_factors(matrix, disc) {
        let min = Infinity, max = -Infinity, sum = 0, n = 0;
        const g = disc.grains;
        for (let i = 0; i + 2 < g.length; i += 3) {
            const v = matrix.values[g[i + 1] * SIZE + g[i + 2]];
            if (!Number.isFinite(v)) continue;
            min = Math.min(min, v); max = Math.max(max, v); sum += v; ++n;
        }
        return n ? { min, max, mean: sum / n, n } : { min: NaN, max: NaN, mean: NaN, n };
    }

    function grain_factor_words(under, separator) {
        if (!under.n) return "none (no grain cells)";
        const spread = under.mean ? (under.max - under.min) / under.mean * 100 : 0;
        const show = NumberFormats.show_number;
        return show(under.min, separator, 4) + " to " + show(under.max, separator, 4) +
               " (they differ by up to " + show(spread, separator, 2) + " %)";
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
