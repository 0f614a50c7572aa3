// The disc centres of every carousel position, one small panel per position
// around its mean, with the outlier positions of the report framed and the run
// that makes each one ringed and named.
const PositionPlot = (() => {
    const SET_COLOURS = ["#0b5cad", "#d95f02", "#1b9e77", "#7570b3", "#e7298a", "#66a61e"];

    // `footer`: the last line, naming the program, its version and the sources.
    function positions_scene(statistics, separator, footer) {
        const positions = statistics.positions;
        const discs = positions.flatMap((p) => p.discs);
        const sets = [...new Set(discs.map((d) => d.set))].sort((a, b) => a - b);

        // One scale for every panel: the largest distance of a centre from its
        // position's mean, so panels can be compared at a glance.
        let reach = 0;
        const means = positions.map((p) => {
            const mx = p.discs.reduce((s, d) => s + d.x, 0) / p.discs.length;
            const my = p.discs.reduce((s, d) => s + d.y, 0) / p.discs.length;
            for (const d of p.discs) reach = Math.max(reach, Math.abs(d.x - mx), Math.abs(d.y - my));
            return [mx, my];
        });
        reach = nice_ceiling(reach || 1);

        const columns = 5, panel = 112, gap = 14, left = 12, top = 84;
        const title = 18, note = 32;  // the line above a panel, the lines below an outlier's
        const rows = Math.max(1, Math.ceil(positions.length / columns));
        // A row is taller where one of its panels explains an outlier below it.
        const row_top = [top];
        for (let r = 0; r < rows; ++r) {
            const explained = positions.slice(r * columns, (r + 1) * columns).some((p) => p.outlier);
            row_top.push(row_top[r] + title + panel + (explained ? note : 0) + gap);
        }
        const scene = new Scenes.Scene(640, row_top[rows] + 24);
        scene.text(left, row_top[rows] + 8, Scenes.fit_text(footer, 12, "normal", 640 - 2 * left),
                   { size: 12, fill: "#4a525c" });
        scene.text(left, 14, Scenes.fit_text("Disc centres around each position's mean (panels span \u00b1" + reach +
                                      " in the file's coordinates)", 13, "600", 640 - 2 * left), { size: 13, weight: "600" });
        let lx = left;
        for (const [i, s] of sets.entries()) {
            if (lx > 640 - 70) break;
            scene.circle(lx + 5, 38, 4.5, { fill: SET_COLOURS[i % SET_COLOURS.length], stroke: "#fff" });
            scene.text(lx + 13, 38, "set " + s, { size: 12 });
            lx += 62;
        }
        scene.text(lx + 4, 38, "(one mark per run)", { size: 12, fill: "#4a525c" });
        scene.rect(left, 55, 22, 14, { fill: "#fdecea", stroke: "#a1140c", width: 3, dash: [5, 3] });
        scene.text(left + 28, 62, "outlier position ([Pn] in the report);", { size: 12 });
        scene.circle(left + 262, 62, 7, { stroke: "#a1140c", width: 2 });
        scene.text(left + 274, 62, "the run that makes it one", { size: 12 });

        positions.forEach((p, i) => {
            const x0 = left + (i % columns) * (panel + gap);
            const y0 = row_top[Math.floor(i / columns)];
            const outlier = p.outlier;
            scene.text(x0, y0 + 7, outlier ? "[P" + p.position + "]" : "P" + p.position,
                       { size: 12, weight: "700", fill: outlier ? "#a1140c" : "#1b1f24" });
            scene.text(x0 + panel, y0 + 7, p.discs.length + (p.discs.length === 1 ? " run" : " runs"),
                       { size: 12, anchor: "end", fill: "#4a525c" });
            const py = y0 + title;
            scene.rect(x0, py, panel, panel, { fill: outlier ? "#fdecea" : "#f8f9fa",
                                               stroke: outlier ? "#a1140c" : "#c4cad2",
                                               width: outlier ? 3 : 1, dash: outlier ? [6, 3] : null });
            scene.line(x0 + panel / 2, py, x0 + panel / 2, py + panel, { stroke: "#d0d5db" });
            scene.line(x0, py + panel / 2, x0 + panel, py + panel / 2, { stroke: "#d0d5db" });
            const [mx, my] = means[i];
            const unit = (panel / 2 - 6) / reach;
            // y of the reader grows upwards; the picture's grows downwards.
            const place = (d) => [x0 + panel / 2 + (d.x - mx) * unit, py + panel / 2 - (d.y - my) * unit];
            for (const d of p.discs) {
                const colour = SET_COLOURS[sets.indexOf(d.set) % SET_COLOURS.length];
                const [cx, cy] = place(d);
                scene.circle(cx, cy, 3.5, { fill: colour, stroke: "#fff", width: 0.8 });
            }
            const far = outlier && failing_axis(p);
            if (far) {
                const disc = p.discs[far.test.disc];
                const [cx, cy] = place(disc);
                scene.circle(cx, cy, 7.5, { stroke: "#a1140c", width: 2 });
                // Two short lines within the panel's own width and gap.
                const room = panel + gap - 4;
                scene.text(x0, py + panel + 10, Scenes.fit_text("Outlier: R" + disc.run + " S" + disc.set +
                                                                " in " + far.axis, 12, "normal", room),
                           { size: 12, fill: "#a1140c" });
                scene.text(x0, py + panel + 25,
                           Scenes.fit_text(NumberFormats.show_number(far.test.ratio, separator, 3) + " SD from mean",
                                           12, "normal", room),
                           { size: 12, fill: "#a1140c" });
            }
        });
        return scene;
    }

    // The axis whose outlier test the position fails, with its test (the farthest
    // disc and how far it lies); of two, the one that fails by more.
    function failing_axis(position) {
        const tests = position.statistics.outlierTest;
        let worst = null;
        for (const axis of ["x", "y"]) {
            const test = tests[axis];
            if (test.outlier && (!worst || test.ratio > worst.test.ratio)) worst = { axis, test };
        }
        return worst;
    }

    function nice_ceiling(v) {
        const p = Math.pow(10, Math.floor(Math.log10(v)));
        for (const m of [1, 2, 2.5, 5, 10]) if (v <= m * p) return Number((m * p).toPrecision(3));
        return 10 * p;
    }

    return { positions_scene };
})();
