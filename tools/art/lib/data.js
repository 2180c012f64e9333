'use strict';
// Reads the few table columns that decide which pictures exist.
const fs = require('fs');
const path = require('path');

function readTsv(file) {
  if (!fs.existsSync(file)) return null;
  const text = fs.readFileSync(file, 'utf8').replace(/^\uFEFF/, '');
  return text.split(/\r?\n/).filter((l) => l.length > 0).map((l) => l.split('\t'));
}

const CAT_WORDS = { people: 'people', container: 'container', grain: 'grain', oil: 'oil', lng: 'lng', metal: 'metal' };

// Ships: image name, category word and size level; rows are skipped as the game skips them.
function ships(dataDir) {
  const rows = readTsv(path.join(dataDir, 'db_ship.tsv'));
  if (!rows) return null;
  const out = [];
  const seen = new Set();
  for (let i = 1; i < rows.length; i++) {
    const r = rows[i];
    const id = parseInt(r[0], 10);
    const image = (r[3] || '').trim();
    const category = (r[4] || '').trim();
    if (!(id > 0) || !image || /^\s/.test(r[3] || '') || !category) continue;
    if (seen.has(image)) continue;
    seen.add(image);
    const cat = CAT_WORDS[category.toLowerCase()] || 'people';
    const sizeLevel = parseInt(r[16], 10) || 1;
    const width = parseInt(r[36], 10) || 0;
    // the picture's detail follows the ship's drawn width, which grows with the real ship
    const size = width > 0 ? Math.max(0.5, Math.min(5.5, (width - 150) / 72)) : sizeLevel;
    out.push({ id, image, cat, size, type: (r[31] || '').trim() });
  }
  return out;
}

function costumes(dataDir) {
  const rows = readTsv(path.join(dataDir, 'db_costume.tsv'));
  if (!rows) return null;
  const out = [];
  for (let i = 1; i < rows.length; i++) {
    const id = parseInt(rows[i][0], 10);
    if (id > 0) out.push({ id, name: rows[i][1] || '' });
  }
  return out;
}

function portFlags(dataDir) {
  const rows = readTsv(path.join(dataDir, 'db_port.tsv'));
  if (!rows) return null;
  const out = new Set();
  for (let i = 1; i < rows.length; i++) if (rows[i][4]) out.add(rows[i][4].trim());
  return [...out];
}

module.exports = { ships, costumes, portFlags, readTsv };
