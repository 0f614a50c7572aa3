// The JavaScript API over the WebAssembly core given what a hostile or careless
// caller gives it: bad names, sizes, bytes, matrices and separators, functions that
// throw or answer nonsense, calls made from inside a call, and matrix files up to
// and past kalvenor-cli's 64 MiB. Every answer must be the documented result (the
// types of web/types.js), nothing may be thrown, and a good call afterwards must
// give the same bytes, report and factors table as on a fresh core.
//
//   KALVENOR_CORE_API=build-web/web/core_api.js KALVENOR_NATIVE_BIN=build/bin \
//     node tests/web/test_core_api_robustness.js
//
// The random cases come from a fixed seed, so every run of `make test` tries the
// same ones. For a long soak, KALVENOR_SEED picks another seed and KALVENOR_ROUNDS
// the number of rounds (of ten calls each; 30 by default); the seed is printed, so a
// failure can be replayed:
//
//   KALVENOR_SEED=$RANDOM KALVENOR_ROUNDS=3000 node tests/web/test_core_api_robustness.js

'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync, spawnSync} = require('node:child_process');

const coreApi = require(path.resolve(process.env.KALVENOR_CORE_API));
const types = require('./result_types.js').load(path.join(__dirname, '../../web/types.js'));
const bin = path.resolve(process.env.KALVENOR_NATIVE_BIN);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kalvenor-core-robust-'));
process.on('exit', () => fs.rmSync(dir, {recursive: true, force: true}));
const file = (name) => path.join(dir, name);

const MIB = 1024 * 1024;
const BUSY = /^The core is running another call/;

// A small file of whole disc groups: the demo file up to the first grain-1 record
// after 600 KiB (version 8: a record's length is the 32-bit field at its byte 2,
// its grain the 16-bit field at byte 21).
function smallDataFile(whole) {
  let end = 0;
  while (end < 600 * 1024 || whole.readInt16LE(end + 21) !== 1) end += whole.readInt32LE(end + 2);
  return whole.subarray(0, end);
}

function matrixFile() {
  execFileSync(path.join(bin, 'kalvenor-demo'), ['matrix', file('m.csv')]);
  return fs.readFileSync(file('m.csv'));
}

execFileSync(path.join(bin, 'kalvenor-demo'), ['binfile', file('d.binx'), '--version', '8']);
const wholeData = fs.readFileSync(file('d.binx'));
const data = smallDataFile(wholeData);
const matrixBytes = matrixFile();

function goodOptions(matrix, extra = {}) {
  const parts = [];
  return {
    parts,
    options: {
      name: 'small.binx',
      size: data.length,
      read: (offset, length) => data.subarray(offset, offset + length),
      write: (chunk) => parts.push(Buffer.from(chunk)),
      matrix,
      statistics: true,
      factors: true,
      decimalSeparator: ',',
      ...extra,
    },
  };
}

function checked(result, type) {
  assert.deepStrictEqual(types.problems(result, type), [], JSON.stringify(result).slice(0, 300));
  return result;
}

// A good call: everything it makes, to compare with a fresh core's.
function goodCall(core, matrix) {
  const {parts, options} = goodOptions(matrix);
  const result = checked(core.correct(options), 'CorrectionResult');
  assert.strictEqual(result.state, 'done', result.error);
  return {bytes: Buffer.concat(parts), report: result.report, factors: result.factors,
          summary: result.summary, statistics: JSON.stringify(result.statistics)};
}

let reference;  // the good call on a fresh core
let goodMatrix;
test.before(async () => {
  const core = await coreApi.create();
  goodMatrix = checked(core.readMatrix(matrixBytes, '.', 'm.csv'), 'MatrixResult').values;
  reference = goodCall(core, goodMatrix);
  assert.notStrictEqual(reference.report, '');
});

function expectUnchanged(core) {
  assert.deepStrictEqual(goodCall(core, goodMatrix), reference);
}

// What kalvenor-cli says of a matrix file: its stdout, or its error after "FILE: ".
function cliMatrix(bytes, name) {
  fs.writeFileSync(file(name), bytes);
  const r = spawnSync(path.join(bin, 'kalvenor-cli'), ['matrix', '--decimal-separator', '.', file(name)],
      {env: {LC_ALL: 'C'}, maxBuffer: 16 * MIB});
  fs.rmSync(file(name));
  // The failure's line, then its hint's: "<file>: <error>", "<file>: hint: <hint>".
  const [error, hint] = r.stderr.toString().split('\n').map((l) => l.slice(file(name).length + 2));
  return r.status === 0 ? {ok: true, summary: r.stdout.toString()}
                        : {ok: false, error, hint: hint && hint.startsWith('hint: ') ? hint.slice(6) : ''};
}

