// Writing a corrected file straight to a file the user picks, where the browser lets
// a page do so (the File System Access API: Chrome and Edge), so that a large file's
// corrected bytes need not stay in the browser's memory. Elsewhere, and for smaller
// files, the corrected file is kept for its download link.
const SaveTarget = (() => {
    // Data files at least this large are offered it.
    const LARGE_FILE_BYTES = 256 << 20;
    const WRITE_FAILED = "The corrected file could not be written where you chose: ";

    // What a result says when writing to or closing the chosen file failed with `e`.
    function write_failed(e) {
        return WRITE_FAILED + ((e && e.message) || String(e));
    }

    function offered(file) {
        return typeof globalThis.showSaveFilePicker === "function" && file.size >= LARGE_FILE_BYTES;
    }

    /**
     * Asks the user where to save a file suggested as `suggested_name`. Must be
     * called from a click: the browser opens its picker only then.
     * @returns {Promise<{ name: string, write: (bytes: ArrayBuffer|Blob) => Promise<void>,
     *                     close: () => Promise<void>, abort: () => Promise<void> }|null>}
     *   the file chosen, or null when the user closed the picker
     */
    async function pick(suggested_name) {
        let handle;
        try {
            handle = await globalThis.showSaveFilePicker({ suggestedName: suggested_name });
        } catch (e) {
            if (e && e.name === "AbortError") return null;
            throw e;
        }
        // The browser writes into a file of its own and puts it in the chosen one's
        // place at close(): no half corrected file is ever in the chosen one.
        const writable = await handle.createWritable();
        return {
            name: handle.name,
            write: (bytes) => writable.write(bytes),
            close: () => writable.close(),
            abort: () => writable.abort(),
        };
    }

    return { LARGE_FILE_BYTES, offered, pick, write_failed };
})();
