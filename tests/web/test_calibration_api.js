// Making and checking a matrix through the JavaScript API under node, against
// kalvenor-cli build-matrix and check-matrix: the same three files byte for byte,
// the same summary and report, the same verdict, and the same failure texts.
//
//   KALVENOR_CORE_API=build-web/web/core_api.js KALVENOR_NATIVE_BIN=build/bin \
//     node tests/web/test_calibration_api.js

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
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kalvenor-calibration-api-'));
process.on('exit', () => fs.rmSync(dir, {recursive: true, force: true}));

const file = (name) => path.join(dir, name);
const read = (name) => fs.readFileSync(file(name));
const demo = (...args) => execFileSync(path.join(bin, 'kalvenor-demo'), args, {cwd: dir});
function cli(...args) {
  const r = spawnSync(path.join(bin, 'kalvenor-cli'), args, {cwd: dir, env: {LC_ALL: 'C'}});
  return {status: r.status, out: r.stdout.toString(), err: r.stderr.toString()};
}

// A calibration measurement of kalvenor-demo: NAME.binx and NAME.csv.
function measurement(name, ...args) {
  demo('calibration', file(`${name}.binx`), '--doses', file(`${name}.csv`), ...args);
  return {calibration: `${name}.binx`, doses: `${name}.csv`};
}

function inputs(m) {
  return {calibration: read(m.calibration), calibrationName: m.calibration,
          doses: read(m.doses), dosesName: m.doses};
}

let core;
test.before(async () => {
  core = await coreApi.create();
});

test('made matrices equal kalvenor-cli\'s files byte for byte, with its summary', () => {
  const uniform = measurement('uniform', '--field', 'uniform', '--scatter', '0', '--discs', '2');
  const radial = measurement('radial', '--field', 'radial:-0.2', '--scatter', '0', '--version', '4');
  const scattered = measurement('bump', '--field', 'bump:0.08', '--seed', '3');

  // Holes 5, 17 and 60 without any dose.
  const missing = {calibration: 'bump.binx', doses: 'missing.csv'};
  const rows = read('bump.csv').toString().split(/(?<=\n)/);
  const grainColumn = rows[0].split(',').findIndex((c) => /^"?GRAIN"?$/i.test(c.trim()));
  fs.writeFileSync(file('missing.csv'), rows.filter((row, i) =>
    i === 0 || ![5, 17, 60].includes(Number(row.split(',')[grainColumn]))).join(''));

  // The same table with semicolons and decimal commas.
  const comma = {calibration: 'bump.binx', doses: 'comma.csv'};
  fs.writeFileSync(file('comma.csv'), read('bump.csv').toString().replace(/,/g, ';').replace(/\./g, ','));

  const cases = [
    {label: 'uniform', m: uniform, cli: [], api: {}},
    {label: 'radial, version 4, circle', m: radial, cli: ['--normalise', 'circle:5'], api: {circleMm: 5}},
    {label: 'scattered bump, gamma dose, other pitch', m: scattered,
     cli: ['--gamma-dose', '50+-1', '--normalise', 'circle:4.5', '--hole-pitch', '0.55'],
     api: {gammaDose: {gray: 50, uncertainty: 1}, circleMm: 4.5, holePitchMm: 0.55}},
    {label: 'gamma dose without uncertainty', m: scattered, cli: ['--gamma-dose', '20'],
     api: {gammaDose: {gray: 20}}},
    {label: 'missing holes', m: missing, cli: [], api: {}},
    {label: 'decimal commas', m: comma, cli: [], api: {}},
  ];
  for (const c of cases) {
    const out = `made-${c.label.replace(/[^a-z]+/g, '-')}.csv`;
    const r = cli('build-matrix', '--calibration', c.m.calibration, '--doses', c.m.doses,
        ...c.cli, '--output', out);
    assert.strictEqual(r.status, 0, `${c.label}: ${r.err}`);
    const api = core.buildMatrix({...inputs(c.m), ...c.api, output: out});
    assert.deepStrictEqual(types.problems(api, 'BuildMatrixResult'), [], c.label);
    assert.ok(api.ok, `${c.label}: ${api.error}`);
    const names = [out, out.replace('.csv', '_uncertainty.csv'), out.replace('.csv', '_holes.csv')];
    assert.deepStrictEqual(api.files.map((f) => f.name), names, c.label);
    for (const f of api.files) {
      if (Buffer.from(f.bytes).equals(read(f.name))) continue;
      // Known gap: where the thin-plate spline is kept, the uncertainties of the
      // WebAssembly build can differ from kalvenor-cli's in their last bit (the
      // factors and the holes' table do not). Everything else must be the same bytes.
      assert.match(f.name, /_uncertainty\.csv$/, `${c.label}: ${f.name}`);
      assert.match(api.fit, /^thin-plate spline/, c.label);
      const lines = (bytes) => Buffer.from(bytes).toString().split('\r\n');
      const [mine, theirs] = [lines(f.bytes), lines(read(f.name))];
      assert.deepStrictEqual(mine.slice(0, 6), theirs.slice(0, 6), c.label);
      assert.strictEqual(mine.length, theirs.length, c.label);
      for (let i = 6; i < mine.length; ++i) {
        const [a, b] = [mine[i].split(','), theirs[i].split(',')];
        assert.strictEqual(a[0], b[0], c.label);
        for (let j = 1; j < a.length - 1; ++j) {
          assert.ok(Math.abs(Number(a[j]) - Number(b[j])) <= 1e-13 * Math.abs(Number(b[j])),
              `${c.label}: line ${i + 1}: ${a[j]} against ${b[j]}`);
        }
      }
    }
    const lines = r.out.split('\n');
    assert.match(lines.at(-2), /^Written: /, c.label);
    assert.strictEqual(api.summary, lines.slice(0, -2).join('\n') + '\n', c.label);
    // The numbers handed beside the files are the files' own.
    const dataLines = read(out).toString().split('\r\n').slice(6, 6 + 119);
    assert.deepStrictEqual(Array.from(api.factors.subarray(59 * 119, 60 * 119)),
        dataLines[59].split(',').slice(1, 120).map(Number), c.label);
    const holes = read(names[2]).toString().split('\r\n').slice(1, 101).map((l) => l.split(','));
    assert.deepStrictEqual(api.holes.map((h) => [h.used, h.fittedFactor]),
        holes.map((h) => [Number(h[1]), h[7] === '' ? null : Number(h[7])]), c.label);
    assert.strictEqual(api.doseRate !== null, 'gammaDose' in c.api, c.label);
    assert.strictEqual(api.circleToHolesRatio !== null, 'circleMm' in c.api, c.label);
  }
  // Missing holes stay empty rather than reading as zero.
  const noGrains = core.buildMatrix({...inputs(missing)}).holes.filter((h) => h.used === 0);
  assert.deepStrictEqual(noGrains.map((h) => [h.hole, h.mean]), [[5, null], [17, null], [60, null]]);
});

