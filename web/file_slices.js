// Reads a data file for its worker, in the slices the worker asks for
// (web/core_client.js). Where the engine reads a file's bytes into a buffer the page
// gives (a byte stream's BYOB reader: Blink and Gecko), the buffers go round: each
// slice is transferred to the worker, which sends its buffer back once the pass is
// through it (SpentSliceMessage). A new buffer for each slice costs more than the
// reading: the system hands over each page of a new buffer on its first use. 256 MiB
// in 16 MiB slices took chromium 1.25 to 1.8 s as new buffers, against 0.45 s into
// buffers that go round (firefox: 1.6 s against 0.8 s). WebKit has no such reader
// for a file; each slice is read on its own there.
const FileSlices = (() => {
    const SHORTER = "the file is shorter than it was";

    const STREAMS = (() => {
        try {
            new Blob([]).stream().getReader({ mode: "byob" }).releaseLock();
            return true;
        } catch (e) {
            return false;
        }
    })();

    /**
     * @param {File} file
     * @returns {{ read: (request: SliceRequest) => Promise<SliceMessage>,
     *             give_back: (buffer: ArrayBuffer) => void, close: () => void }}
     */
    function open(file) {
        let stream = null;  // { reader, at }: the file read on from `at`
        const spare = [];   // buffers the worker gave back
        let last = Promise.resolve();

        function buffer_for(length) {
            const i = spare.findIndex((b) => b.byteLength >= length);
            return i >= 0 ? spare.splice(i, 1)[0] : new ArrayBuffer(length);
        }

        function stop_stream() {
            if (stream) stream.reader.cancel().catch(() => {});
            stream = null;
        }

        // `length` bytes at `offset`, in a buffer of at least that many. The pass may
        // jump (it looks far ahead in a large disc group, and back): the file is then
        // read on from there.
        async function streamed(offset, length) {
            if (!stream || stream.at !== offset) {
                stop_stream();
                stream = { reader: file.slice(offset).stream().getReader({ mode: "byob" }), at: offset };
            }
            const current = stream;  // the one read on, even if a cancel ends it meanwhile
            let buffer = buffer_for(length);
            let filled = 0;
            while (filled < length) {
                const { value, done } = await current.reader.read(new Uint8Array(buffer, filled, length - filled));
                if (done) throw new Error(SHORTER);
                buffer = value.buffer;
                filled += value.byteLength;
            }
            current.at += length;
            return buffer;
        }

        async function sliced(offset, length) {
            const bytes = await file.slice(offset, offset + length).arrayBuffer();
            if (bytes.byteLength !== length) throw new Error(SHORTER);
            return bytes;
        }

        /** @returns {Promise<SliceMessage>} */
        async function read_one({ stream: run, offset, length }) {
            try {
                const bytes = await (STREAMS ? streamed(offset, length) : sliced(offset, length));
                return { type: "slice", stream: run, offset, length, bytes, error: null };
            } catch (e) {
                stop_stream();
                return { type: "slice", stream: run, offset, length, bytes: null, error: String((e && e.message) || e) };
            }
        }

        return {
            // A stream's slices are read one after the other, in the order asked for;
            // slices of their own are read at once.
            read(request) {
                if (!STREAMS) return read_one(request);
                const read = last.then(() => read_one(request));
                last = read;
                return read;
            },
            give_back(buffer) {
                spare.push(buffer);
            },
            close() {
                stop_stream();
                spare.length = 0;
            },
        };
    }

    // Whether the worker is to give each slice's buffer back.
    return { open, GO_ROUND: STREAMS };
})();