test('matrix files as large as kalvenor-cli reads are read as it reads them, larger ones refused', async () => {
  // The demo matrix followed by padding lines: only its first lines count.
  const padded = (size, fill) => {
    const bytes = Buffer.alloc(size, fill);
    matrixBytes.copy(bytes);
    return bytes;
  };
  const cases = [
    ['30 MiB', padded(30 * MIB, 0x0a)],
    ['40 MiB', padded(40 * MIB, 0x0a)],
    ['50 MiB after 40', padded(50 * MIB, 0x0a)],
    // Latin-1 (0xE9 is no UTF-8): the decoded text is twice the file.
    ['64 MiB, Latin-1', padded(64 * MIB, 0xe9)],
    // UTF-16 whose units become three bytes each, with a mark.
    ['64 MiB, UTF-16', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.alloc(64 * MIB - 2, 0x4e)])],
    ['64 MiB and a byte', padded(64 * MIB + 1, 0x0a)],
  ];
  const core = await coreApi.create();
  for (const [label, bytes] of cases) {
    const api = checked(core.readMatrix(bytes, '.', 'big.csv'), 'MatrixResult');
    const cli = cliMatrix(bytes, 'big.csv');
    assert.strictEqual(api.ok, cli.ok, `${label}: ${api.error}`);
    if (cli.ok) {
      assert.strictEqual(api.summary, cli.summary, label);
    } else {
      // kalvenor-cli names the file by its absolute path; the browser knows no folder.
      assert.strictEqual(api.error, cli.error.replace(file('big.csv'), '/big.csv'), label);
      assert.strictEqual(api.hint, cli.hint, label);
      assert.strictEqual(api.errorOrigin, 'file', label);
    }
  }
  expectUnchanged(core);
});

test('the reported cases: each answers as documented and leaves the core as it was', async (t) => {
  const throwing = (message) => () => {
    throw new Error(message);
  };
  const cases = {
    'a name with a line break and "[P"': async (core) => {
      // The whole demo file, whose report has the overall block that names the file.
      const {options} = goodOptions(goodMatrix, {
        name: 'x\n[Pab.binx',
        size: wholeData.length,
        read: (offset, length) => wholeData.subarray(offset, offset + length),
      });
      const r = checked(core.correct(options), 'CorrectionResult');
      assert.strictEqual(r.state, 'done');
      // The name's line break is shown as '?', so it cannot start a line of its own.
      assert.ok(r.report.startsWith('BIN file: x?[Pab.binx\r\n'), r.report.slice(0, 40));
    },
    'sixty throwing callbacks of each kind': async (core) => {
      for (let i = 0; i < 60; ++i) {
        for (const which of ['progress', 'cancelled', 'read', 'write', 'readInto', 'outputs']) {
          const {options} = goodOptions(goodMatrix, {[which]: throwing(`${which} ${i}`)});
          const r = checked(core.correct(options), 'CorrectionResult');
          assert.deepStrictEqual([r.state, r.error, r.errorOrigin], ['failed', `${which} ${i}`, 'callback']);
        }
      }
    },
    'matrices of 5000 and of three values': async (core) => {
      for (const matrix of [new Float64Array(5000).fill(2), [1, 2, 3]]) {
        const r = checked(core.correct(goodOptions(matrix).options), 'CorrectionResult');
        assert.deepStrictEqual([r.state, r.errorOrigin], ['failed', 'usage']);
        assert.match(r.error, /119 x 119/);
      }
    },
    'a call from inside a callback': async (core) => {
      const nested = [];
      let reads = 0;
      const {parts, options} = goodOptions(goodMatrix, {
        progress() {
          nested.push(core.correct(goodOptions(goodMatrix).options));
          nested.push(core.readMatrix(matrixBytes, '.'));
        },
        read(offset, length) {
          if (++reads === 2) nested.push(core.correct(goodOptions(goodMatrix).options));
          return data.subarray(offset, offset + length);
        },
      });
      const outer = checked(core.correct(options), 'CorrectionResult');
      assert.strictEqual(outer.state, 'done');
      assert.ok(Buffer.concat(parts).equals(reference.bytes));
      assert.ok(nested.length >= 3);
      for (const r of nested) {
        assert.match(r.error, BUSY);
        assert.strictEqual(r.errorOrigin, 'usage');
      }
    },
    'a name larger than the core\'s memory may grow': async (core) => {
      const {options} = goodOptions(goodMatrix, {name: 'n'.repeat(390 * MIB)});
      const r = checked(core.correct(options), 'CorrectionResult');
      assert.deepStrictEqual([r.state, r.error, r.errorOrigin], ['failed', 'Out of memory', 'memory']);
    },
    'a caller that overwrites the core\'s memory through the view it is lent': async (core) => {
      const {options} = goodOptions(goodMatrix, {
        read: undefined,
        readInto(offset, target) {
          new Uint8Array(target.buffer).fill(0xff);
          return target.length;
        },
      });
      const r = checked(core.correct(options), 'CorrectionResult');
      assert.deepStrictEqual([r.state, r.errorOrigin], ['failed', 'internal']);
      assert.match(r.error, /^The core stopped \(.+\); it was made anew for the next call$/);
    },
    'a cancelled pass': async (core) => {
      const {options} = goodOptions(goodMatrix, {cancelled: () => true});
      const r = checked(core.correct(options), 'CorrectionResult');
      assert.deepStrictEqual([r.state, r.error, r.errorOrigin], ['cancelled', '', null]);
    },
  };
  for (const [label, run] of Object.entries(cases)) {
    await t.test(label, async () => {
      const core = await coreApi.create();
      await run(core);
      expectUnchanged(core);
    });
  }
});

