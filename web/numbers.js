// Numbers for people, written with the decimal separator the user chose (passed
// in). The report's own numbers are never written here: the core writes them.
const NumberFormats = (() => {
    function with_separator(text, separator) {
        return separator === "," ? text.replace(".", ",") : text;
    }

    // At most `digits` significant digits, trailing zeros dropped. The core hands
    // over null where a value is no finite number.
    function show_number(value, separator, digits = 5) {
        if (typeof value !== "number" || !Number.isFinite(value)) return "not a finite number";
        return with_separator(String(Number(value.toPrecision(digits))), separator);
    }

    function size_words(bytes, separator) {
        const units = [["GiB", 1 << 30], ["MiB", 1 << 20], ["KiB", 1 << 10]];
        for (const [unit, size] of units) {
            if (bytes >= size) return show_number(bytes / size, separator, 3) + " " + unit;
        }
        return bytes + " bytes";
    }

    // `count` equal steps from `lo` to `hi`, both included. Each value is a weighted
    // mean of the two ends, so no value overflows where the ends are finite, even
    // when hi - lo is larger than any number (-1e308 to 1.8e308).
    function even_steps(lo, hi, count) {
        const values = [];
        for (let k = 0; k <= count; ++k) {
            const t = k / count;
            values.push(k === count ? hi : lo * (1 - t) + hi * t);
        }
        return values;
    }

    // The values of a scale, each with as many significant digits as tell it from its
    // neighbours (at least two, at most 17).
    function scale_texts(values, separator) {
        const big = Math.max(...values.map(Math.abs));
        let step = Infinity;
        for (let k = 1; k < values.length; ++k) step = Math.min(step, Math.abs(values[k] / 2 - values[k - 1] / 2) * 2);
        const digits = step > 0 && Number.isFinite(step) && big > 0
            ? Math.min(17, Math.max(2, Math.ceil(Math.log10(big / step)) + 2))
            : 3;
        return values.map((v) => show_number(v, separator, digits));
    }

    // How far `lo` and `hi` lie apart, in per cent of `mean`; null where that is no
    // finite number (the values' spread is larger than any number, or the mean is 0).
    function spread_percent(lo, hi, mean) {
        if (!mean) return null;
        const spread = (hi / mean - lo / mean) * 100;
        return Number.isFinite(spread) ? Math.abs(spread) : null;
    }

    return { show_number, size_words, even_steps, scale_texts, spread_percent };
})();
