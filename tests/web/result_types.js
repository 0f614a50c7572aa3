// Checks values against the type definitions of web/types.js, read from its JSDoc:
// every @typedef of an object with its @property lines, and unions of types. An
// object must have exactly the documented fields, each of its documented type, so
// a field that the core, the API or the stand-in add or leave out is found.
//
//   const types = require('./result_types.js').load('web/types.js');
//   types.problems(value, 'CorrectionResult')   // [] when it conforms

'use strict';

const fs = require('node:fs');

function parse(text) {
  const defs = new Map();
  for (const [, block] of text.matchAll(/\/\*\*([\s\S]*?)\*\//g)) {
    const typedef = block.match(/@typedef\s+\{([^}]*)\}\s+(\w+)/);
    if (!typedef) continue;
    const [, type, name] = typedef;
    const properties = [...block.matchAll(/@property\s+\{([^}]*)\}\s+(\w+)/g)]
        .map(([, t, n]) => ({name: n, type: t.trim()}));
    defs.set(name, type.trim() === 'Object' ? {properties} : {type: type.trim()});
  }
  return defs;
}

// Splits a type at its top-level "|".
function alternatives(type) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < type.length; ++i) {
    if ('([<'.includes(type[i])) ++depth;
    else if (')]>'.includes(type[i])) --depth;
    else if (type[i] === '|' && depth === 0) {
      parts.push(type.slice(start, i).trim());
      start = i + 1;
    }
  }
  parts.push(type.slice(start).trim());
  return parts;
}

const CLASSES = {
  Int16Array: () => Int16Array,
  Float64Array: () => Float64Array,
  Uint8Array: () => Uint8Array,
  Blob: () => globalThis.Blob,
  File: () => globalThis.File,
  'WebAssembly.Module': () => WebAssembly.Module,
};

function load(file) {
  const defs = parse(fs.readFileSync(file, 'utf8'));

  function problems(value, type, path = 'result') {
    const options = alternatives(type);
    let best = null;
    for (const option of options) {
      const found = problemsOfOne(value, option, path);
      if (found.length === 0) return [];
      if (!best || found.length < best.length) best = found;
    }
    return options.length > 1 ? [`${path}: is none of ${type} (${best.join('; ')})`] : best;
  }

  function problemsOfOne(value, type, path) {
    if (type.endsWith('[]')) {
      if (!Array.isArray(value)) return [`${path}: not an array`];
      return value.flatMap((v, i) => problems(v, type.slice(0, -2), `${path}[${i}]`));
    }
    if (/^".*"$/.test(type)) return value === JSON.parse(type) ? [] : [`${path}: not ${type}`];
    switch (type) {
      case 'string':
      case 'boolean':
        return typeof value === type ? [] : [`${path}: not a ${type}`];
      case 'number':
        return typeof value === 'number' && Number.isFinite(value) ? [] : [`${path}: not a finite number`];
      case 'null':
      case 'true':
      case 'false':
        return value === JSON.parse(type) ? [] : [`${path}: not ${type}`];
    }
    if (CLASSES[type]) {
      const cls = CLASSES[type]();
      return cls && value instanceof cls ? [] : [`${path}: not a ${type}`];
    }
    const def = defs.get(type);
    if (!def) throw new Error(`web/types.js defines no type ${type}`);
    if (def.type) return problems(value, def.type, path);
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return [`${path}: not an object`];
    const found = [];
    const names = new Set(def.properties.map((p) => p.name));
    for (const key of Object.keys(value)) {
      if (!names.has(key)) found.push(`${path}.${key}: not a field of ${type}`);
    }
    for (const p of def.properties) {
      if (!(p.name in value)) found.push(`${path}.${p.name}: missing`);
      else found.push(...problems(value[p.name], p.type, `${path}.${p.name}`));
    }
    return found;
  }

  return {problems, defines: (name) => defs.has(name)};
}

module.exports = {load};
