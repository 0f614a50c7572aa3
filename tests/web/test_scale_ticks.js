// The pictures' scale ticks and line wrapping, under node: the page's own scripts
// loaded as the page joins them, without a browser.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const WEB = path.join(__dirname, "..", "..", "web");
const { NumberFormats, ScaleTicks, Scenes } = vm.runInNewContext(
    ["numbers.js", "scale_ticks.js", "scene.js"].map((f) => fs.readFileSync(path.join(WEB, f), "utf8")).join("\n") +
    "\n;({ NumberFormats, ScaleTicks, Scenes })");

// Values made in the scripts' own context, as plain data to compare.
const plain = (x) => JSON.parse(JSON.stringify(x));

const failures = [];
function check(name, body) {
    try {
        body();
    } catch (e) {
        failures.push(name + ": " + e.message);
    }
}

// The figures of the heat map that showed ticks at 1.055, 1.008, 0.9602, 0.9126,
// a range across zero, ranges far from 1 that share a power of ten, and the
// largest doubles.
const SCALES = [
    // lo, hi, most, separator, texts, power
    [0.9126, 1.055, 6, ".", ["0.95", "1.00", "1.05"], null],
    [0.9126, 1.055, 6, ",", ["0,95", "1,00", "1,05"], null],
    [0.8, 1.2, 6, ".", ["0.8", "0.9", "1.0", "1.1", "1.2"], null],
    [0.97, 1.03, 4, ".", ["0.98", "1.00", "1.02"], null],
    [-0.5, 0.5, 6, ".", ["-0.4", "-0.2", "0.0", "0.2", "0.4"], null],
    [0, 7, 3, ".", ["0", "5"], null],
    [1000, 250000, 6, ".", ["50000", "100000", "150000", "200000", "250000"], null],
    [0, 3e6, 6, ".", ["0", "1", "2", "3"], 6],
    [0, 1e-6, 6, ",", ["0,0", "0,2", "0,4", "0,6", "0,8", "1,0"], -6],
    [-1e308, 1.7976931348623157e308, 6, ".", ["-1.0", "-0.5", "0.0", "0.5", "1.0", "1.5"], 308],
];

check("scales", () => {
    for (const [lo, hi, most, separator, texts, power] of SCALES) {
        const ticks = ScaleTicks.round_ticks(lo, hi, most);
        assert.ok(ticks, `${lo}..${hi}: no ticks`);
        assert.deepEqual(plain(ScaleTicks.tick_texts(ticks, separator)), { texts, power }, `${lo}..${hi}`);
    }
    assert.equal(ScaleTicks.power_words(308), "\u00d710\u00b3\u2070\u2078");
    assert.equal(ScaleTicks.power_words(-6), "\u00d710\u207b\u2076");
});

// Whatever the range: every tick inside it, round, evenly spaced, at least two and
// at most `most` of them (six where `most` would leave one), all with the same
// number of decimals.
check("random ranges", () => {
    let seed = 20261218;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (let round = 0; round < 3000; ++round) {
        const size = Math.pow(10, Math.floor(random() * 40) - 20);
        const lo = (random() * 4 - 2) * size, hi = lo + random() * size * Math.pow(10, -Math.floor(random() * 4));
        const most = 3 + Math.floor(random() * 5);
        const what = `${lo}..${hi}, at most ${most}`;
        if (lo === hi) continue;
        const ticks = ScaleTicks.round_ticks(lo, hi, most);
        if (!ticks) continue;  // too close together for their size
        const { values, ks, m } = ticks;
        assert.ok([1, 2, 5].includes(m), what);
        assert.ok(values.length >= 2 && values.length <= Math.max(most, 6), what + `: ${values.length} ticks`);
        for (const [i, v] of values.entries()) {
            assert.ok(v >= lo && v <= hi, what + `: ${v} outside`);
            if (i) assert.equal(ks[i] - ks[i - 1], 1, what);
        }
        const { texts } = ScaleTicks.tick_texts(ticks, ".");
        const decimals = new Set(texts.map((t) => (t.split(".")[1] || "").length));
        assert.equal(decimals.size, 1, what + ": " + texts.join(" "));
        assert.ok(!texts.some((t) => /^-0(\.0*)?$/.test(t) || /e/.test(t)), what + ": " + texts.join(" "));
    }
});

check("scales without round ticks", () => {
    const { scale } = ScaleTicks;
    assert.deepEqual(plain(scale(1, 1, ".")), { values: [1], texts: ["1"], power: null });
    assert.equal(ScaleTicks.round_ticks(NaN, 1), null);
    assert.equal(ScaleTicks.round_ticks(2, 1), null);
    // Ends closer than a double can count in round steps: the ends themselves.
    const close = scale(1, 1 + 2 ** -50, ",");
    assert.deepEqual(plain(close.texts), ["1", "1,0000000000000009"]);
});

check("wrapped lines", () => {
    // One unit per character: lines of at most 10.
    const width_of = (t) => t.length;
    const WRAPS = [
        ["Kalvenor 1.5 · matrix quartz.csv", ["Kalvenor", "1.5 ·", "matrix", "quartz.csv"]],
        ["short", ["short"]],
        ["SHA-256 0123456789abcdef", ["SHA-256", "0123456789", "abcdef"]],
        ["of quartz_coarse_grains.csv", ["of", "quartz_", "coarse_", "grains.csv"]],
        ["", [""]],
    ];
    for (const [text, lines] of WRAPS) {
        assert.deepEqual(plain(Scenes.wrap_words(text, width_of, 10)), lines, text);
    }
    // Nothing lost or added but the breaks.
    const footer = "Kalvenor 1.5 · matrix quartz_lab_2026.csv (SHA-256 " + "9f".repeat(32) + ") · sample_v8.binx";
    for (const width of [8, 20, 41, 64, 200]) {
        const lines = Scenes.wrap_words(footer, width_of, width);
        assert.ok(lines.every((l) => l.length <= width), `width ${width}`);
        assert.equal(lines.join(" ").replace(/ /g, ""), footer.replace(/ /g, ""), `width ${width}`);
    }
});

if (failures.length) {
    console.error(failures.join("\n"));
    process.exit(1);
}
console.log("scale ticks and wrapped lines: all checks passed");
