// Times the WebAssembly pass under node, as the browser page runs it: the file read
// in slices through the JavaScript API, the corrected bytes handed over in chunks
// (and dropped here), statistics on. Prints "<seconds> <heap bytes>": the pass's
// wall time, and the size the core's memory grew to, which is its peak.
//
//   node bench/wasm_pass.js CORE_API MATRIX FILE
'use strict';

const fs = require('node:fs');
const path = require('node:path');

(async () => {
  const [coreApi, matrixFile, input] = process.argv.slice(2);
  const core = await require(path.resolve(coreApi)).create();
  const matrix = core.readMatrix(fs.readFileSync(matrixFile), '.');
  if (!matrix.ok) throw new Error(matrix.error);
  const fd = fs.openSync(input, 'r');
  const size = fs.fstatSync(fd).size;
  const started = process.hrtime.bigint();
  const result = core.correct({
    name: path.basename(input),
    size,
    readInto: (offset, target) => fs.readSync(fd, target, 0, target.length, offset),
    write() {},
    matrix: matrix.values,
    statistics: true,
    factors: false,
    decimalSeparator: '.',
  });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (result.state !== 'done') throw new Error(`${result.state}: ${result.error}`);
  console.log(`${seconds.toFixed(4)} ${core.heapBytes()}`);
})().catch((e) => {
  console.error(`wasm_pass: ${e.message}`);
  process.exit(1);
});
