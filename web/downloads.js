// Results and pictures offered as downloads, each through an object URL of its own.
const Downloads = (() => {
    const el = Dom.el;
    // How long an object URL used for one saved picture stays valid.
    const SAVE_URL_LIFETIME_MS = 60000;

    // A link that saves `blob` as `name`; its text says what it is.
    function download_link(cls, name, blob, what) {
        return el("a", { class: cls, href: URL.createObjectURL(blob), download: name,
                         text: what + " (" + name + ")" });
    }

    // Saves `blob` as `name` at once, as a click on such a link would.
    function save_blob(blob, name) {
        const a = el("a", { href: URL.createObjectURL(blob), download: name });
        document.body.append(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), SAVE_URL_LIFETIME_MS);
    }

    return { download_link, save_blob };
})();
