// The page's choices a user makes once (the check boxes and the decimal separator),
// kept in the browser's storage for this page and put back when it opens again.
// Only these choices are kept: never a file's name or content. A browser that keeps
// nothing (storage off, a private window) simply starts with the defaults.
const Settings = (() => {
    const KEY = "kalvenor.page.choices";

    function load() {
        try {
            const kept = JSON.parse(localStorage.getItem(KEY) || "null");
            return kept && typeof kept === "object" ? kept : {};
        } catch (e) {
            return {};
        }
    }

    function save(choices) {
        try {
            localStorage.setItem(KEY, JSON.stringify(choices));
        } catch (e) {
            // Storage refused: the choices last as long as the page.
        }
    }

    /**
     * Puts back the kept choices into the controls and keeps each change.
     * @param {{ checks: HTMLInputElement[], separator: HTMLSelectElement }} controls
     * @returns {boolean} whether a separator was kept (else the caller presets it)
     */
    function wire({ checks, separator }) {
        const kept = load();
        for (const box of checks) {
            if (typeof kept[box.id] === "boolean") box.checked = kept[box.id];
        }
        const separator_kept = [...separator.options].some((o) => o.value === kept.separator);
        if (separator_kept) separator.value = kept.separator;
        const keep = () => {
            const choices = { separator: separator.value };
            for (const box of checks) choices[box.id] = box.checked;
            save(choices);
        };
        for (const control of [...checks, separator]) control.addEventListener("change", keep);
        return separator_kept;
    }

    return { wire };
})();
