'use strict';
// Port names and one-line descriptions in the game's nine languages, one port a line:
// LOCODE|ko|en|es|pt|fr|de|zh|ja|ru. The Korean text is the text key.

const fs = require('fs');
const path = require('path');

function load(file) {
  const out = {};
  const lines = fs.readFileSync(path.join(__dirname, file), 'utf8').split('\n');
  lines.forEach((line, n) => {
    if (!line.trim()) return;
    const f = line.split('|');
    if (f.length !== 10) throw new Error(`${file}:${n + 1}: expected 10 fields, found ${f.length}`);
    if (out[f[0]]) throw new Error(`${file}:${n + 1}: ${f[0]} appears twice`);
    out[f[0]] = f.slice(1);
  });
  return out;
}

module.exports = { NAMES: load('names.txt'), DESCRIPTIONS: load('descriptions.txt') };
