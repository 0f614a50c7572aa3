// Reads a data file for its worker, in the slices the worker asks for
// (web/core_client.js). Each slice is read on its own, from a slice of the File: the
// browser then checks, slice by slice, that the file is still the one that was
// chosen, and refuses to read it once it changed (written to, grown, cut short).
// One long byte stream is checked only when it is opened, and would read on into
// the file's new bytes. A slice of its own also lets the pass go back to any part of
// the file at any time.
//
// Where the engine reads a file's bytes into a buffer the page gives (a byte
// stream's BYOB reader: Gecko; see BLINK below), the buffers go round: each slice is
// transferred to the worker, which sends its buffer back once the pass is through it
// (SpentSliceMessage). A new buffer for each slice costs more than the reading: the
// system hands over each page of a new buffer on its first use. 256 MiB in 16 MiB
// slices took chromium 1.25 to 1.8 s as new buffers, against 0.45 s into buffers
// that go round (firefox: 1.6 s against 0.8 s). WebKit has no such reader for a
// file; each slice is read into a new buffer there.
const FileSlices = (() => {
    const SHORTER = "the file is shorter than it was";

    // Blink's byte streams of a File's slices stall for good when several files
    // are read side by side (three files, each slice a stream of its own: two never
    // ended), so Blink reads each slice as a whole, as WebKit does.
    const BLINK = typeof navigator === "object" && Boolean(navigator.userAgentData);
    const STREAMS = !BLINK && (() => {
        try {
            new Blob([]).stream().getReader({ mode: "byob" }).releaseLock();
            return true;
        } catch (e) {
            return false;
        }
    })();

    // Whether a failed read means that the file is no longer the one chosen. The
    // engines refuse such a file in words of their own (Blink: NotReadableError, or a
    // TypeError from a byte stream; WebKit: NotFoundError); a file the page chose
    // fails to read for no other reason than running out of memory.
    function changed_file(e) {
        return !(e instanceof RangeError);
    }

    /**
     * @param {File} file
     * @returns {{ read: (request: SliceRequest) => Promise<SliceMessage>,
     *             give_back: (buffer: ArrayBuffer) => void,
     *             unchanged: () => Promise<boolean>, close: () => void }}
     */
    function open(file) {
        const spare = [];  // buffers the worker gave back
        let last = Promise.resolve();
        let closed = false;

        function buffer_for(length) {
            const i = spare.findIndex((b) => b.byteLength >= length);
            return i >= 0 ? spare.splice(i, 1)[0] : new ArrayBuffer(length);
        }

        // `length` bytes at `offset`, in a buffer of at least that many.
        async function streamed(offset, length) {
            const reader = file.slice(offset, offset + length).stream().getReader({ mode: "byob" });
            let buffer = buffer_for(length);
            let filled = 0;
            try {
                while (filled < length) {
                    const { value, done } = await reader.read(new Uint8Array(buffer, filled, length - filled));
                    if (done) throw new Error(SHORTER);
                    buffer = value.buffer;
                    filled += value.byteLength;
                }
            } catch (e) {
                reader.cancel().catch(() => {});
                throw e;
            }
            reader.releaseLock();
            return buffer;
        }

        async function sliced(offset, length) {
            const bytes = await file.slice(offset, offset + length).arrayBuffer();
            if (bytes.byteLength !== length) throw new Error(SHORTER);
            return bytes;
        }

        const read_bytes = (offset, length) => (STREAMS ? streamed(offset, length) : sliced(offset, length));

        /** @returns {Promise<SliceMessage>} */
        async function read_one({ stream: run, offset, length }) {
            try {
                const bytes = await read_bytes(offset, length);
                return { type: "slice", stream: run, offset, length, bytes, error: null, changed: false };
            } catch (e) {
                return { type: "slice", stream: run, offset, length, bytes: null,
                         error: String((e && e.message) || e), changed: changed_file(e) };
            }
        }

        // Reads go one after the other, in the order asked for: each into a buffer
        // given back, where buffers go round.
        function queued(step) {
            const next = last.then(step);
            last = next.catch(() => {});
            return next;
        }

        return {
            read(request) {
                return queued(() => read_one(request));
            },
            give_back(buffer) {
                if (!closed) spare.push(buffer);
            },
            // Whether the file is still the one chosen, checked after every read
            // asked for so far: a change during the last slice's read shows here.
            unchanged() {
                return queued(async () => {
                    if (file.size === 0) return true;
                    try {
                        await read_bytes(0, 1);
                        return true;
                    } catch (e) {
                        return false;  // whatever the reason, it cannot be trusted
                    }
                });
            },
            close() {
                closed = true;
                spare.length = 0;
            },
        };
    }

    // Whether the worker is to give each slice's buffer back.
    return { open, GO_ROUND: STREAMS };
})();
