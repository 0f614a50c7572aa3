// Failures as the page shows them: the exact text first and on its own, then, where
// one fits, a hint in plain words. A hint fits both the text and what was being
// read: the same "Range check error" means a line with too many values in a matrix
// file and a grid that cannot be computed in a data file.
const ErrorHints = (() => {
    const el = Dom.el;

    const MATRIX_LAYOUT =
        "A correction matrix file holds six header lines, then 119 lines of a label and " +
        "119 values, each value followed by a comma (or, as spreadsheets in languages " +
        "with decimal commas save it, by a semicolon).";
    const NOT_A_MATRIX = "This file does not look like a correction matrix. " + MATRIX_LAYOUT;

    // A value's text made only of what numbers are written with.
    const NUMBER_LIKE = /'[\s\d.,+\-eE]*\d[\s\d.,+\-eE]*'/;

    const MATRIX_HINTS = [
        [/List index out of bounds/, NOT_A_MATRIX + " This one ends before its 125th line."],
        [/holds \d+ values?, not the 119/, NOT_A_MATRIX],
        [/Range check error/,
         "A data line of this file holds more than 119 values (more than 120 separators). " +
         "Values written with decimal commas must be separated by semicolons, as spreadsheets " +
         "in languages with decimal commas save their CSV files; a file whose values are " +
         "separated by commas needs full stops in its numbers."],
        [/separates its values with commas, line \d+ with semicolons/,
         "Save the whole matrix again from one program, so that every line uses the same separator."],
        [/'' is not a valid floating point value/,
         "A value is missing here: two separators follow each other with nothing between them."],
        [/not a valid floating point value/, (text) => NUMBER_LIKE.test(text)
            ? "This number is written in a form that is not read: one decimal separator at most " +
              "(a full stop, the one chosen above, or a comma in a file whose values are " +
              "separated by semicolons) and no thousands separators, as in 0.9871 or 1,025."
            : "This value is no number. A value holds digits, at most one decimal separator and " +
              "an exponent such as e-3. " + MATRIX_LAYOUT],
        [/Floating point overflow/,
         "A value of the matrix is larger than any number a computer can hold (about 1.8e308)."],
        [/more than 64 MiB/, "This is no correction matrix file: choose the matrix's CSV file."],
        [/Cannot open file/, "The file could not be read: it may have been moved or deleted."],
    ];

    const DATA_HINTS = [
        [/^The file changed after it was chosen/,
         "The browser reads a file as it was when it was chosen. This one was written to, " +
         "grown, cut short, moved or removed since, for example by a measurement still " +
         "writing it, so nothing of this pass was kept. Choose it again once it is complete."],
        [/^Bin file Version .* is not supported$/,
         "This may be no BIN/BINX data file at all, or one of a version this tool does not " +
         "read (it reads versions 3, 4, 6, 7 and 8)."],
        [/grain 1-100 are all measured/,
         "A disc lacks one of its corner grains 1, 10, 91 or 100, so where its grains sat " +
         "cannot be worked out. Nothing was written for this file."],
        [/Stream read error/,
         "The file ends in the middle of a record: it may be incomplete, for example still " +
         "being written or cut short when copied."],
        [/files that join several versions cannot be corrected/,
         "Each file is read in the record layout of its first record's version. Split the " +
         "file where its version changes, or export the measurements again as one version, " +
         "and correct each part."],
        [/Invalid record/,
         "The lengths in this record do not fit together: the file may be damaged, or hold " +
         "records of a kind that cannot be walked safely."],
        [/Integer overflow|Range check error|Floating point|Invalid floating point/,
         "The corner grains of a disc give a grid that cannot be computed; check the grain " +
         "coordinates recorded for the discs."],
        [/Cannot open file/, "The file could not be read: it may have been moved or deleted."],
    ];

    const ORIGIN_HINTS = {
        callback: "The browser could not read the file or keep the corrected copy: the file " +
                  "may have been moved, or the disk or memory may be full.",
        memory: "The browser did not give the page enough memory: close other tabs, or " +
                "correct fewer files at a time.",
    };

    // What each kind of warning of a pass means, and what to check.
    const WARNING_HINTS = {
        "borrowed-geometry":
            "Where grains sat is worked out per disc from its grain-1 group (grains 1, 10, 91 " +
            "and 100 of the same run, set and position). These records' disc had no grain-1 " +
            "group of its own, so they were corrected as if they lay where the named disc " +
            "lay. Check whether grain 1 was measured for that disc; if the discs differ, " +
            "their corrected doses may be wrong.",
        "nothing-corrected":
            "The file holds no single-grain records with data (grain 1 to 100), so the " +
            "corrected file is a plain copy. Check that this is a single-grain file.",
    };

    function warning_hint(kind) {
        return WARNING_HINTS[kind] || null;
    }

    /**
     * @param {string} text
     * @param {ErrorOrigin|null} origin
     * @param {"matrix"|"data"} reading   what was being read
     */
    function hint_for(text, origin, reading) {
        if (ORIGIN_HINTS[origin]) return ORIGIN_HINTS[origin];
        for (const [pattern, hint] of reading === "matrix" ? MATRIX_HINTS : DATA_HINTS) {
            if (pattern.test(text)) return typeof hint === "function" ? hint(text) : hint;
        }
        return null;
    }

    // The core's own hint, where it has one, says more than the text alone (a record
    // cut short: the bytes it needed and the bytes the file had); it opens the hint.
    function with_core_hint(core_hint, hint) {
        if (!core_hint) return hint;
        const sentence = core_hint.charAt(0).toUpperCase() + core_hint.slice(1) + ".";
        return hint ? sentence + " " + hint : sentence;
    }

    // The elements that show a failure: its text, and its hint where there is one.
    function error_block(text, origin = "file", reading = "data", core_hint = "") {
        const parts = [el("span", { class: "error", text })];
        const hint = with_core_hint(core_hint, hint_for(text, origin, reading));
        if (hint) parts.push(el("span", { class: "hint", text: hint }));
        return parts;
    }

    return { error_block, warning_hint };
})();
