'use strict';
// The game's file formats: the scramble mask stream, the binary world files, tables, and
// the run-length sea mask the tests read.

const fs = require('fs');

// The mask table is kept once, in the game's source; read it from there.
function readScrambleMask(incPath) {
  const text = fs.readFileSync(incPath, 'utf8').replace(/\/\/.*$/gm, '');
  const bytes = (text.match(/0x[0-9a-fA-F]{1,2}/g) || []).map((h) => parseInt(h, 16));
  if (bytes.length !== 247) throw new Error(`${incPath}: expected 247 mask bytes, found ${bytes.length}`);
  return Uint8Array.from(bytes);
}

// XOR with the mask stream; the same call scrambles and unscrambles.
function scramble(buf, table) {
  const out = Buffer.from(buf);
  for (let k = 0; k < out.length; k++) {
    const j = k % 123;
    out[k] ^= (k % 2048) < 1024 ? table[j] : table[124 + j];
  }
  return out;
}

class IntWriter {
  constructor() { this.parts = []; }
  int(v) {
    if (!Number.isInteger(v) || v < -2147483648 || v > 2147483647) throw new Error(`not an int32: ${v}`);
    const b = Buffer.alloc(4); b.writeInt32LE(v); this.parts.push(b);
  }
  buffer() { return Buffer.concat(this.parts); }
}

// paths: [{from, to, pts: [[x, y], ...]}] already in file order
function sailPathFile(version, paths) {
  const w = new IntWriter();
  w.int(version);
  w.int(paths.length);
  for (const p of paths) {
    w.int(p.from); w.int(p.to); w.int(p.pts.length);
    for (const [x, y] of p.pts) { w.int(x); w.int(y); }
  }
  return w.buffer();
}

// entries: [{id, x, y}] in file order
function worldPortFile(version, entries) {
  const w = new IntWriter();
  w.int(version);
  w.int(entries.length);
  for (const e of entries) { w.int(e.id); w.int(e.x); w.int(e.y); }
  return w.buffer();
}

function readIntStream(buf) {
  if (buf.length % 4 !== 0) throw new Error('world file length is not a multiple of 4');
  const out = new Int32Array(buf.length / 4);
  for (let k = 0; k < out.length; k++) out[k] = buf.readInt32LE(4 * k);
  return out;
}

function parseSailPathFile(buf) {
  const v = readIntStream(buf);
  let at = 0;
  const need = (n) => { if (at + n > v.length) throw new Error('sail path file is cut short'); };
  need(2);
  const version = v[at++], count = v[at++];
  const paths = [];
  for (let r = 0; r < count; r++) {
    need(3);
    const from = v[at++], to = v[at++], m = v[at++];
    if (m < 0) throw new Error(`sail path ${r}: negative point count`);
    need(2 * m);
    const pts = [];
    for (let k = 0; k < m; k++) pts.push([v[at++], v[at++]]);
    paths.push({ from, to, pts });
  }
  if (at !== v.length) throw new Error('sail path file has trailing data');
  return { version, paths };
}

function parseWorldPortFile(buf) {
  const v = readIntStream(buf);
  if (v.length < 2) throw new Error('world-port file is cut short');
  const version = v[0], count = v[1];
  if (v.length !== 2 + 3 * count) throw new Error('world-port file size does not match its count');
  const entries = [];
  for (let k = 0; k < count; k++) entries.push({ id: v[2 + 3 * k], x: v[3 + 3 * k], y: v[4 + 3 * k] });
  return { version, entries };
}

function tsv(rows) {
  return rows.map((r) => r.map((c) => String(c)).join('\t')).join('\n') + '\n';
}

// Rows from the north edge down; each row alternates runs of closed and open cells,
// starting with closed (a leading 0 when the row starts at sea).
function maskRle(nav, W, H) {
  const lines = [`HVSEA ${W} ${H}`];
  for (let cy = H - 1; cy >= 0; cy--) {
    const runs = [];
    let cur = 0, len = 0;
    for (let cx = 0; cx < W; cx++) {
      const v = nav[cy * W + cx];
      if (v === cur) len++;
      else { runs.push(len); cur = v; len = 1; }
    }
    runs.push(len);
    lines.push(runs.join(' '));
  }
  return lines.join('\n') + '\n';
}

function parseMaskRle(text) {
  const lines = text.split('\n');
  const head = lines[0].split(' ');
  if (head[0] !== 'HVSEA') throw new Error('not a sea mask');
  const W = +head[1], H = +head[2];
  const nav = new Uint8Array(W * H);
  for (let r = 0; r < H; r++) {
    const cy = H - 1 - r;
    let cx = 0, v = 0;
    for (const n of lines[1 + r].split(' ').map(Number)) {
      for (let k = 0; k < n; k++) nav[cy * W + cx++] = v;
      v ^= 1;
    }
    if (cx !== W) throw new Error(`sea mask row ${r} has ${cx} cells`);
  }
  return { W, H, nav };
}

module.exports = {
  readScrambleMask, scramble, sailPathFile, worldPortFile, parseSailPathFile, parseWorldPortFile,
  tsv, maskRle, parseMaskRle,
};
