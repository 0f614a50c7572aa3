// The JavaScript API over the WebAssembly core, under node, against kalvenor-cli:
// the same corrected bytes, report, factors table, summary, warnings and failure
// texts for the same files and options.
//
//   KALVENOR_CORE_API=build-web/web/core_api.js KALVENOR_NATIVE_BIN=build/bin \
//     node tests/web/test_core_api.js

'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync, spawnSync} = require('node:child_process');
const vm = require('node:vm');

const coreApi = require(path.resolve(process.env.KALVENOR_CORE_API));
const types = require('./result_types.js').load(path.join(__dirname, '../../web/types.js'));
const bin = path.resolve(process.env.KALVENOR_NATIVE_BIN);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kalvenor-core-api-'));
process.on('exit', () => fs.rmSync(dir, {recursive: true, force: true}));

const demo = (...args) => execFileSync(path.join(bin, 'kalvenor-demo'), args, {cwd: dir});
function cli(...args) {
  const r = spawnSync(path.join(bin, 'kalvenor-cli'), args, {cwd: dir, env: {LC_ALL: 'C'}});
  return {status: r.status, out: r.stdout.toString(), err: r.stderr.toString()};
}
const file = (name) => path.join(dir, name);
const read = (name) => fs.readFileSync(file(name));

// Corrects `name` through the API, reading the file in slices as a worker would.
function correct(core, name, matrix, options = {}) {
  const fd = fs.openSync(file(name), 'r');
  const parts = [];
  let told;
  try {
    const result = core.correct({
      name,
      size: fs.fstatSync(fd).size,
      read(offset, length) {
        const bytes = Buffer.alloc(length);
        fs.readSync(fd, bytes, 0, length, offset);
        return bytes;
      },
      write: (chunk) => parts.push(Buffer.from(chunk)),
      matrix,
      statistics: Boolean(options.statistics),
      factors: Boolean(options.factors),
      decimalSeparator: options.separator || '.',
      cancelled: options.cancelled,
      outputs(names) {
        // Told once, before the first byte of the corrected file.
        assert.strictEqual(parts.length, 0);
        assert.strictEqual(told, undefined);
        told = names;
      },
    });
    if (result.state === 'done') {
      assert.deepStrictEqual(told, {correctedName: result.correctedName, reportName: result.reportName,
                                    factorsName: result.factorsName});
    }
    assert.deepStrictEqual(types.problems(result, 'CorrectionResult'), []);
    result.bytes = Buffer.concat(parts);
    return result;
  } finally {
    fs.closeSync(fd);
  }
}

// What kalvenor-cli prints on stderr for `name`, each line without "<path>: ".
function cliLines(text, name) {
  return text.split('\n').filter((l) => l).map((l) => {
    assert.ok(l.startsWith(file(name) + ': '), l);
    return l.slice(file(name).length + 2);
  });
}

let core;
let matrix;
test.before(async () => {
  core = await coreApi.create();
  demo('matrix', file('m.csv'));
  const read = core.readMatrix(fs.readFileSync(file('m.csv')), '.');
  assert.ok(read.ok, read.error);
  assert.deepStrictEqual(types.problems(read, 'MatrixResult'), []);
  matrix = read.values;
});

