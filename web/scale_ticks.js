// The ticks of a picture's scale: round values, multiples of one step of 1, 2 or 5
// times a power of ten, each written with the scale's one number of decimals, so
// that a reader of a printed figure sees at once how far apart they lie. Values far
// from 1 share one power of ten, named once beside the scale ("x10³⁰⁸").
const ScaleTicks = (() => {
    const MANTISSAS = [1, 2, 5];
    // Tick numbers k beyond this no longer count exactly in a double.
    const EXACT = 2 ** 53;

    // The value k x m x 10^e, read from its decimal text: the double nearest to the
    // round value itself (0.3, not 3 x 0.1 = 0.30000000000000004).
    const value_of = (k, m, e) => Number(k * m + "e" + e);

    /**
     * Round ticks within [lo, hi], both ends included: the smallest step of 1, 2 or 5
     * x 10^e that gives at most `most` of them, or the step before it where that one
     * would leave fewer than two (then there are more than `most`, six at most). Works where
     * hi - lo is larger than any double (-1e308 to 1.8e308).
     * @returns {{ values: number[], ks: number[], m: number, e: number }|null}
     *   null where no round ticks can be had: ends not finite, equal, or so close
     *   together relative to their size that their round values cannot be counted
     *   exactly
     */
    function round_ticks(lo, hi, most = 6) {
        if (!Number.isFinite(lo) || !Number.isFinite(hi) || lo >= hi || most < 2) return null;
        // Halves keep the span finite for ends near the largest double.
        const half_span = hi / 2 - lo / 2;
        const first = Math.floor(Math.log10(half_span) + Math.log10(2 / most)) - 1;
        let before = null;
        for (let e = first; e <= first + 3; ++e) {
            for (const m of MANTISSAS) {
                const step = value_of(1, m, e);
                if (!(step > 0) || !Number.isFinite(step)) continue;
                // One more on each side, as lo / step may round either way; the
                // values themselves decide which are in.
                const k_lo = Math.ceil(lo / step) - 1, k_hi = Math.floor(hi / step) + 1;
                if (Math.max(Math.abs(k_lo), Math.abs(k_hi)) * m >= EXACT) return null;
                const ks = [];
                for (let k = k_lo; k <= k_hi; ++k) {
                    const v = value_of(k, m, e);
                    // The sum k + 0 turns a -0 into 0, which would otherwise read "-0".
                    if (v >= lo && v <= hi) ks.push(k + 0);
                }
                const ticks = { values: ks.map((k) => value_of(k, m, e)), ks, m, e };
                if (ks.length <= most) return ks.length >= 2 || !before ? ticks : before;
                before = ticks;
            }
        }
        return null;
    }

    const SUPERSCRIPTS = { "-": "\u207b", 0: "\u2070", 1: "\u00b9", 2: "\u00b2", 3: "\u00b3", 4: "\u2074",
                           5: "\u2075", 6: "\u2076", 7: "\u2077", 8: "\u2078", 9: "\u2079" };

    // "x10" with the exponent raised: the factor a scale's numbers are to be read with.
    function power_words(power) {
        return "\u00d710" + [...String(power)].map((c) => SUPERSCRIPTS[c]).join("");
    }

    /**
     * The ticks' texts, all with one number of decimals, written with `separator`.
     * Where the largest tick has 6 or more digits before the point, or its first
     * digit lies 5 or more places after it, the values are written divided by one
     * power of ten, which `power` gives (else null).
     * @returns {{ texts: string[], power: number|null }}
     */
    function tick_texts({ ks, m, e }, separator) {
        const largest = Math.max(...ks.map((k) => Math.abs(k * m)));
        // The power of ten of the largest tick's first digit, counted exactly.
        const top = e + String(largest).length - 1;
        const power = largest !== 0 && (top >= 6 || top <= -5) ? top : null;
        const shift = power === null ? 0 : power;
        const decimals = Math.max(0, shift - e);
        const texts = ks.map((k) => {
            const text = value_of(k, m, e - shift).toFixed(decimals);
            return separator === "," ? text.replace(".", ",") : text;
        });
        return { texts, power };
    }

    /**
     * A scale from `lo` to `hi` as a picture draws it: its round ticks and their
     * texts; where there are none, its ends in their shortest form that reads back
     * the same (one value where they are equal).
     * @returns {{ values: number[], texts: string[], power: number|null }}
     */
    function scale(lo, hi, separator, most = 6) {
        const round = round_ticks(lo, hi, most);
        if (round && round.values.length) return { values: round.values, ...tick_texts(round, separator) };
        const ends = lo === hi ? [lo] : [lo, hi];
        return { values: ends, texts: ends.map((v) => NumberFormats.show_number(v, separator, 17)), power: null };
    }

    return { round_ticks, tick_texts, power_words, scale };
})();