test('checks give kalvenor-cli\'s report and verdict, and find a mirrored matrix', () => {
  const m = measurement('check', '--field', 'linear:0.1', '--seed', '5');
  assert.strictEqual(cli('build-matrix', '--calibration', m.calibration, '--doses', m.doses,
      '--output', 'built.csv').status, 0);
  const built = core.buildMatrix({...inputs(m)});
  assert.ok(built.ok, built.error);
  // The same matrix mirrored left to right, as a file and as values.
  const mirrored = new Float64Array(119 * 119);
  for (let row = 0; row < 119; ++row) {
    for (let column = 0; column < 119; ++column) {
      mirrored[row * 119 + column] = built.factors[row * 119 + 118 - column];
    }
  }
  fs.writeFileSync(file('mirrored.csv'), read('built.csv').toString().split('\r\n').slice(0, 6).join('\r\n') +
      '\r\n' + Array.from({length: 119}, (_, row) => `row ${row},` +
      Array.from(mirrored.subarray(row * 119, (row + 1) * 119), (v) => `${v},`).join('')).join('\r\n') + '\r\n');
  for (const [label, matrixFile, values, status] of [['built', 'built.csv', built.factors, 0],
                                                    ['mirrored', 'mirrored.csv', mirrored, 3]]) {
    const r = cli('check-matrix', '--matrix', matrixFile, '--calibration', m.calibration, '--doses', m.doses);
    assert.strictEqual(r.status, status, `${label}: ${r.out}${r.err}`);
    const api = core.checkMatrix({...inputs(m), matrix: values});
    assert.deepStrictEqual(types.problems(api, 'CheckMatrixResult'), [], label);
    assert.ok(api.ok, api.error);
    assert.strictEqual(api.stdout, r.out, label);
    assert.strictEqual(api.significant, status === 3, label);
    assert.strictEqual(api.verdict, r.out.split('\n').at(-2) + '\n', label);
    assert.strictEqual(api.orientations[0].name, 'as it is');
  }
  const mirror = core.checkMatrix({...inputs(m), matrix: mirrored});
  assert.strictEqual(mirror.betterOrientation, 'mirrored left to right');
  // Each grain's corrected dose is its De times the factor the check found for it.
  assert.ok(mirror.grains.every((g) => g.corrected === g.de * g.factor));
});