test('corrected files, reports and factors tables equal kalvenor-cli\'s', () => {
  // "8r": version 8 with a camera reader's region-of-interest records among the discs.
  for (const version of ['3', '4', '6', '7', '8', '8r']) {
    const name = `d${version}.bin`;
    demo('binfile', file(name), '--version', version.slice(0, 1),
        ...(version === '8r' ? ['--regions'] : []));
    for (const statistics of [false, true]) {
      for (const factors of [false, true]) {
        const label = `version ${version}, statistics ${statistics}, factors ${factors}`;
        const flags = [statistics ? '--stats' : '', factors ? '--factors' : ''].filter((f) => f);
        const r = cli('correct', ...flags, '--matrix', file('m.csv'), file(name));
        assert.strictEqual(r.status, 0, r.err);
        const api = correct(core, name, matrix, {statistics, factors});
        assert.strictEqual(api.state, 'done', label);
        const corrected = version < '6' ? `d${version}_UniCorr.BIN` : `d${version}_UniCorr.binx`;
        assert.strictEqual(api.correctedName, corrected, label);
        assert.ok(api.bytes.equals(read(corrected)), label);
        // The success line names the corrected file as each knows it.
        const out = r.out.split('\n');
        assert.deepStrictEqual(api.stdout, [out[0].replace(file(corrected), corrected), out[1]],
            label);
        assert.deepStrictEqual(api.warnings.map((w) => w.text), cliLines(r.err, name), label);
        assert.strictEqual(api.summary.text, out[1], label);
        if (statistics) {
          const report = read(api.reportName).toString();
          assert.strictEqual(api.reportName, corrected.replace(/\.[^.]*$/, '_statistics.csv'));
          // A browser knows no folder: its report names the file alone.
          assert.strictEqual(api.report, report.replace(`BIN file: ${file(name)}\r\n`,
              `BIN file: ${name}\r\n`), label);
          // Each position holds its disc groups in file order, as the discs list them.
          const positions = api.statistics.positions;
          assert.deepStrictEqual(positions.map((p) => p.position),
              [...new Set(api.discs.map((d) => d.position))].sort((a, b) => a - b), label);
          for (const p of positions) {
            assert.deepStrictEqual(p.discs.map((d) => [d.run, d.set]),
                api.discs.filter((d) => d.position === p.position).map((d) => [d.run, d.set]), label);
            assert.ok(p.discs.every((d) => Number.isFinite(d.x) && d.a > -135 && d.a < 45), label);
            // The report titles exactly the outlier positions "[Pn]".
            assert.strictEqual(p.lines[1][0], p.outlier ? `[P${p.position}]` : `P${p.position}`, label);
            assert.strictEqual(report.includes(`\r\n[P${p.position}],x,`), p.outlier, label);
          }
        } else {
          assert.strictEqual(api.report, '', label);
          assert.strictEqual(api.statistics, null, label);
        }
        if (factors) {
          assert.strictEqual(api.factors, read(api.factorsName).toString(), label);
          // Each disc's grains sit in the cells the factors table names for them.
          assert.strictEqual(api.discs.length, api.summary.groups, label);
          const cellOf = new Map();
          for (const line of api.factors.trim().split('\n').slice(1)) {
            const f = line.split(',');
            cellOf.set(`${f[2]}/${f[3]}/${f[4]}/${f[5]}`, `${f[8]}/${f[9]}`);
          }
          for (const disc of api.discs) {
            assert.strictEqual(disc.grains.length, 300, label);
            for (let i = 0; i < disc.grains.length; i += 3) {
              const key = `${disc.run}/${disc.set}/${disc.position}/${disc.grains[i]}`;
              assert.strictEqual(`${disc.grains[i + 1]}/${disc.grains[i + 2]}`, cellOf.get(key), key);
            }
          }
        }
        for (const extra of ['_statistics.csv', '_factors.csv']) {
          fs.rmSync(file(corrected.replace(/\.[^.]*$/, extra)), {force: true});
        }
      }
    }
  }
});

