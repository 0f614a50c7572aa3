// The pictures' drawing: a scene of shapes and texts, painted on a canvas or
// written as SVG from the same items, and the colour map of the heat map.
const Scenes = (() => {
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
        // The context's state is set only where an item needs it other than it is: a
        // plot of a large file has thousands of discs alike, and saving, restoring and
        // parsing the same colour for each of them was most of the painting's time.
        const state = {};
        const set = (key, value) => {
            if (state[key] !== value) {
                state[key] = value;
                if (key === "dash") g.setLineDash(value);
                else g[key] = value;
            }
        };
        const NO_DASH = [];
        for (const it of scene.items) {
            set("dash", it.dash || NO_DASH);
            if (it.kind === "rect") {
                if (it.fill) { set("fillStyle", it.fill); g.fillRect(it.x, it.y, it.w, it.h); }
                if (it.stroke) {
                    set("strokeStyle", it.stroke); set("lineWidth", it.width || 1);
                    g.strokeRect(it.x, it.y, it.w, it.h);
                }
            } else if (it.kind === "line") {
                set("strokeStyle", it.stroke || "#000"); set("lineWidth", it.width || 1);
                g.beginPath(); g.moveTo(it.x1, it.y1); g.lineTo(it.x2, it.y2); g.stroke();
            } else if (it.kind === "circle") {
                g.beginPath(); g.arc(it.cx, it.cy, it.r, 0, 2 * Math.PI);
                if (it.fill) { set("fillStyle", it.fill); g.fill(); }
                if (it.stroke) { set("strokeStyle", it.stroke); set("lineWidth", it.width || 1); g.stroke(); }
            } else if (it.kind === "text") {
                set("font", (it.weight || "normal") + " " + (it.size || 12) + "px " + FONT);
                set("fillStyle", it.fill || "#1b1f24");
                set("textAlign", it.anchor === "middle" ? "center" : it.anchor === "end" ? "right" : "left");
                set("textBaseline", "middle");
                if (it.rotate) {
                    g.save();
                    g.translate(it.x, it.y); g.rotate(it.rotate * Math.PI / 180); g.fillText(it.text, 0, 0);
                    g.restore();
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
                g.imageSmoothingEnabled = true;
            }
        }
    }

    // Paints `scene` on `canvas` once the canvas is in view or within half a screen of
    // it (IntersectionObserver): in the next frame where it is, later where it is not.
    // A large file's picture takes the page's thread for a good part of a tenth of a
    // second, which it needs more right after a pass, while the browser finishes the
    // corrected file, than the picture does out of view. The canvas gets its size at
    // once, so that nothing moves when it is painted; it says data-painting="waiting"
    // until then. A later call replaces a waiting one.
    const waiting = new Map();
    let seen = null;
    function paint_when_seen(scene, canvas, scale) {
        if (typeof IntersectionObserver !== "function") {
            paint(scene, canvas, scale);
            return;
        }
        canvas.width = Math.round(scene.width * scale);
        canvas.height = Math.round(scene.height * scale);
        canvas.dataset.painting = "waiting";
        waiting.set(canvas, () => paint(scene, canvas, scale));
        if (!seen) {
            seen = new IntersectionObserver((entries) => {
                for (const e of entries) {
                    if (!e.isIntersecting) continue;
                    const paint_it = waiting.get(e.target);
                    waiting.delete(e.target);
                    seen.unobserve(e.target);
                    delete e.target.dataset.painting;
                    if (paint_it) paint_it();
                }
            }, { rootMargin: "50% 0px" });
        }
        seen.observe(canvas);
    }

    // Lets go of a paint that waits for `canvas` (and of its scene): the picture is
    // no longer to be shown.
    function forget_waiting(canvas) {
        if (!waiting.delete(canvas)) return;
        seen.unobserve(canvas);
        delete canvas.dataset.painting;
    }

    function xml(text) {
        return String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
    }

    // The scene as an SVG document; `about` (title, description) names what it shows
    // and what made it, for programs that list a picture's metadata.
    function svg_of(scene, about = {}) {
        const out = [`<svg xmlns="http://www.w3.org/2000/svg" width="${scene.width}" height="${scene.height}" ` +
                     `viewBox="0 0 ${scene.width} ${scene.height}" font-family='${FONT}'>`];
        if (about.title) out.push(`<title>${xml(about.title)}</title>`);
        if (about.description) out.push(`<desc>${xml(about.description)}</desc>`);
        out.push(`<rect width="100%" height="100%" fill="#fff"/>`);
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

    // How wide `text` is drawn at `size` pixels.
    let measure = null;
    function text_width(text, size, weight = "normal") {
        if (!measure) measure = document.createElement("canvas").getContext("2d");
        measure.font = weight + " " + size + "px " + FONT;
        return measure.measureText(String(text)).width;
    }

    // `text` cut with an ellipsis where it would be wider than `width` at `size`.
    function fit_text(text, size, weight, width) {
        if (text_width(text, size, weight) <= width) return text;
        let n = text.length;
        while (n > 1 && text_width(text.slice(0, n) + "\u2026", size, weight) > width) --n;
        return text.slice(0, n) + "\u2026";
    }

    // `text` broken into lines no wider than `width`, as `width_of` measures them: at
    // blanks, and inside a word only where the word alone is wider (a file name in a
    // narrow picture), after its last "_", "-", "." or "/" that fits where it has one.
    // A saved picture shows all of its words.
    function wrap_words(text, width_of, width) {
        const lines = [];
        let line = "";
        for (const word of String(text).split(" ")) {
            const longer = line ? line + " " + word : word;
            if (width_of(longer) <= width) {
                line = longer;
                continue;
            }
            if (line) lines.push(line);
            line = word;
            while (line.length > 1 && width_of(line) > width) {
                let n = line.length - 1;
                while (n > 1 && width_of(line.slice(0, n)) > width) --n;
                const joint = Math.max(...["_", "-", ".", "/"].map((c) => line.lastIndexOf(c, n - 1)));
                if (joint > 0) n = joint + 1;
                lines.push(line.slice(0, n));
                line = line.slice(n);
            }
        }
        lines.push(line);
        return lines;
    }

    function wrap_text(text, size, weight, width) {
        return wrap_words(text, (t) => text_width(t, size, weight), width);
    }

    return { Scene, FONT, paint, paint_when_seen, forget_waiting, svg_of, colour_at, css_rgb, text_width, fit_text,
             wrap_words, wrap_text };
})();