test('failures carry kalvenor-cli\'s texts and name the input they concern', () => {
  const m = measurement('fail', '--field', 'uniform', '--discs', '1');
  const good = read(m.doses).toString();
  const header = good.split('\n')[0];
  const write = (name, text) => fs.writeFileSync(file(name), text);
  write('nodose.csv', header.replace(/(^|,)"?DE"?(?=,|\r?$)/i, '$1DOSE') + good.slice(header.length));
  write('bad.csv', good.replace(/\n([^\n]*)\n/, (all, row) => `\n${row.replace(/[0-9.]+(\r?)$/, 'x$1')}\n`));
  write('empty.csv', '');
  write('three.csv', header + '\n' + good.split('\n').slice(1, 3).join('\n') + '\n');
  const bin = read(m.calibration);
  fs.writeFileSync(file('cut.binx'), bin.subarray(0, 1000));
  const version = Buffer.from(bin);
  version[0] = 99;
  fs.writeFileSync(file('v99.binx'), version);

  const cases = [
    ['no DE column', m.calibration, 'nodose.csv', 'doses'],
    ['a dose that is no number', m.calibration, 'bad.csv', 'doses'],
    ['an empty table', m.calibration, 'empty.csv', 'doses'],
    ['too few holes', m.calibration, 'three.csv', 'doses'],
    ['a data file cut short', 'cut.binx', m.doses, 'calibration'],
    ['an unsupported version', 'v99.binx', m.doses, 'calibration'],
  ];
  for (const [label, calibration, doses, which] of cases) {
    const r = cli('build-matrix', '--calibration', calibration, '--doses', doses, '--output', 'never.csv');
    assert.strictEqual(r.status, 1, `${label}: ${r.out}`);
    assert.ok(!fs.existsSync(file('never.csv')), label);
    const named = which === 'doses' ? doses : calibration;
    const stderr = r.err.split('\n').filter((l) => l);
    const api = core.buildMatrix(inputs({calibration, doses}));
    assert.deepStrictEqual(types.problems(api, 'BuildMatrixResult'), [], label);
    assert.strictEqual(api.ok, false, label);
    assert.strictEqual(api.errorOrigin, 'file', label);
    assert.strictEqual(api.errorFile, which, label);
    assert.strictEqual(`${named}: ${api.error}`, stderr[0], label);
    assert.strictEqual(api.hint ? `${named}: hint: ${api.hint}` : undefined, stderr[1], label);
    // check-matrix fails alike.
    const checked = core.checkMatrix({...inputs({calibration, doses}), matrix: new Float64Array(119 * 119).fill(1)});
    assert.deepStrictEqual([checked.ok, checked.error, checked.errorFile], [false, api.error, which], label);
  }

  // Refused for their arguments before the core sees them.
  const base = inputs(m);
  for (const [label, options] of [
    ['no options', undefined],
    ['no bytes', {...base, calibration: 'cal.binx'}],
    ['a name that is no string', {...base, dosesName: 7}],
    ['a negative gamma dose', {...base, gammaDose: {gray: -1}}],
    ['a gamma dose of no uncertainty', {...base, gammaDose: {gray: 5, uncertainty: NaN}}],
    ['a circle of 0 mm', {...base, circleMm: 0}],
    ['an infinite pitch', {...base, holePitchMm: Infinity}],
  ]) {
    const api = core.buildMatrix(options);
    assert.deepStrictEqual(types.problems(api, 'BuildMatrixResult'), [], label);
    assert.deepStrictEqual([api.ok, api.errorOrigin], [false, 'usage'], label);
    assert.notStrictEqual(api.error, '', label);
  }
  const short = core.checkMatrix({...base, matrix: [1, 2, 3]});
  assert.deepStrictEqual([short.ok, short.errorOrigin], [false, 'usage']);
  // A refused call leaves the core as it was.
  assert.ok(core.buildMatrix(base).ok);
});
