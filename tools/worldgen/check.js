#!/usr/bin/env node
'use strict';
// Checks the committed world files on their own, without rebuilding them: formats, ports at
// sea, paths from port to port that never cross land, reverse paths, one connected network,
// distance tables and texts. Prints a short report; exit status 1 on any fault.

const fs = require('fs');
const path = require('path');
const files = require('./lib/files');
const geo = require('./lib/geo');
const { segmentCells } = require('./lib/route');

const ROOT = path.resolve(__dirname, '..', '..');
const read = (...p) => fs.readFileSync(path.join(ROOT, ...p));
const REGIONS = ['n america', 's america', 'eu', 'm asia', 'w\u00a0africa', 'e aisa', 'asia', 's asia', 'Australia'];

const faults = [];
const fault = (s) => { if (faults.length < 50) faults.push(s); };

function table(rel) {
  return read(rel).toString('utf8').split('\n').map((l) => l.split('\t'));
}

function main() {
  const mask = files.readScrambleMask(path.join(ROOT, 'foundation', 'scramble_mask.inc'));
  const { nav, W, H } = files.parseMaskRle(read('tests', 'world', 'data', 'seamask.rle').toString('utf8'));
  const sea = (x, y) => y >= 0 && y < H && nav[y * W + (((x % W) + W) % W)] === 1;

  // catalogue
  const portRows = table('assets/data/db_port.tsv').slice(1).filter((r) => r.length > 1);
  const ports = new Map();
  const texts = new Set(table('content/text/ports.tsv').slice(1).filter((r) => r.length > 1).map((r) => r[0]));
  for (const r of portRows) {
    const id = Number(r[0]);
    if (r.length !== 45) fault(`db_port ${id}: ${r.length} columns`);
    const p = { id, name: r[2], en: r[3], flag: r[4], region: r[5], lon: Number(r[8]), lat: Number(r[9]), size: Number(r[16]) };
    if (ports.has(id)) fault(`db_port: id ${id} twice`);
    ports.set(id, p);
    if (!/^[a-z]{2}$/.test(p.flag)) fault(`db_port ${id}: flag "${p.flag}"`);
    if (!REGIONS.includes(p.region)) fault(`db_port ${id}: region "${p.region}"`);
    if (!(p.lon >= 0 && p.lon <= 360 && p.lat >= 0 && p.lat <= 180)) fault(`db_port ${id}: degrees out of range`);
    if (!(p.size >= 1 && p.size <= 4)) fault(`db_port ${id}: size ${p.size}`);
    const shares = [25, 26, 27, 28, 29, 30].map((c) => Number(r[c]));
    if (shares.reduce((a, b) => a + b, 0) !== 100) fault(`db_port ${id}: order shares do not add up to 100`);
    if (p.size > 2 && (shares[3] || shares[4])) fault(`db_port ${id}: oil or LNG share on a port above size 2`);
    if (!texts.has(p.name)) fault(`db_port ${id}: no text for name "${p.name}"`);
    if (!texts.has(r[43])) fault(`db_port ${id}: no text for its description`);
  }
  const ids = [...ports.keys()];
  if (ids.length < 150 || ids.length > 199) fault(`db_port: ${ids.length} ports`);
  ids.forEach((id, k) => { if (id !== k + 1) fault(`db_port: ids are not 1..N (line ${k + 1} has ${id})`); });

  // start ports
  const starts = table('assets/data/db_startPort.tsv').slice(1).filter((r) => r[0]);
  for (const region of REGIONS) if (!starts.some((r) => r[0] === region)) fault(`db_startPort: no port for "${region}"`);
  for (const r of starts) {
    const p = ports.get(Number(r[1]));
    if (!REGIONS.includes(r[0])) fault(`db_startPort: unknown region "${r[0]}"`);
    if (!p || p.region !== r[0]) fault(`db_startPort: port ${r[1]} is not in region "${r[0]}"`);
  }

  // world ports
  const wp = files.parseWorldPortFile(files.scramble(read('assets/data/harbovale_worldport.mng'), mask));
  const pos = new Map();
  for (const e of wp.entries) {
    if (pos.has(e.id)) fault(`world ports: ${e.id} twice`);
    pos.set(e.id, e);
    if (!ports.has(e.id)) fault(`world ports: ${e.id} is not in the catalogue`);
    if (!sea(e.x, e.y)) fault(`world ports: ${e.id} at (${e.x}, ${e.y}) is not at sea`);
  }
  let snapMax = 0;
  for (const p of ports.values()) {
    const e = pos.get(p.id);
    if (!e) { fault(`world ports: ${p.id} has no position`); continue; }
    let dx = Math.abs(e.x - p.lon / 360 * 3796);
    dx = Math.min(dx, 3796 - dx);
    const d = Math.hypot(dx, e.y - (2500 - p.lat / 180 * 2500));
    snapMax = Math.max(snapMax, d);
    if (d > 40) fault(`world ports: ${p.id} ${p.en} lies ${d.toFixed(0)} units from its table position`);
  }

  // sail paths
  const sp = files.parseSailPathFile(files.scramble(read('assets/data/com.quorvix.harbovale.sailpath.mng'), mask));
  const byPair = new Map();
  for (const p of sp.paths) {
    const k = `${p.from}-${p.to}`;
    if (byPair.has(k)) fault(`sail paths: ${k} twice`);
    byPair.set(k, p);
    if (!pos.has(p.from) || !pos.has(p.to) || p.from === p.to) { fault(`sail paths: ${k} names a bad port`); continue; }
    if (p.pts.length < 2) { fault(`sail paths: ${k} has ${p.pts.length} points`); continue; }
    const a = pos.get(p.from), b = pos.get(p.to), f = p.pts[0], l = p.pts[p.pts.length - 1];
    if (f[0] !== a.x || f[1] !== a.y) fault(`sail paths: ${k} does not start at port ${p.from}`);
    if (l[0] !== b.x || l[1] !== b.y) fault(`sail paths: ${k} does not end at port ${p.to}`);
    for (const [x, y] of p.pts) if (x < 0 || x > 3796 || y < 0 || y >= 2500) fault(`sail paths: ${k} point (${x}, ${y}) off the map`);
    for (let i = 1; i < p.pts.length; i++) {
      let [ax, ay] = p.pts[i - 1];
      let [bx, by] = p.pts[i];
      if (Math.hypot(bx - ax, by - ay) > 3000) bx += bx < ax ? 3796 : -3796;
      if (!segmentCells(ax, ay, bx, by, (c) => nav[c] === 1)) fault(`sail paths: ${k} leg ${i} crosses land`);
    }
  }
  for (const [k, p] of byPair) {
    const r = byPair.get(`${p.to}-${p.from}`);
    if (!r) { fault(`sail paths: ${k} has no reverse`); continue; }
    const same = r.pts.length === p.pts.length && r.pts.every((q, i) => {
      const o = p.pts[p.pts.length - 1 - i];
      return q[1] === o[1] && (q[0] === o[0] || (q[0] % 3796 === 0 && o[0] % 3796 === 0));
    });
    if (!same) fault(`sail paths: ${k} and its reverse differ`);
  }
  // connected
  const seen = new Set([ids[0]]);
  const stack = [ids[0]];
  while (stack.length) {
    const a = stack.pop();
    for (const p of sp.paths) if (p.from === a && !seen.has(p.to)) { seen.add(p.to); stack.push(p.to); }
  }
  if (seen.size !== ids.length) fault(`sail paths: only ${seen.size} of ${ids.length} ports reachable from port ${ids[0]}`);

  // lengths
  const miles = new Map();
  for (const [k, p] of byPair) {
    let t = 0;
    for (let i = 1; i < p.pts.length; i++) {
      let d = Math.fround(Math.hypot(p.pts[i][0] - p.pts[i - 1][0], p.pts[i][1] - p.pts[i - 1][1]));
      if (d > 3000) d = Math.fround(3796 - d);
      t = Math.fround(t + d);
    }
    miles.set(k, Math.fround(t * 6));
  }
  const ratios = [];
  for (const [k, p] of byPair) {
    if (p.from > p.to) continue;
    const a = ports.get(p.from), b = ports.get(p.to);
    const gc = geo.greatCircleNm(a.lon - 180, 90 - a.lat, b.lon - 180, 90 - b.lat);
    if (gc < 150) continue;
    const r = miles.get(k) / gc;
    ratios.push({ r, k: `${a.en} - ${b.en}` });
    // table degrees are whole, so only longer routes can be held to the globe's bound
    if (gc >= 400 && r < 1.0) fault(`sail paths: ${a.en} - ${b.en} is shorter than the great circle (${r.toFixed(2)})`);
    if (r > 10) fault(`sail paths: ${a.en} - ${b.en} detours ${r.toFixed(1)} times the great circle`);
  }
  ratios.sort((u, v) => u.r - v.r);
  const median = ratios[ratios.length >> 1].r;
  if (median < 1.1 || median > 2.0) fault(`sail paths: median length ratio ${median.toFixed(2)}`);

  // distance table
  const dist = table('assets/data/db_portDist.tsv');
  const head = dist[1].map(Number);
  for (const r of dist.slice(2)) {
    const from = Number(r[1]);
    if (!from) continue;
    for (let j = 2; j < r.length; j++) {
      const m = miles.get(`${from}-${head[j]}`);
      const want = m === undefined ? '' : String(Math.trunc(m));
      if (r[j] !== want) fault(`db_portDist: ${from} -> ${head[j]} holds "${r[j]}", the path gives "${want}"`);
    }
  }

  const one = [...byPair.values()].filter((p) => p.from < p.to);
  const sorted = one.slice().sort((u, v) => miles.get(`${u.from}-${u.to}`) - miles.get(`${v.from}-${v.to}`));
  const label = (p) => `${ports.get(p.from).en} - ${ports.get(p.to).en} ${miles.get(`${p.from}-${p.to}`).toFixed(0)} mi`;
  const pc = sp.paths.map((p) => p.pts.length).sort((u, v) => u - v);
  console.log(`ports ${ids.length}, paths ${sp.paths.length}, points per path ${pc[0]}..${pc[pc.length - 1]}, ports at most ${snapMax.toFixed(1)} units from their table degrees`);
  console.log(`shortest ${label(sorted[0])}; longest ${label(sorted[sorted.length - 1])}`);
  const q = (f) => ratios[Math.round(f * (ratios.length - 1))].r.toFixed(2);
  console.log(`miles per great-circle nautical mile (routes over 150 nm): ${q(0)} (${ratios[0].k}) .. ${q(1)} (${ratios[ratios.length - 1].k}), median ${q(0.5)}, 90% within ${q(0.05)}..${q(0.95)}`);
  crossCheckCoordinates();
  if (faults.length) {
    for (const f of faults) console.log(`FAULT ${f}`);
    process.exit(1);
  }
  console.log('world files OK');
}

// Our coordinates against UN/LOCODE as the sea-ports package has them. Its positions are
// often a city centre or plainly wrong, so differences are only reported.
function crossCheckCoordinates() {
  const seaPorts = require('sea-ports').JSON;
  const { PORTS } = require('./data/ports');
  let found = 0;
  const far = [];
  for (const [code, en, lon, lat] of PORTS) {
    const s = seaPorts[code];
    if (!s || !s.coordinates) continue;
    found++;
    const [slon, slat] = s.coordinates;
    const d = Math.hypot((slon - lon) * Math.cos(lat * Math.PI / 180), slat - lat);
    if (d > 0.5) far.push(`${en} ${d.toFixed(1)} deg`);
  }
  console.log(`sea-ports: ${found} of ${PORTS.length} ports listed, ${far.length} further than 0.5 deg from ours (kept ours: ${far.join(', ') || 'none'})`);
}

main();
