// Failures as the page shows them: the exact text first and on its own, then, where
// one fits, a hint in plain words, chosen by the text for failures of the file and
// by where the failure came from for the rest.
const ErrorHints = (() => {
    const el = Dom.el;

    const FILE_HINTS = [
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
        [/more than 64 MiB/, "This is no correction matrix file: choose the matrix's CSV file."],
        [/Cannot open file/, "The file could not be read: it may have been moved or deleted."],
    ];

    const ORIGIN_HINTS = {
        callback: "The browser could not read the file or keep the corrected copy: the file " +
                  "may have been moved, or the disk or memory may be full.",
        memory: "The browser did not give the page enough memory: close other tabs, or " +
                "correct fewer files at a time.",
    };

    /**
     * @param {string} text
     * @param {ErrorOrigin|null} origin
     */
    function hint_for(text, origin) {
        if (ORIGIN_HINTS[origin]) return ORIGIN_HINTS[origin];
        for (const [pattern, hint] of FILE_HINTS) if (pattern.test(text)) return hint;
        return null;
    }

    // The elements that show a failure: its text, and its hint where there is one.
    function error_block(text, origin = "file") {
        const parts = [el("span", { class: "error", text })];
        const hint = hint_for(text, origin);
        if (hint) parts.push(el("span", { class: "hint", text: hint }));
        return parts;
    }

    return { error_block };
})();