test('a comma as separator reads full stops and changes only the overall values line', () => {
  const comma = core.readMatrix(fs.readFileSync(file('m.csv')), ',');
  assert.ok(comma.ok, comma.error);
  assert.deepStrictEqual(comma.values, matrix);
  const summary = cli('matrix', '--decimal-separator', ',', file('m.csv'));
  assert.strictEqual(comma.summary, summary.out);
  demo('binfile', file('c.binx'), '--version', '7');
  const r = cli('correct', '--stats', '--decimal-separator', ',', '--matrix', file('m.csv'),
      file('c.binx'));
  assert.strictEqual(r.status, 0, r.err);
  const api = correct(core, 'c.binx', comma.values, {statistics: true, separator: ','});
  const report = read('c_UniCorr_statistics.csv').toString().replace(file('c.binx'), 'c.binx');
  assert.strictEqual(api.report, report);
  // The overall values as the report writes them, one item each; in the line a cell
  // that holds the separator is quoted, as CSV quotes one.
  const values = api.statistics.overall.lines[3];
  assert.strictEqual(values.length, 9);
  assert.ok(values.slice(3).every((v) => v === '' || /^-?\d+(,\d{3}|(,\d)?E\d{3})$|^\d+$/.test(v)), values);
  const cell = (v) => (/[",]/.test(v) ? '"' + v.replaceAll('"', '""') + '"' : v);
  assert.strictEqual(values.map(cell).join(','), report.split('\r\n')[3]);
  assert.strictEqual(values[5], String(api.statistics.overall.count));
});

// One table of failures: each carries its code, and the text and hint kalvenor-cli
// prints for it on stderr ("<path>: <text>", "<path>: hint: <hint>").
test('failures carry kalvenor-cli\'s texts and hints, byte offsets included, and their codes', () => {
  demo('binfile', file('ok.binx'), '--version', '8');
  const good = read('ok.binx');
  // The offset of the first record of grain `grain` (records of 507-byte headers).
  const recordOf = (grain) => {
    for (let at = 0; at < good.length;) {
      const length = good.readInt32LE(2 + at);
      if (good.readInt16LE(at + 21) === grain) return {at, length};
      at += length;
    }
    throw new Error(`no grain ${grain}`);
  };
  const cases = {
    'v5.bin': ['unsupported_version', Buffer.concat([Buffer.from([5, 0]), good.subarray(2)])],
    'short.binx': ['record_cut_short', good.subarray(0, good.length - 100)],
    // Cut inside a region-of-interest record's regions.
    'cam.binx': ['record_cut_short', (() => {
      demo('binfile', file('cam.binx'), '--version', '8', '--regions');
      const cam = read('cam.binx');
      return cam.subarray(0, cam.length - 300);
    })()],
    // The first disc group without its grain 91.
    'no91.binx': ['incomplete_disc_group', (() => {
      const {at, length} = recordOf(91);
      return Buffer.concat([good.subarray(0, at), good.subarray(at + length)]);
    })()],
    // A single-grain record before any disc group.
    'early.binx': ['record_before_disc_group', (() => {
      const {at, length} = recordOf(45);
      return Buffer.concat([good.subarray(at, at + length), good]);
    })()],
  };
  for (const [name, [code, bytes]] of Object.entries(cases)) {
    fs.writeFileSync(file(name), bytes);
    const r = cli('correct', '--matrix', file('m.csv'), file(name));
    assert.strictEqual(r.status, 1, name);
    const api = correct(core, name, matrix, {statistics: true});
    assert.strictEqual(api.state, 'failed', name);
    assert.strictEqual(api.errorOrigin, 'file', name);
    assert.strictEqual(api.errorCode, code, name);
    assert.ok(api.hint, name);
    assert.deepStrictEqual([api.error, `hint: ${api.hint}`], cliLines(r.err, name), name);
    assert.deepStrictEqual(api.stdout, [], name);
  }

  // Matrices: a bad value, one cut short, a stray empty field, a value too many.
  const lines = fs.readFileSync(file('m.csv'), 'utf8').split('\n');
  const matrixCases = {
    'bad.csv': ['invalid_value', 8, (l) => l.replace(/,[^,]*,/, ',0.8x,')],
    'empty.csv': ['empty_value', 49, (l) => l.replace(/,[^,]*,/, ',,')],
    'stray.csv': ['empty_value', 49, (l) => l.replace(/,/, ',,')],
    'extra.csv': ['extra_value', 9, (l) => l.replace(/(\r?)$/, '1,$1')],
  };
  fs.writeFileSync(file('cut.csv'), lines.slice(0, 50).join('\n'));
  const codes = {'cut.csv': 'matrix_too_short'};
  for (const [name, [code, index, change]] of Object.entries(matrixCases)) {
    const changed = [...lines];
    changed[index] = change(changed[index]);
    fs.writeFileSync(file(name), changed.join('\n'));
    codes[name] = code;
  }
  for (const [name, code] of Object.entries(codes)) {
    const r = cli('matrix', file(name));
    assert.strictEqual(r.status, 1, name);
    const api = core.readMatrix(read(name), '.');
    assert.strictEqual(api.ok, false, name);
    assert.deepStrictEqual(types.problems(api, 'MatrixResult'), []);
    assert.strictEqual(api.errorCode, code, name);
    assert.deepStrictEqual([api.error, `hint: ${api.hint}`], cliLines(r.err, name), name);
  }
  // An empty field is named by its line and column.
  assert.match(core.readMatrix(read('empty.csv'), '.').hint, /^Line 50, column 2 is empty\. /);
});

test('a pass can be cancelled, and the core stays small at any file size', () => {
  demo('large', file('big.binx'), '--size', '48M');
  let polls = 0;
  const cancelled = correct(core, 'big.binx', matrix, {cancelled: () => ++polls >= 3});
  assert.strictEqual(cancelled.state, 'cancelled');
  assert.strictEqual(cancelled.error, '');
  const done = correct(core, 'big.binx', matrix, {statistics: true});
  assert.strictEqual(done.state, 'done');
  assert.strictEqual(done.bytes.length, fs.statSync(file('big.binx')).size);
  assert.ok(core.heapBytes() < 64 * 1024 * 1024, `heap ${core.heapBytes()}`);
});

test('the stand-in of the core for working on the page answers with the same types', async () => {
  const fake = await require('./fake_core.js').create();
  const m = fake.readMatrix(fs.readFileSync(file('m.csv')), '.');
  assert.deepStrictEqual(types.problems(m, 'MatrixResult'), []);
  assert.deepStrictEqual(types.problems(fake.readMatrix(new Uint8Array(3), '.'), 'MatrixResult'), []);
  demo('binfile', file('fake.bin'), '--version', '3');
  const bytes = read('fake.bin');
  for (const [statistics, factors] of [[true, true], [false, false]]) {
    const r = fake.correct({name: 'fake.bin', size: bytes.length, read: (o, n) => bytes.subarray(o, o + n),
                            write() {}, matrix: m.values, statistics, factors});
    assert.deepStrictEqual(types.problems(r, 'CorrectionResult'), []);
  }
  assert.deepStrictEqual(types.problems(fake.buildMatrix({}), 'BuildMatrixResult'), []);
  assert.deepStrictEqual(types.problems(fake.checkMatrix({}), 'CheckMatrixResult'), []);
});

// Corrects `bytes` as the page's worker does: the reader has nothing at first and
// then gives as much as `give` picks, from the least the core needs to the most it
// takes; each pause is resumed as the bytes come.
function correctFed(api, name, bytes, give, options = {}) {
  const parts = [];
  let pauses = 0;
  let wait = true;
  const result0 = api.startCorrection({
    name, size: bytes.length, matrix, statistics: true, factors: true, decimalSeparator: '.',
    read(offset, least, most) {
      wait = !wait;
      if (wait) return null;
      return bytes.subarray(offset, offset + give(least, most));
    },
    write: (chunk) => parts.push(Buffer.from(chunk)),
    ...options,
  });
  let r = result0;
  while (r.state === 'waiting') {
    ++pauses;
    r = r.resume();
  }
  assert.deepStrictEqual(types.problems(r, 'CorrectionResult'), []);
  r.bytes = Buffer.concat(parts);
  r.pauses = pauses;
  return r;
}

test('a correction fed its bytes as they come, in any amounts, ends as one that reads them', () => {
  demo('large', file('fed.bin'), '--size', '24M');
  const bytes = read('fed.bin');
  const whole = correct(core, 'fed.bin', matrix, {statistics: true, factors: true});
  assert.strictEqual(whole.state, 'done');
  let seed = 7;
  const random = () => (seed = (seed * 48271) % 2147483647) / 2147483647;
  const amounts = {
    least: (least) => least,
    most: (least, most) => most,
    between: (least, most) => least + Math.floor(random() * (most - least + 1)),
  };
  for (const [how, give] of Object.entries(amounts)) {
    const fed = correctFed(core, 'fed.bin', bytes, give);
    assert.strictEqual(fed.state, 'done', how);
    assert.ok(fed.pauses > 2, how);
    assert.ok(fed.bytes.equals(whole.bytes), how);
    for (const key of ['stdout', 'report', 'factors', 'summary', 'warnings']) {
      assert.deepStrictEqual(fed[key], whole[key], `${how}: ${key}`);
    }
  }
  // A file shorter than its size says fails at the same byte as when it is read
  // slice by slice, though more was asked of it at a time.
  const cutBytes = bytes.subarray(0, bytes.length - 5);
  const cut = correctFed(core, 'fed.bin', cutBytes, (least, most) => most, {size: bytes.length});
  const short = core.correct({name: 'fed.bin', size: bytes.length, matrix, write() {},
                              read: (offset, length) => cutBytes.subarray(offset, offset + length)});
  assert.deepStrictEqual([cut.state, cut.error], ['failed', short.error]);
  assert.match(cut.error, /^byte \d+: Stream read error$/);
});

// A correction as the page's worker (web/worker.js) runs it, with a stand-in for the
// page that reads each slice the worker asks for, in the order asked, one at a time:
// the worker holds only the few slices it asked ahead, gives back those the pass is
// through, and asks again for whatever the pass goes back to. `page(m, bytes)` may
// answer a request otherwise than with the file's bytes.
async function correctAsThePage(name, {sliceBytes, ahead, checkBytes = false}, page = null) {
  const bytes = read(name);
  const posted = [];
  const self = {postMessage: (m) => posted.push(m)};
  const context = vm.createContext({self, performance, Blob, TextEncoder, TextDecoder});
  for (const script of ['types.js', 'worker.js']) {
    vm.runInContext(fs.readFileSync(path.join(__dirname, '../../web', script), 'utf8'), context);
  }
  context.correct(core, {type: 'correct', name, size: bytes.length, sliceBytes, slicesAhead: ahead,
                         outputSliceBytes: 4 << 20, matrix, statistics: true, factors: true,
                         decimalSeparator: '.', giveBackSlices: true, askTarget: false, checkBytes});
  let servedBytes = 0;
  for (;;) {
    const ended = posted.find((m) => m.type === 'correction');
    if (ended) {
      const result = ended.result;
      result.bytes = ended.corrected ? Buffer.from(await ended.corrected.arrayBuffer()) : null;
      result.servedBytes = servedBytes;
      return result;
    }
    const at = posted.findIndex((m) => m.type === 'slice-request');
    assert.ok(at >= 0, `${name}: the pass waits, and no slice is asked for`);
    const [m] = posted.splice(at, 1);
    const slice = new ArrayBuffer(m.length);
    new Uint8Array(slice).set(bytes.subarray(m.offset, m.offset + m.length));
    servedBytes += m.length;
    const answer = {type: 'slice', stream: m.stream, offset: m.offset, length: m.length, bytes: slice,
                    error: null, changed: false};
    self.onmessage({data: page ? page(answer) : answer});
  }
}

test('disc groups of any size are corrected as the page feeds them, as kalvenor-cli corrects them', async () => {
  demo('binfile', file('base8.bin'), '--version', '8');
  const grow = (name, groupBytes, ...more) => execFileSync('/usr/bin/python3',
      [path.join(__dirname, 'grown_group.py'), file('base8.bin'), file(name), '--group-bytes', String(groupBytes),
       ...more]);
  const MiB = 1 << 20;
  const files = {'g5.bin': [5 * MiB], 'g20.bin': [20 * MiB], 'g80.bin': [80 * MiB],
                 'whole.bin': [24 * MiB, '--alone']};
  // Blink's slices and Gecko's and WebKit's (web/core_client.js).
  const flows = [{sliceBytes: 16 * MiB, ahead: 3}, {sliceBytes: 4 * MiB, ahead: 4}];
  for (const [name, how] of Object.entries(files)) {
    grow(name, ...how);
    const r = cli('correct', '--stats', '--factors', '--matrix', file('m.csv'), file(name));
    assert.strictEqual(r.status, 0, r.err);
    const stem = name.replace(/\.bin$/, '_UniCorr');
    for (const flow of flows) {
      const label = `${name}, ${flow.sliceBytes / MiB} MiB slices`;
      const fed = await correctAsThePage(name, flow);
      assert.strictEqual(fed.state, 'done', `${label}: ${fed.error}`);
      assert.ok(fed.bytes.equals(read(`${stem}.binx`)), label);
      assert.strictEqual(fed.factors, read(`${stem}_factors.csv`).toString(), label);
      assert.strictEqual(fed.report, read(`${stem}_statistics.csv`).toString().replace(
          `BIN file: ${file(name)}\r\n`, `BIN file: ${name}\r\n`), label);
      // A large group is read twice (looked through, then walked); no more.
      assert.ok(fed.servedBytes <= 2 * read(name).length + 4 * flow.sliceBytes, `${label}: ${fed.servedBytes}`);
    }
    fs.rmSync(file(name));
  }
});

test('a file the page finds changed ends in a failure that says so, wherever the pass is', async () => {
  demo('large', file('changing.bin'), '--size', '12M');
  const MiB = 1 << 20;
  for (const failAt of [0, 4 * MiB, 8 * MiB]) {
    const r = await correctAsThePage('changing.bin', {sliceBytes: 4 * MiB, ahead: 4}, (m) => (
      m.offset < failAt ? m : {...m, bytes: null, error: 'NotReadableError', changed: true}));
    assert.deepStrictEqual([r.state, r.error, r.errorOrigin, r.bytes],
        ['failed', 'The file changed after it was chosen: choose it again to correct it as it is now', 'file', null],
        `failing at ${failAt}`);
  }
  // Where the browser reads on into a file rewritten meanwhile, the worker reads it a
  // second time: the result stands only when both readings agree.
  const plain = await correctAsThePage('changing.bin', {sliceBytes: 4 * MiB, ahead: 4});
  const checked = await correctAsThePage('changing.bin', {sliceBytes: 4 * MiB, ahead: 4, checkBytes: true});
  assert.strictEqual(checked.state, 'done');
  assert.ok(checked.bytes.equals(plain.bytes));
  for (const rewriteAfter of [1, 3, 5]) {
    let served = 0;
    const rewritten = await correctAsThePage('changing.bin', {sliceBytes: 4 * MiB, ahead: 4, checkBytes: true},
        (m) => {
          // From the rewrite on, the file holds 4 other bytes in each of its MiB.
          if (++served > rewriteAfter) {
            const view = new Uint8Array(m.bytes, 0, m.length);
            for (let at = (MiB - m.offset % MiB) % MiB; at < m.length; at += MiB) view[at] ^= 0xff;
          }
          return m;
        });
    assert.deepStrictEqual([rewritten.state, rewritten.error, rewritten.bytes],
        ['failed', 'The file changed after it was chosen: choose it again to correct it as it is now', null],
        `rewritten after ${rewriteAfter} slices`);
  }
  // A slice the page could not read for another reason keeps the core's words.
  const r = await correctAsThePage('changing.bin', {sliceBytes: 4 * MiB, ahead: 4}, (m) => (
    m.offset < 4 * MiB ? m : {...m, bytes: null, error: 'out of memory', changed: false}));
  assert.deepStrictEqual([r.state, r.error], ['failed', `byte ${r.error.match(/\d+/)[0]}: Stream read error`]);
});

test('warming up lets go of a waiting pass and leaves nothing behind', () => {
  demo('binfile', file('u.bin'), '--version', '8');
  const options = {statistics: true, factors: true};
  const before = correct(core, 'u.bin', matrix, options);
  const waiting = core.startCorrection({
    name: 'u.bin', size: read('u.bin').length, matrix, read: () => null, write() {},
  });
  assert.strictEqual(waiting.state, 'waiting');
  assert.strictEqual(core.warmUp(), true);
  assert.strictEqual(waiting.resume().errorOrigin, 'usage');
  // Inside another call it is refused, as every call is.
  let nested = null;
  const busy = core.correct({name: 'u.bin', size: 2, matrix, write() {},
                             read: () => { nested = core.warmUp(); return new Uint8Array(2); }});
  assert.strictEqual(nested, false);
  assert.strictEqual(busy.state, 'failed');
  assert.deepStrictEqual(correct(core, 'u.bin', matrix, options), before);
});

test('a waiting correction is let go of by the next call, and by drop()', () => {
  demo('binfile', file('w.bin'), '--version', '8');
  const bytes = read('w.bin');
  const start = () => core.startCorrection({
    name: 'w.bin', size: bytes.length, matrix, read: () => null, write() {},
  });
  const first = start();
  assert.strictEqual(first.state, 'waiting');
  // Another call takes the core and gives the right bytes; the first pass is gone.
  const other = correct(core, 'w.bin', matrix);
  assert.strictEqual(other.state, 'done');
  const late = first.resume();
  assert.deepStrictEqual([late.state, late.errorOrigin], ['failed', 'usage']);
  assert.deepStrictEqual(types.problems(late, 'CorrectionResult'), []);
  const second = start();
  assert.strictEqual(second.drop().state, 'cancelled');
  assert.strictEqual(second.resume().errorOrigin, 'usage');
  assert.ok(correct(core, 'w.bin', matrix).bytes.equals(other.bytes));
});
