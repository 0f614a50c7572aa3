// The JavaScript API over the WebAssembly core, as web/API.md describes it. The
// same file runs under node (require) and in a Web Worker, where the page puts the
// emscripten module (KalvenorModule) in front of it. Everything here is
// synchronous once the core is created: it belongs in a worker, not on a page's
// own thread.
(function (root) {
  'use strict';

  const MATRIX_CELLS = 119 * 119;

  function moduleFactory() {
    if (typeof KalvenorModule === 'function') return KalvenorModule;
    if (typeof require === 'function') return require('./kalvenor_core.js');
    throw new Error('The Kalvenor core module is missing');
  }

  // A C string of the core's, parsed and freed.
  function takeJson(core, pointer) {
    const length = core._kalvenor_text_length(pointer);
    const text = new TextDecoder().decode(core.HEAPU8.subarray(pointer, pointer + length));
    core._kalvenor_free(pointer);
    return JSON.parse(text);
  }

  // Copies `bytes` into the core's memory; the caller frees the pointer.
  function copyIn(core, bytes) {
    const pointer = core._malloc(Math.max(bytes.length, 1));
    core.HEAPU8.set(bytes, pointer);
    return pointer;
  }

  function separatorCode(separator) {
    return (separator || '.').codePointAt(0);
  }

  async function create() {
    const core = await moduleFactory()();

    function readMatrix(bytes, decimalSeparator) {
      const data = copyIn(core, bytes);
      const values = core._malloc(MATRIX_CELLS * 8);
      try {
        const result = takeJson(core, core._kalvenor_read_matrix(
            data, bytes.length, separatorCode(decimalSeparator), values));
        if (result.ok) {
          result.values = new Float64Array(core.HEAPF64.buffer, values, MATRIX_CELLS).slice();
        }
        return result;
      } finally {
        core._free(data);
        core._free(values);
      }
    }

    function correct(options) {
      const decoder = new TextDecoder();
      const factorParts = [];
      core.kalvenorPass = {
        read: (offset, length) => options.read(offset, length),
        readInto: options.readInto,
        write: (chunk) => options.write(chunk),
        factors: (chunk) => factorParts.push(decoder.decode(chunk, {stream: true})),
        progress(done, total) {
          if (options.progress) options.progress(done, total);
          return options.cancelled ? Boolean(options.cancelled()) : false;
        },
      };
      const name = copyIn(core, new TextEncoder().encode(options.name + '\0'));
      const matrix = core._malloc(MATRIX_CELLS * 8);
      let result;
      try {
        core.HEAPF64.set(options.matrix, matrix / 8);
        result = takeJson(core, core._kalvenor_correct(
            options.size, name, matrix, options.statistics ? 1 : 0, options.factors ? 1 : 0,
            separatorCode(options.decimalSeparator)));
      } finally {
        core._free(name);
        core._free(matrix);
        delete core.kalvenorPass;
      }
      result.factors = options.factors && result.state === 'done'
          ? factorParts.join('') + decoder.decode() : '';
      // Every disc's grains are a view of one array of [grain, row, column] triples:
      // cheap to make, and cloned once when a worker posts the result.
      const cells = new Int16Array(core.HEAP16.buffer, result.cells, result.cellCount).slice();
      core._free(result.cells);
      delete result.cells;
      delete result.cellCount;
      for (const disc of result.discs) {
        const [first, count] = disc.grains;
        disc.grains = cells.subarray(first * 3, (first + count) * 3);
      }
      const values = new Float64Array(core.HEAPF64.buffer, result.positionValues,
          result.positionCount * 6);
      result.positions = [];
      for (let i = 0; i < values.length; i += 6) {
        result.positions.push({pos: values[i], run: values[i + 1], zet: values[i + 2],
          x: values[i + 3], y: values[i + 4], a: values[i + 5]});
      }
      core._free(result.positionValues);
      delete result.positionValues;
      delete result.positionCount;
      return result;
    }

    // Bytes the core's memory has grown to: it never shrinks, so this is its peak.
    function heapBytes() {
      return core.HEAPU8.buffer.byteLength;
    }

    return {readMatrix, correct, heapBytes};
  }

  const api = {create};
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
  } else {
    root.KalvenorCore = api;
  }
})(typeof self !== 'undefined' ? self : globalThis);