// ---- random calls ----

// A small generator of numbers from a seed (mulberry32), so a run can be repeated.
function generator(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(next() * n);
  return {below, pick: (list) => list[below(list.length)], chance: (p) => next() < p};
}

// Bytes whose own getters claim `claim` as their size, whatever they hold: a
// subclass of Uint8Array, a Uint8Array with an own length, and a Proxy.
const lyingKinds = [
  (bytes, claim) => {
    class Liar extends Uint8Array {
      get length() { return claim; }
      get byteLength() { return claim; }
    }
    return new Liar(bytes.buffer, bytes.byteOffset, bytes.length);
  },
  (bytes, claim) => Object.defineProperties(new Uint8Array(bytes), {length: {value: claim},
                                                                    byteLength: {value: claim}}),
  (bytes, claim) => new Proxy(new Uint8Array(bytes), {
    get: (target, key) => (key === 'length' || key === 'byteLength' ? claim : Reflect.get(target, key)),
  }),
];

function randomCall(g, core) {
  const message = `thrown ${g.below(1000)}`;
  const fail = () => {
    throw g.chance(0.5) ? new Error(message) : message;
  };
  let calls = 0;
  // A function that works for a while, then misbehaves in one of several ways.
  const sometimes = (good, bad) => (...args) => (++calls > g.below(30) ? bad(...args) : good(...args));
  const nested = [];
  const badReads = [
    fail,
    () => null,
    () => 'bytes',
    (offset, length) => new Float64Array(length),
    (offset, length) => data.subarray(offset, offset + Math.max(0, length - 1)),
    () => nested.push(core.correct(goodOptions(goodMatrix).options)) && new Uint8Array(0),
    // Holding more than asked, or fewer, while claiming just as many.
    (offset, length) => g.pick(lyingKinds)(wholeData.subarray(offset, offset + length + 1 + g.below(MIB)), length),
    (offset, length) => g.pick(lyingKinds)(data.subarray(offset, offset + Math.max(0, length - 1)), length),
  ];
  const goodRead = (offset, length) => data.subarray(offset, offset + length);
  const names = ['small.binx', '', 'x\n[P', '[P7]\r\n[P', 'a\0b.bin', '\ud800.bin', 'é☃🙂.binx',
                 'n'.repeat(5000), 7, null, undefined, {toString: fail}];
  const sizes = [data.length, data.length - 1, data.length + 1000, 0, 1, 2, -1, 1.5, NaN, Infinity,
                 2 ** 53, 2 ** 60, '100', null];
  const matrices = [goodMatrix, Array.from(goodMatrix), new Float32Array(goodMatrix), new Float64Array(5000),
                    [1, 2, 3], Array.from(goodMatrix, (v, i) => (i === 77 ? 'x' : v)), 'matrix', null,
                    {length: 14161}];
  const separators = ['.', ',', '', 'ab', ';', '\u00b7', '-', 'e', ' ', 5, null, undefined];

  if (g.chance(0.25)) {
    const byteKinds = [matrixBytes, matrixBytes.subarray(0, g.below(matrixBytes.length)), null, 'text', 42,
                       [1, 2], new Uint16Array(8), new DataView(matrixBytes.buffer), new ArrayBuffer(3),
                       Buffer.concat([Buffer.from([0xfe, 0xff]), matrixBytes]), Buffer.alloc(g.below(4096), 0x2c),
                       g.pick(lyingKinds)(matrixBytes, g.below(64))];
    const r = core.readMatrix(g.pick(byteKinds), g.pick(separators), g.pick(names));
    checked(r, 'MatrixResult');
    return;
  }
  const options = {
    name: g.chance(0.7) ? 'small.binx' : g.pick(names),
    size: g.chance(0.7) ? data.length : g.pick(sizes),
    matrix: g.chance(0.7) ? goodMatrix : g.pick(matrices),
    statistics: g.chance(0.5),
    factors: g.chance(0.5),
    decimalSeparator: g.chance(0.7) ? '.' : g.pick(separators),
    write: g.chance(0.8) ? () => {} : sometimes(() => {}, fail),
  };
  if (g.chance(0.8)) options.read = g.chance(0.6) ? goodRead : sometimes(goodRead, g.pick(badReads));
  else options.readInto = g.chance(0.5) ? (offset, target) => data.copy(target, 0, offset, offset + target.length)
                                        : sometimes(() => 0, fail);
  if (g.chance(0.3)) {
    options.progress = sometimes(() => {}, g.pick([fail, () => nested.push(core.readMatrix(matrixBytes))]));
  }
  if (g.chance(0.2)) options.cancelled = sometimes(() => false, g.pick([() => true, fail]));
  const r = checked(core.correct(g.chance(0.05) ? g.pick([null, 1, 'x', []]) : options), 'CorrectionResult');
  if (r.errorOrigin === 'callback') assert.strictEqual(r.error, message);
  for (const n of nested) assert.match(n.error, BUSY);
}

