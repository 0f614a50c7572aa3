// The disc centres of every carousel position, one small panel per position
// around its mean, with the outlier positions of the report framed and the run
// that makes each one ringed and named.
const PositionPlot = (() => {
    const SET_COLOURS = ["#0b5cad", "#d95f02", "#1b9e77", "#7570b3", "#e7298a", "#66a61e"];
    const INK = "#1b1f24", MUTED = "#4a525c", AXIS = "#d0d5db", TICK = "#8a929c";
    // The report's x and y are the reader's grain coordinates, micrometres.
    const UNIT = "\u00b5m";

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
        // The panels' half-width: the reach rounded up to a whole number of round
        // steps, one tick each on the panels' axes.
        const round = ScaleTicks.round_ticks(0, reach || 1, 3);
        const step = round ? Number(round.m + "e" + round.e) : reach || 1;
        const steps = Math.ceil((reach || 1) / step - 1e-9);
        const span = steps * step;
        const [step_words, span_words] = round
            ? ScaleTicks.tick_texts({ ks: [1, steps], m: round.m, e: round.e }, separator).texts
            : [step, span].map((v) => NumberFormats.show_number(v, separator));

        const width = 640, columns = 5, panel = 112, gap = 14, left = 12;
        const title_lines = Scenes.wrap_text("Disc centres around each position's mean, in " + UNIT +
                                             " (the panels span \u00b1" + span_words + " " + UNIT + ")",
                                             13, "600", width - 2 * left);
        const head = (title_lines.length - 1) * 17;  // more lines of the title push the rest down
        const top = 108 + head;
        const title = 18, note = 32;  // the line above a panel, the lines below an outlier's
        const rows = Math.max(1, Math.ceil(positions.length / columns));
        // A row is taller where one of its panels explains an outlier below it.
        const row_top = [top];
        for (let r = 0; r < rows; ++r) {
            const explained = positions.slice(r * columns, (r + 1) * columns).some((p) => p.outlier);
            row_top.push(row_top[r] + title + panel + (explained ? note : 0) + gap);
        }
        const footer_lines = Scenes.wrap_text(footer, 12, "normal", width - 2 * left);
        const scene = new Scenes.Scene(width, row_top[rows] + 10 + footer_lines.length * 15);
        footer_lines.forEach((text, i) => scene.text(left, row_top[rows] + 8 + i * 15, text, { size: 12, fill: MUTED }));
        title_lines.forEach((text, i) => scene.text(left, 14 + i * 17, text, { size: 13, weight: "600" }));
        let lx = left;
        for (const [i, s] of sets.entries()) {
            if (lx > width - 70) break;
            scene.circle(lx + 5, head + 38, 4.5, { fill: SET_COLOURS[i % SET_COLOURS.length], stroke: "#fff" });
            scene.text(lx + 13, head + 38, "set " + s, { size: 12 });
            lx += 62;
        }
        scene.text(lx + 4, head + 38, "(one mark per run)", { size: 12, fill: MUTED });
        scene.rect(left, head + 55, 22, 14, { fill: "#fdecea", stroke: "#a1140c", width: 3, dash: [5, 3] });
        scene.text(left + 28, head + 62, "outlier position ([Pn] in the report);", { size: 12 });
        scene.circle(left + 262, head + 62, 7, { stroke: "#a1140c", width: 2 });
        scene.text(left + 274, head + 62, "the run that makes it one", { size: 12 });
        // The scale: one step as a bar, as long as a step between the panels' ticks.
        const unit = (panel / 2 - 6) / span;
        const bar = step * unit, sy = head + 86;
        scene.line(left, sy, left + bar, sy, { stroke: INK, width: 2 });
        scene.line(left, sy - 4, left, sy + 4, { stroke: INK });
        scene.line(left + bar, sy - 4, left + bar, sy + 4, { stroke: INK });
        scene.text(left + bar + 6, sy, Scenes.fit_text(step_words + " " + UNIT + ", a tick on the axes; x grows to the right, " +
                                                       "y upwards", 12, "normal", width - 2 * left - bar - 6),
                   { size: 12 });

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
            // The axes through the position's mean, with a tick at every step.
            const cx0 = x0 + panel / 2, cy0 = py + panel / 2;
            scene.line(cx0, py, cx0, py + panel, { stroke: AXIS });
            scene.line(x0, cy0, x0 + panel, cy0, { stroke: AXIS });
            for (let k = 1; k <= steps; ++k) {
                for (const d of [-k * step * unit, k * step * unit]) {
                    scene.line(cx0 + d, cy0 - 3, cx0 + d, cy0 + 3, { stroke: TICK });
                    scene.line(cx0 - 3, cy0 + d, cx0 + 3, cy0 + d, { stroke: TICK });
                }
            }
            scene.text(x0 + panel - 3, cy0 + 9, "x", { size: 10, anchor: "end", fill: MUTED });
            scene.text(cx0 + 5, py + 7, "y", { size: 10, fill: MUTED });
            const [mx, my] = means[i];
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

    return { positions_scene };
})();
