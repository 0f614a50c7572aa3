// Times making a matrix through the WebAssembly core under node, as the page makes
// it: both inputs handed over as bytes, the three files' texts handed back. Prints
// the median wall time in milliseconds of RUNS runs (default 5) after one warm-up.
//
//   node bench/wasm_calibration.js CORE_API CALIBRATION.binx DOSES.csv
'use strict';

const fs = require('node:fs');
const path = require('node:path');

(async () => {
  const [coreApi, calibration, doses] = process.argv.slice(2);
  const core = await require(path.resolve(coreApi)).create();
  const options = {
    calibration: fs.readFileSync(calibration), calibrationName: path.basename(calibration),
    doses: fs.readFileSync(doses), dosesName: path.basename(doses),
  };
  const once = () => {
    const started = process.hrtime.bigint();
    const r = core.buildMatrix(options);
    if (!r.ok) throw new Error(r.error);
    return Number(process.hrtime.bigint() - started) / 1e6;
  };
  once();
  const runs = Number(process.env.RUNS || 5);
  const times = Array.from({length: runs}, once).sort((a, b) => a - b);
  console.log(Math.round(times[(runs - 1) >> 1]));
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