test('what read() returns is taken by the bytes it holds, never by the size it claims', async () => {
  const core = await coreApi.create();
  const {options, parts} = goodOptions(goodMatrix);
  const fresh = core.correct(options);
  assert.strictEqual(fresh.state, 'done');
  const expected = Buffer.concat(parts);
  for (const [k, lie] of lyingKinds.entries()) {
    for (const extra of [-1, 1, MIB]) {
      const r = checked(core.correct({...options, read: (offset, length) => lie(
          wholeData.subarray(offset, offset + Math.max(0, length + extra)), length)}), 'CorrectionResult');
      const label = `kind ${k}, ${extra} bytes beside the claim`;
      assert.strictEqual(r.state, 'failed', label);
      assert.match(r.error, /Stream read error$/, label);
    }
    // A matrix file claiming fewer bytes than it holds is read as the bytes it holds.
    const m = core.readMatrix(lie(matrixBytes, 10), '.');
    assert.ok(k === 2 ? !m.ok : m.ok, `kind ${k}: ${m.error}`);
  }
  const {options: again, parts: againParts} = goodOptions(goodMatrix);
  assert.strictEqual(core.correct(again).state, 'done');
  assert.ok(Buffer.concat(againParts).equals(expected));
});

test('random calls answer as documented, and a good call after them gives the same bytes', async () => {
  const seed = Number(process.env.KALVENOR_SEED || 20261217);
  const rounds = Number(process.env.KALVENOR_ROUNDS || 30);
  assert.ok(Number.isSafeInteger(seed) && Number.isSafeInteger(rounds) && rounds > 0,
      'KALVENOR_SEED and KALVENOR_ROUNDS must be whole numbers');
  console.log(`# KALVENOR_SEED=${seed} KALVENOR_ROUNDS=${rounds}`);
  const g = generator(seed);
  const core = await coreApi.create();
  for (let round = 0; round < rounds; ++round) {
    for (let k = 0; k < 10; ++k) randomCall(g, core);
    expectUnchanged(core);
  }
});
