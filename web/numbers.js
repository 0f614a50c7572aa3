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

    // How far `lo` and `hi` lie apart, in per cent of `mean`; null where that is no
    // finite number (the values' spread is larger than any number, or the mean is 0).
    function spread_percent(lo, hi, mean) {
        if (!mean) return null;
        const spread = (hi / mean - lo / mean) * 100;
        return Number.isFinite(spread) ? Math.abs(spread) : null;
    }

    return { show_number, size_words, spread_percent };
})();
