// Failures as the page shows them: the exact text first and on its own, then, where
// there is one, a hint in plain words. The hint is the result's own (the core's,
// kalvenor-cli's hint for the same failure, chosen by its code); failures that only
// the page meets get theirs from the small table below, by their codes.
const ErrorHints = (() => {
    const el = Dom.el;

    const PAGE_HINTS = {
        file_changed:
            "The browser reads a file as it was when it was chosen. This one was written to, " +
            "grown, cut short, moved or removed since, for example by a measurement still " +
            "writing it, so nothing of this pass was kept. Choose it again once it is complete.",
        callback_failed:
            "The browser could not read the file or keep the corrected copy: the file " +
            "may have been moved, or the disk or memory may be full.",
        out_of_memory:
            "The browser did not give the page enough memory: close other tabs, or " +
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
     * The elements that show a failure: its text, and its hint where there is one.
     * @param {{ error: string, errorCode: ErrorCode|null, hint: string }} failure
     */
    function error_block({ error, errorCode, hint }) {
        const parts = [el("span", { class: "error", text: error })];
        const shown = hint || PAGE_HINTS[errorCode];
        if (shown) parts.push(el("span", { class: "hint", text: shown }));
        return parts;
    }

    return { error_block, warning_hint };
})();
