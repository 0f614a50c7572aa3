// The page: reads the matrix and corrects data files through workers running the
// core, offers the results as downloads, and draws the matrix, the discs' grains
// and the disc positions. The worker's script text is KALVENOR_WORKER_SOURCE,
// inlined before this script when the page is built.
"use strict";

(() => {
    const MATRIX_SIZE = 119;
    const NO_MATRIX = "Read a correction matrix file first";

    // A hint in plain words for errors a lab is likely to meet; the core's exact
    // text is always shown first and on its own.
    const HINTS = [
        [/^Bin file Version .* is not supported$/,
         "This may be no BIN/BINX data file at all, or one of a version this tool does not " +
         "read (it reads versions 3, 4, 6, 7 and 8)."],
        [/grain 1-100 are all measured/,
         "A disc lacks one of its corner grains 1, 10, 91 or 100, so where its grains sat " +
         "cannot be worked out. Nothing was written for this file."],
        [/Stream read error/,
         "The file ends in the middle of a record: it may be incomplete, for example still " +
         "being written or cut short when copied."],
        [/Invalid record/,
         "The lengths in this record do not fit together: the file may be damaged, or hold " +
         "records (such as imaging ones) that cannot be corrected."],
        [/not a valid floating point value/,
         "Check the decimal separator above: it must be the one the matrix file uses."],
        [/^Read a correction matrix file first$/,
         "Choose the correction matrix (CSV) in step 1, then choose this data file again."],
        [/Integer overflow|Range check error|Floating point|Invalid floating point/,
         "The corner grains of a disc give a grid that cannot be computed; check the grain " +
         "coordinates recorded for the discs."],
        [/Cannot open file/, "The file could not be read: it may have been moved or deleted."],
    ];

    const $ = (id) => document.getElementById(id);
    const el = (tag, props = {}, children = []) => {
        const e = document.createElement(tag);
        for (const [k, v] of Object.entries(props)) {
            if (k === "class") e.className = v;
            else if (k === "text") e.textContent = v;
            else if (k.startsWith("data-") || k.startsWith("aria-") || k === "role") e.setAttribute(k, v);
            else e[k] = v;
        }
        for (const c of children) e.append(c);
        return e;
    };

    function hint_for(text) {
        for (const [pattern, hint] of HINTS) if (pattern.test(text)) return hint;
        return null;
    }

    function error_block(text) {
        const parts = [el("span", { class: "error", text })];
        const hint = hint_for(text);
        if (hint) parts.push(el("span", { class: "hint", text: hint }));
        return parts;
    }

    // ---- Workers -------------------------------------------------------------

    let worker_url = null;
    function new_worker() {
        if (!worker_url) {
            worker_url = URL.createObjectURL(
                new Blob([KALVENOR_WORKER_SOURCE], { type: "text/javascript" }));
        }
        return new Worker(worker_url);
    }

    function core_failure(message) {
        return "The page's calculation core could not run (" + message + "). " +
               "Try a current version of Chrome, Edge, Firefox or Safari.";
    }

    // ---- Numbers for people -------------------------------------------------

    function decimal_separator() {
        return $("decimal-separator").value;
    }

    function show_number(value, digits = 5) {
        const text = String(Number(value.toPrecision(digits)));
        return decimal_separator() === "," ? text.replace(".", ",") : text;
    }

    function fixed_number(value, decimals) {
        const text = value.toFixed(decimals);
        return decimal_separator() === "," ? text.replace(".", ",") : text;
    }

    // ---- Pictures: one scene, drawn on a canvas or written as SVG ------------

    class Scene {
        constructor(width, height) {
            this.width = width;
            this.height = height;
            this.items = [];
        }
        rect(x, y, w, h, style) { this.items.push({ kind: "rect", x, y, w, h, ...style }); }
        line(x1, y1, x2, y2, style) { this.items.push({ kind: "line", x1, y1, x2, y2, ...style }); }
        circle(cx, cy, r, style) { this.items.push({ kind: "circle", cx, cy, r, ...style }); }
        text(x, y, text, style) { this.items.push({ kind: "text", x, y, text: String(text), ...style }); }
        // A grid of equal cells filled with colours: drawn as an image on the canvas,
        // as one rectangle per cell in SVG.
        cells(x, y, cell, colours, columns) {
            this.items.push({ kind: "cells", x, y, cell, colours, columns });
        }
    }

    const FONT = 'system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif';

    function paint(scene, canvas, scale) {
        canvas.width = Math.round(scene.width * scale);
        canvas.height = Math.round(scene.height * scale);
        const g = canvas.getContext("2d");
        g.setTransform(scale, 0, 0, scale, 0, 0);
        g.fillStyle = "#fff";
        g.fillRect(0, 0, scene.width, scene.height);
        for (const it of scene.items) {
            g.save();
            if (it.dash) g.setLineDash(it.dash);
            if (it.kind === "rect") {
                if (it.fill) { g.fillStyle = it.fill; g.fillRect(it.x, it.y, it.w, it.h); }
                if (it.stroke) {
                    g.strokeStyle = it.stroke; g.lineWidth = it.width || 1;
                    g.strokeRect(it.x, it.y, it.w, it.h);
                }
            } else if (it.kind === "line") {
                g.strokeStyle = it.stroke || "#000"; g.lineWidth = it.width || 1;
                g.beginPath(); g.moveTo(it.x1, it.y1); g.lineTo(it.x2, it.y2); g.stroke();
            } else if (it.kind === "circle") {
                g.beginPath(); g.arc(it.cx, it.cy, it.r, 0, 2 * Math.PI);
                if (it.fill) { g.fillStyle = it.fill; g.fill(); }
                if (it.stroke) { g.strokeStyle = it.stroke; g.lineWidth = it.width || 1; g.stroke(); }
            } else if (it.kind === "text") {
                g.font = (it.weight || "normal") + " " + (it.size || 12) + "px " + FONT;
                g.fillStyle = it.fill || "#1b1f24";
                g.textAlign = it.anchor === "middle" ? "center" : it.anchor === "end" ? "right" : "left";
                g.textBaseline = "middle";
                if (it.rotate) {
                    g.translate(it.x, it.y); g.rotate(it.rotate * Math.PI / 180); g.fillText(it.text, 0, 0);
                } else {
                    g.fillText(it.text, it.x, it.y);
                }
            } else if (it.kind === "cells") {
                const rows = it.colours.length / it.columns;
                const image = document.createElement("canvas");
                image.width = it.columns;
                image.height = rows;
                const ig = image.getContext("2d");
                const data = ig.createImageData(it.columns, rows);
                it.colours.forEach((c, i) => data.data.set([c[0], c[1], c[2], 255], i * 4));
                ig.putImageData(data, 0, 0);
                g.imageSmoothingEnabled = false;
                g.drawImage(image, it.x, it.y, it.columns * it.cell, rows * it.cell);
            }
            g.restore();
        }
    }

    function xml(text) {
        return String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
    }

    function svg_of(scene) {
        const out = [`<svg xmlns="http://www.w3.org/2000/svg" width="${scene.width}" height="${scene.height}" ` +
                     `viewBox="0 0 ${scene.width} ${scene.height}" font-family='${FONT}'>`,
                     `<rect width="100%" height="100%" fill="#fff"/>`];
        const paint_attrs = (it) =>
            `fill="${it.fill || "none"}"` + (it.stroke ? ` stroke="${it.stroke}" stroke-width="${it.width || 1}"` : "") +
            (it.dash ? ` stroke-dasharray="${it.dash.join(" ")}"` : "");
        for (const it of scene.items) {
            if (it.kind === "rect") {
                out.push(`<rect x="${it.x}" y="${it.y}" width="${it.w}" height="${it.h}" ${paint_attrs(it)}/>`);
            } else if (it.kind === "line") {
                out.push(`<line x1="${it.x1}" y1="${it.y1}" x2="${it.x2}" y2="${it.y2}" stroke="${it.stroke || "#000"}" ` +
                         `stroke-width="${it.width || 1}"` + (it.dash ? ` stroke-dasharray="${it.dash.join(" ")}"` : "") + "/>");
            } else if (it.kind === "circle") {
                out.push(`<circle cx="${it.cx}" cy="${it.cy}" r="${it.r}" ${paint_attrs(it)}/>`);
            } else if (it.kind === "text") {
                const anchor = it.anchor || "start";
                const transform = it.rotate ? ` transform="rotate(${it.rotate} ${it.x} ${it.y})"` : "";
                out.push(`<text x="${it.x}" y="${it.y}" font-size="${it.size || 12}" font-weight="${it.weight || "normal"}" ` +
                         `fill="${it.fill || "#1b1f24"}" text-anchor="${anchor}" dominant-baseline="central"${transform}>` +
                         `${xml(it.text)}</text>`);
            } else if (it.kind === "cells") {
                out.push(`<g shape-rendering="crispEdges">`);
                it.colours.forEach((c, i) => {
                    const x = it.x + (i % it.columns) * it.cell;
                    const y = it.y + Math.floor(i / it.columns) * it.cell;
                    out.push(`<rect x="${x}" y="${y}" width="${it.cell}" height="${it.cell}" fill="rgb(${c[0]},${c[1]},${c[2]})"/>`);
                });
                out.push(`</g>`);
            }
        }
        out.push("</svg>");
        return out.join("\n");
    }

    // Viridis: even steps in lightness, readable by people with the common kinds of
    // colour blindness, and still ordered when printed in grey.
    const VIRIDIS = [
        [68, 1, 84], [72, 40, 120], [62, 74, 137], [49, 104, 142], [38, 130, 142],
        [31, 158, 137], [53, 183, 121], [109, 205, 89], [180, 222, 44], [253, 231, 37],
    ];
    function colour_at(t) {
        const u = Math.min(1, Math.max(0, t)) * (VIRIDIS.length - 1);
        const i = Math.min(VIRIDIS.length - 2, Math.floor(u));
        const f = u - i;
        return VIRIDIS[i].map((a, k) => Math.round(a + (VIRIDIS[i + 1][k] - a) * f));
    }
    const css_rgb = (c) => `rgb(${c[0]},${c[1]},${c[2]})`;

    // ---- The matrix heat map ------------------------------------------------

    const MAP_CELL = 4;
    function matrix_scene(matrix, disc) {
        const left = 48, top = 34, side = MATRIX_SIZE * MAP_CELL;
        const scene = new Scene(640, top + side + 88);
        if (!matrix) {
            scene.rect(left, top, side, side, { fill: "#f4f6f8", stroke: "#c4cad2" });
            scene.text(left + side / 2, top + side / 2, "No correction matrix read yet", { size: 16, anchor: "middle", fill: "#4a525c" });
            return scene;
        }
        const lo = matrix.min.value, hi = matrix.max.value, span = hi - lo || 1;
        scene.text(left, 16, fit_text("Correction factors: " + matrix.name, 15, "600", side),
                   { size: 15, weight: "600" });
        scene.cells(left, top, MAP_CELL, Array.from(matrix.values, (v) => colour_at((v - lo) / span)), MATRIX_SIZE);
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
                       { fill: css_rgb(colour_at(i / (steps - 1))) });
        }
        scene.rect(bar_x, top, bar_w, side, { stroke: "#1b1f24" });
        // Enough decimals that neighbouring ticks differ in two digits.
        const decimals = Math.min(8, Math.max(0, 1 - Math.floor(Math.log10(span / 4))));
        for (let k = 0; k <= 4; ++k) {
            const y = top + side - k * side / 4;
            scene.line(bar_x + bar_w, y, bar_x + bar_w + 5, y, { stroke: "#1b1f24" });
            scene.text(bar_x + bar_w + 8, y, fixed_number(lo + k * span / 4, decimals), { size: 14 });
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
            const name = state.shown ? state.shown.name + ", " : "";
            scene.text(left, top + side + 56, fit_text("Grains of " + name + disc_label(disc), 14, "600", 640 - left - 4),
                       { size: 14, weight: "600", fill: "#a1140c" });
            scene.text(left, top + side + 75, fit_text("Their factors: " + grain_factor_words(under), 14, "600", 640 - left - 4),
                       { size: 14, weight: "600", fill: "#a1140c" });
        }
        return scene;
    }

    // The smallest, largest and mean factor of the cells a disc's grains fell in.
    function grain_factors(matrix, disc) {
        let min = Infinity, max = -Infinity, sum = 0, n = 0;
        const g = disc.grains;
        for (let i = 0; i + 2 < g.length; i += 3) {
            const v = matrix.values[g[i + 1] * MATRIX_SIZE + g[i + 2]];
            if (!Number.isFinite(v)) continue;
            min = Math.min(min, v); max = Math.max(max, v); sum += v; ++n;
        }
        return n ? { min, max, mean: sum / n, n } : { min: NaN, max: NaN, mean: NaN, n };
    }

    function grain_factor_words(under) {
        if (!under.n) return "none (no grain cells)";
        const spread = under.mean ? (under.max - under.min) / under.mean * 100 : 0;
        return show_number(under.min, 4) + " to " + show_number(under.max, 4) +
               " (they differ by up to " + show_number(spread, 2) + " %)";
    }

    // `text` cut with an ellipsis where it would be wider than `width` at `size`.
    let measure = null;
    function fit_text(text, size, weight, width) {
        if (!measure) measure = document.createElement("canvas").getContext("2d");
        measure.font = weight + " " + size + "px " + FONT;
        if (measure.measureText(text).width <= width) return text;
        let n = text.length;
        while (n > 1 && measure.measureText(text.slice(0, n) + "\u2026").width > width) --n;
        return text.slice(0, n) + "\u2026";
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

    // ---- The disc positions, one small panel per carousel position ----------

    const SET_COLOURS = ["#0b5cad", "#d95f02", "#1b9e77", "#7570b3", "#e7298a", "#66a61e"];

    function positions_scene(positions, outliers) {
        const by_pos = new Map();
        for (const p of positions) {
            if (p.pos < 1 || p.pos > 48) continue;
            if (!by_pos.has(p.pos)) by_pos.set(p.pos, []);
            by_pos.get(p.pos).push(p);
        }
        const keys = [...by_pos.keys()].sort((a, b) => a - b);
        const outlier_set = new Set(outliers);
        const sets = [...new Set(positions.map((p) => p.zet))].sort((a, b) => a - b);

        // One scale for every panel: the largest distance of a centre from its
        // position's mean, so panels can be compared at a glance.
        let reach = 0;
        const means = new Map();
        for (const k of keys) {
            const list = by_pos.get(k);
            const mx = list.reduce((s, p) => s + p.x, 0) / list.length;
            const my = list.reduce((s, p) => s + p.y, 0) / list.length;
            means.set(k, [mx, my]);
            for (const p of list) reach = Math.max(reach, Math.abs(p.x - mx), Math.abs(p.y - my));
        }
        reach = nice_ceiling(reach || 1);

        const columns = 5, panel = 112, gap = 14, left = 12, top = 84;
        const title = 18, note = 32;  // the line above a panel, the lines below an outlier's
        const rows = Math.max(1, Math.ceil(keys.length / columns));
        // A row is taller where one of its panels explains an outlier below it.
        const row_top = [top];
        for (let r = 0; r < rows; ++r) {
            const explained = keys.slice(r * columns, (r + 1) * columns).some((k) => outlier_set.has(k));
            row_top.push(row_top[r] + title + panel + (explained ? note : 0) + gap);
        }
        const scene = new Scene(640, row_top[rows] + 4);
        scene.text(left, 14, fit_text("Disc centres around each position's mean (panels span \u00b1" + reach +
                                      " in the file's units)", 13, "600", 640 - 2 * left), { size: 13, weight: "600" });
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

        keys.forEach((k, i) => {
            const x0 = left + (i % columns) * (panel + gap);
            const y0 = row_top[Math.floor(i / columns)];
            const outlier = outlier_set.has(k);
            const list = by_pos.get(k);
            scene.text(x0, y0 + 7, outlier ? "[P" + k + "]" : "P" + k,
                       { size: 12, weight: "700", fill: outlier ? "#a1140c" : "#1b1f24" });
            scene.text(x0 + panel, y0 + 7, list.length + (list.length === 1 ? " run" : " runs"),
                       { size: 12, anchor: "end", fill: "#4a525c" });
            const py = y0 + title;
            scene.rect(x0, py, panel, panel, { fill: outlier ? "#fdecea" : "#f8f9fa",
                                               stroke: outlier ? "#a1140c" : "#c4cad2",
                                               width: outlier ? 3 : 1, dash: outlier ? [6, 3] : null });
            scene.line(x0 + panel / 2, py, x0 + panel / 2, py + panel, { stroke: "#d0d5db" });
            scene.line(x0, py + panel / 2, x0 + panel, py + panel / 2, { stroke: "#d0d5db" });
            const [mx, my] = means.get(k);
            const unit = (panel / 2 - 6) / reach;
            const place = (p) => [x0 + panel / 2 + (p.x - mx) * unit, py + panel / 2 - (p.y - my) * unit];
            for (const p of list) {
                const colour = SET_COLOURS[sets.indexOf(p.zet) % SET_COLOURS.length];
                // y of the reader grows upwards; the picture's grows downwards.
                const [cx, cy] = place(p);
                scene.circle(cx, cy, 3.5, { fill: colour, stroke: "#fff", width: 0.8 });
            }
            if (outlier) {
                const far = furthest_out(list);
                if (far) {
                    const [cx, cy] = place(far.disc);
                    scene.circle(cx, cy, 7.5, { stroke: "#a1140c", width: 2 });
                    // Two short lines within the panel's own width and gap.
                    const room = panel + gap - 4;
                    scene.text(x0, py + panel + 10, fit_text("Outlier: R" + far.disc.run + " S" + far.disc.zet +
                                                             " in " + far.axis, 12, "normal", room),
                               { size: 12, fill: "#a1140c" });
                    scene.text(x0, py + panel + 25, fit_text(show_number(far.ratio, 3) + " SD from mean", 12, "normal", room),
                               { size: 12, fill: "#a1140c" });
                }
            }
        });
        return scene;
    }

    // The run whose centre lies furthest from its position's mean, in standard
    // deviations of that position's x or y (n - 1 in the divisor): the one the
    // outlier test weighs.
    function furthest_out(list) {
        let best = null;
        for (const axis of ["x", "y"]) {
            const n = list.length;
            if (n < 2) continue;
            const mean = list.reduce((s, p) => s + p[axis], 0) / n;
            const sd = Math.sqrt(list.reduce((s, p) => s + (p[axis] - mean) ** 2, 0) / (n - 1));
            if (!(sd > 0)) continue;
            for (const p of list) {
                const ratio = Math.abs(p[axis] - mean) / sd;
                if (!best || ratio > best.ratio) best = { disc: p, axis, ratio };
            }
        }
        return best;
    }

    function nice_ceiling(v) {
        const p = Math.pow(10, Math.floor(Math.log10(v)));
        for (const m of [1, 2, 2.5, 5, 10]) if (v <= m * p) return Number((m * p).toPrecision(3));
        return 10 * p;
    }

    // ---- The report as a table -----------------------------------------------

    // Splits one report line into its items: items with a blank, comma or quote
    // are enclosed in double quotes, with inner quotes doubled.
    function split_items(line) {
        const items = [];
        let i = 0;
        for (;;) {
            let item = "";
            if (line[i] === '"') {
                ++i;
                for (;;) {
                    const q = line.indexOf('"', i);
                    if (q < 0) { item += line.slice(i); i = line.length; break; }
                    item += line.slice(i, q);
                    if (line[q + 1] === '"') { item += '"'; i = q + 2; } else { i = q + 1; break; }
                }
                const comma = line.indexOf(",", i);
                i = comma < 0 ? line.length : comma;
            } else {
                const comma = line.indexOf(",", i);
                item = line.slice(i, comma < 0 ? line.length : comma);
                i = comma < 0 ? line.length : comma;
            }
            items.push(item);
            if (i >= line.length) break;
            ++i;
            if (i === line.length) { items.push(""); break; }
        }
        return items;
    }

    // The report as a table: each position's heading line becomes a row of column
    // headings, a text in a row (the file, a title, a note) spans the empty items
    // after it, and the first column stays in view when the table scrolls sideways.
    function report_table(report) {
        const lines = report.split("\r\n");
        if (lines.length && lines[lines.length - 1] === "") lines.pop();
        const rows = lines.map((line) => (line === "" ? null : split_items(line)));
        const width = Math.max(1, ...rows.map((items) => (items ? items.length : 0)));
        const numeric = (item) => /^-?[\d.,E+]+$/.test(item);
        const table = el("table");
        const body = el("tbody");
        for (const items of rows) {
            if (!items) { body.append(el("tr", { class: "gap" }, [el("td", { colSpan: width })])); continue; }
            while (items.length < width) items.push("");
            const row = el("tr");
            const heading = items[0] === "" && items[1] === "" &&
                            items.some((item) => item === "p-value" || /^R\d+ S\d+$/.test(item));
            if (heading) row.className = "head";
            else if (/^\[P\d+\]$/.test(items[0])) row.className = "outlier";
            for (let k = 0; k < width;) {
                const item = items[k];
                const cell = el(k === 0 || heading ? "th" : "td",
                                { text: item, class: numeric(item) || k === 0 ? "" : "text" });
                if (heading && k > 0 && item) cell.scope = "col";
                if (k === 0 && item) cell.scope = "row";
                let span = 1;
                if (!heading && item && !numeric(item) && k !== 1) {
                    while (k + span < width && items[k + span] === "") ++span;
                    if (span > 1) { cell.colSpan = span; cell.classList.add("note"); }
                }
                row.append(cell);
                k += span;
            }
            body.append(row);
        }
        table.append(body);
        return table;
    }

    // ---- State --------------------------------------------------------------

    const state = {
        matrix: null,         // { name, values, min, max, mean, centre }
        matrix_bytes: null,   // the bytes of the matrix in use, read again when the separator changes
        matrix_job: null,     // a promise while a matrix is being read
        shown: null,          // the result whose discs and positions the pictures show
    };
    const pictures = { matrix: () => matrix_scene(state.matrix, selected_disc()),
                       positions: () => state.shown && positions_scene(state.shown.positions, state.shown.outliers) };

    function selected_disc() {
        const i = $("disc-select").value;
        return state.shown && i !== "" ? state.shown.discs[Number(i)] : null;
    }

    function draw_matrix() {
        const canvas = $("matrix-map");
        paint(pictures.matrix(), canvas, 2);
        const d = selected_disc();
        $("disc-summary").textContent = d && state.matrix
            ? "Factors under these grains: " + grain_factor_words(grain_factors(state.matrix, d)) + "."
            : "";
        canvas.setAttribute("aria-label", state.matrix
            ? "Heat map of the correction matrix " + state.matrix.name +
              (d ? ", with the grains of " + disc_label(d) + ": factors " + grain_factor_words(grain_factors(state.matrix, d)) : "")
            : "Heat map of the correction matrix: no matrix read yet");
    }

    // ---- Reading the matrix -------------------------------------------------

    function run_matrix_job(bytes) {
        return new Promise((resolve) => {
            const worker = new_worker();
            const finish = (outcome) => { worker.terminate(); resolve(outcome); };
            worker.onmessage = (e) => {
                if (e.data.type === "matrix") finish(e.data.result);
                else if (e.data.type === "fatal") finish({ ok: false, error: core_failure(e.data.message) });
            };
            worker.onerror = (e) => { e.preventDefault(); finish({ ok: false, error: core_failure(e.message || "worker failed") }); };
            worker.postMessage({ type: "matrix", bytes, decimalSeparator: decimal_separator() });
        });
    }

    function load_matrix(name, bytes) {
        const status = $("matrix-status");
        status.className = "";
        status.textContent = "Reading " + name + " \u2026";
        const job = run_matrix_job(bytes).then((r) => {
            if (r.ok) {
                state.matrix = { name, values: r.values, min: r.min, max: r.max, mean: r.mean, centre: r.centre };
                state.matrix_bytes = bytes;
                show_matrix_status();
            } else {
                status.className = "failed";
                status.replaceChildren(
                    el("span", { class: "name", text: name + ": not read" }), ...error_block(r.error),
                    el("span", { class: "kept", text: state.matrix
                        ? "The matrix in use is still " + state.matrix.name + "."
                        : "No matrix is in use yet." }));
            }
            draw_matrix();
        });
        state.matrix_job = job;
        job.finally(() => { if (state.matrix_job === job) state.matrix_job = null; });
        return job;
    }

    function show_matrix_status() {
        const m = state.matrix;
        const cell = (c) => " (row " + c.row + ", column " + c.column + ")";
        const status = $("matrix-status");
        status.className = "ok";
        status.replaceChildren(
            el("span", { class: "name", text: m.name }),
            el("ul", {}, [
                el("li", { text: "Smallest factor: " + show_number(m.min.value, 6) + cell(m.min) }),
                el("li", { text: "Largest factor: " + show_number(m.max.value, 6) + cell(m.max) }),
                el("li", { text: "Mean: " + show_number(m.mean, 6) }),
                el("li", { text: "Centre cell (59, 59): " + show_number(m.centre, 6) }),
            ]));
    }

    // ---- Correcting files ---------------------------------------------------

    function set_state(box, s, label) {
        box.dataset.state = s;
        box.querySelector(".state").textContent = " \u2014 " + label;
    }

    function start_file(file) {
        const box = el("div", { class: "result", "data-file": file.name, "data-state": "running" }, [
            el("div", {}, [el("span", { class: "title", text: file.name }), el("span", { class: "state" })]),
        ]);
        const body = el("div", { class: "body" });
        box.append(body);
        $("results").append(box);
        set_state(box, "running", "waiting for the matrix");

        const options = {
            statistics: $("statistics").checked,
            factors: $("factors").checked,
        };
        Promise.resolve(state.matrix_job).then(() => {
            if (!state.matrix) {
                set_state(box, "failed", "failed");
                body.replaceChildren(...error_block(NO_MATRIX));
                return;
            }
            run_correction(file, box, body, { ...options, matrix: state.matrix.values,
                                               decimalSeparator: decimal_separator() });
        });
    }

    function run_correction(file, box, body, options) {
        const worker = new_worker();
        const progress = el("progress", { max: 1, value: 0, "aria-label": "Progress of " + file.name });
        const done_text = el("span", { class: "progress-text", text: "0 % of " + size_words(file.size) });
        const cancel = el("button", { type: "button", class: "cancel", text: "Cancel",
                                      "aria-label": "Cancel the correction of " + file.name });
        body.replaceChildren(el("div", { class: "running-line" }, [progress, done_text, cancel]));
        set_state(box, "running", "correcting");

        const end = () => { worker.terminate(); };
        cancel.addEventListener("click", () => {
            if (box.dataset.state !== "running") return;
            end();
            set_state(box, "cancelled", "cancelled");
            body.replaceChildren(el("p", { text: "Cancelled: no corrected file was made." }));
        });
        worker.onmessage = (e) => {
            const m = e.data;
            if (box.dataset.state !== "running") return;
            if (m.type === "progress") {
                progress.max = m.total || 1;
                progress.value = m.done;
                done_text.textContent = Math.floor(100 * m.done / (m.total || 1)) + " % of " + size_words(file.size);
            } else if (m.type === "result") {
                end();
                show_result(box, body, m.result, m.blob, options);
            } else if (m.type === "fatal") {
                end();
                set_state(box, "failed", "failed");
                body.replaceChildren(...error_block(core_failure(m.message)));
            }
        };
        worker.onerror = (e) => {
            e.preventDefault();
            if (box.dataset.state !== "running") return;
            end();
            set_state(box, "failed", "failed");
            body.replaceChildren(...error_block(core_failure(e.message || "worker failed")));
        };
        worker.postMessage({ type: "correct", file, ...options });
    }

    function size_words(bytes) {
        const units = [["GiB", 1 << 30], ["MiB", 1 << 20], ["KiB", 1 << 10]];
        for (const [unit, size] of units) if (bytes >= size) return show_number(bytes / size, 3) + " " + unit;
        return bytes + " bytes";
    }

    function download_link(cls, name, blob, what) {
        return el("a", { class: cls, href: URL.createObjectURL(blob), download: name,
                         text: what + " (" + name + ")" });
    }

    function show_result(box, body, r, blob, options) {
        if (r.state === "failed") {
            set_state(box, "failed", "failed");
            body.replaceChildren(...error_block(r.error));
            return;
        }
        if (r.state !== "done") {
            set_state(box, "cancelled", "cancelled");
            body.replaceChildren(el("p", { text: "Cancelled: no corrected file was made." }));
            return;
        }
        set_state(box, "done", "done");
        const parts = [];
        if (r.stdout && r.stdout.length > 1) parts.push(el("p", { class: "summary", text: r.stdout[1] }));
        if (r.warnings && r.warnings.length) {
            parts.push(el("ul", { class: "warnings" }, r.warnings.map((w) => el("li", { text: w }))));
        }
        const links = [download_link("corrected", r.correctedName, blob, "Corrected file")];
        if (options.statistics) {
            links.push(download_link("report", r.reportName,
                                     new Blob([r.report], { type: "text/csv" }), "Statistics report"));
        }
        if (options.factors) {
            links.push(download_link("factors", r.factorsName,
                                     new Blob([r.factors], { type: "text/csv" }), "Factors table"));
        }
        parts.push(el("div", { class: "downloads" }, links));
        const show = el("button", { type: "button", class: "show", text: "Show this file in the pictures" });
        show.addEventListener("click", () => show_in_pictures(box.dataset.file, r, options));
        parts.push(show);
        body.replaceChildren(...parts);
        show_in_pictures(box.dataset.file, r, options);
    }

    function show_in_pictures(name, r, options) {
        state.shown = { name, discs: r.discs || [], positions: options.statistics ? r.positions || [] : null,
                        outliers: r.outliers || [], report: options.statistics ? r.report : null };
        const select = $("disc-select");
        select.replaceChildren(el("option", { value: "", text: "no disc" }),
            ...state.shown.discs.map((d, i) => el("option", { value: String(i), text: name + ": " + disc_label(d) })));
        select.disabled = state.shown.discs.length === 0;
        if (state.shown.discs.length) select.value = "0";
        draw_matrix();

        const section = $("positions-section");
        if (state.shown.positions) {
            section.hidden = false;
            const carousel = new Set(state.shown.positions.map((p) => p.pos)).size;
            $("positions-source").textContent = "From " + name + ": " + state.shown.positions.length +
                " discs in " + carousel + " carousel positions; outlier positions: " + (state.shown.outliers.length
                    ? state.shown.outliers.map((p) => "P" + p).join(", ") : "none") + ".";
            paint(pictures.positions(), $("positions-plot"), 2);
            $("positions-plot").setAttribute("aria-label", "Disc centres per carousel position from " + name +
                "; outlier positions: " + (state.shown.outliers.join(", ") || "none"));
            $("positions-legend").textContent = "Each mark is the disc of one run, placed by how far its " +
                "centre lay from the mean centre of its carousel position; every panel has the same scale. " +
                "A red dashed frame marks a position the report flags as an outlier ([Pn]): the x or the y " +
                "of one run's centre lies further from the position's mean, counted in standard deviations " +
                "of that position, than the outlier test (Grubbs, 1 %) allows. That run is ringed and named " +
                "below the panel (R = run, S = set, as in the report). A position whose centres lie close " +
                "together can still be one when a single run is far off compared with the others.";
            $("report-table").replaceChildren(report_table(state.shown.report || ""));
        } else {
            section.hidden = true;
        }
    }

    function start_files(files) {
        for (const f of files) start_file(f);
    }

    // ---- Saving pictures ------------------------------------------------------

    function save_blob(blob, name) {
        const a = el("a", { href: URL.createObjectURL(blob), download: name });
        document.body.append(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    }

    function save_picture(which, format) {
        const scene = pictures[which]();
        if (!scene) return;
        const base = which === "matrix" ? "correction_matrix" : "disc_positions";
        if (format === "svg") {
            save_blob(new Blob([svg_of(scene)], { type: "image/svg+xml" }), base + ".svg");
        } else {
            const canvas = document.createElement("canvas");
            paint(scene, canvas, 2);
            canvas.toBlob((b) => save_blob(b, base + ".png"), "image/png");
        }
    }

    // ---- Wiring -------------------------------------------------------------

    function preset_separator() {
        try {
            const parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
            const d = parts.find((p) => p.type === "decimal");
            if (d && d.value === ",") $("decimal-separator").value = ",";
        } catch (e) {
            // An unknown language keeps the full stop.
        }
    }

    function wire() {
        preset_separator();
        draw_matrix();
        $("matrix-file").addEventListener("change", async (e) => {
            const file = e.target.files[0];
            if (!file) return;
            e.target.value = "";
            load_matrix(file.name, new Uint8Array(await file.arrayBuffer()));
        });
        $("decimal-separator").addEventListener("change", () => {
            // The separator decides how the matrix values read: read the matrix
            // in use again with the new one.
            if (state.matrix && state.matrix_bytes) load_matrix(state.matrix.name, state.matrix_bytes);
        });
        $("bin-files").addEventListener("change", (e) => {
            const files = [...e.target.files];
            e.target.value = "";
            start_files(files);
        });
        $("disc-select").addEventListener("change", draw_matrix);
        for (const b of document.querySelectorAll(".save-png, .save-svg")) {
            b.addEventListener("click", () => save_picture(b.dataset.picture, b.classList.contains("save-svg") ? "svg" : "png"));
        }
        let depth = 0;
        document.addEventListener("dragenter", (e) => { e.preventDefault(); if (++depth === 1) document.body.classList.add("dragging"); });
        document.addEventListener("dragleave", () => { if (--depth <= 0) { depth = 0; document.body.classList.remove("dragging"); } });
        document.addEventListener("dragover", (e) => e.preventDefault());
        document.addEventListener("drop", (e) => {
            e.preventDefault();
            depth = 0;
            document.body.classList.remove("dragging");
            start_files([...e.dataTransfer.files]);
        });
    }

    wire();
})();
