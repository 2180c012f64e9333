#!/usr/bin/env node
'use strict';
// Builds the real-world content of the game: the port tables, the world-port and sail path
// files, the sea mask the tests read, the world map tiles and the overview picture.
// Deterministic: the same inputs give byte-identical outputs.
//
//   node worldgen.js            write everything into the repository
//   node worldgen.js --no-art   skip the pictures (quicker while tuning routes)

const fs = require('fs');
const path = require('path');
const geo = require('./lib/geo');
const world = require('./lib/world');
const files = require('./lib/files');
const render = require('./lib/render');
const tables = require('./lib/tables');
const { PORTS } = require('./data/ports');
const { START } = require('./data/start');
const { CHANNELS } = require('./data/channels');

const ROOT = path.resolve(__dirname, '..', '..');
const out = (...p) => path.join(ROOT, ...p);
const log = (s) => process.stdout.write(s + '\n');

const TILE_COLS = 4, TILE_ROWS = 4;
const tileName = (r, c) => `worldmap_r${r}_c${c}.png`;

function versionCode() {
  const cmake = fs.readFileSync(out('CMakeLists.txt'), 'utf8');
  const m = cmake.match(/set\(HV_VERSION_CODE\s+(\d+)\)/);
  return m ? Number(m[1]) : 1;
}

function writeFile(rel, data) {
  const file = out(rel);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, data);
  log(`wrote ${rel} (${fs.statSync(file).size} bytes)`);
}

function main() {
  const noArt = process.argv.includes('--no-art');
  const ports = PORTS.map((r, i) => ({
    index: i, id: i + 1, code: r[0], en: r[1], lon: r[2], lat: r[3], cc: r[4], region: r[5],
    size: r[6], mt: r[7], mix: r[8], anchor: r[9],
  }));
  if (ports.length > 199) throw new Error('at most 199 ports');
  const byCode = new Map(ports.map((p) => [p.code, p]));
  for (const [region, codes] of START) codes.forEach((c, k) => {
    const p = byCode.get(c);
    if (!p) throw new Error(`start port ${c} is not in the catalogue`);
    if (p.region !== region) throw new Error(`start port ${c} is not in ${region}`);
    p.startRank = k + 1;
  });
  const texts = tables.portTexts(ports);

  const mask = world.buildMask(log);
  const { routes } = world.buildNetwork(ports, mask, log);

  // both directions, listed per start port in port-id order, destinations ascending
  const paths = [];
  for (const r of routes) {
    const a = ports[r.a], b = ports[r.b];
    paths.push({ from: a.id, to: b.id, pts: r.pts });
    paths.push({ from: b.id, to: a.id, pts: r.pts.slice().reverse() });
  }
  paths.sort((u, v) => u.from - v.from || u.to - v.to);
  for (const p of paths) {
    p.total = world.routeLength(p.pts);
    p.miles = Math.fround(p.total * 6);
    if (!world.pathAtSea(mask.nav, p.pts)) throw new Error(`path ${p.from} -> ${p.to} crosses land`);
  }

  const version = versionCode();
  const table = files.readScrambleMask(out('foundation', 'scramble_mask.inc'));
  writeFile('assets/data/com.quorvix.harbovale.sailpath.mng', files.scramble(files.sailPathFile(version, paths), table));
  writeFile('assets/data/harbovale_worldport.mng',
    files.scramble(files.worldPortFile(version, ports.map((p) => ({ id: p.id, x: p.x, y: p.y }))), table));
  writeFile('assets/data/db_port.tsv', files.tsv(tables.portTable(ports, texts)));
  writeFile('assets/data/db_startPort.tsv', files.tsv(tables.startPortTable(ports, START)));
  writeFile('assets/data/db_portDist.tsv', files.tsv(tables.portDistTable(ports, paths)));
  writeFile('content/text/ports.tsv', files.tsv(tables.localTextRows(ports, texts)));
  writeFile('tests/world/data/seamask.rle', files.maskRle(mask.nav, geo.W, geo.H));

  if (!noArt) {
    const dir = out('assets', 'textures', 'worldmap');
    fs.mkdirSync(dir, { recursive: true });
    render.renderTiles(mask, CHANNELS, dir, TILE_COLS, TILE_ROWS, tileName);
    log(`wrote assets/textures/worldmap/ (${TILE_COLS * TILE_ROWS} tiles of ${geo.W / TILE_COLS} x ${geo.H / TILE_ROWS})`);
    fs.mkdirSync(out('docs'), { recursive: true });
    render.renderOverview(mask, CHANNELS, ports, paths.filter((p) => p.from < p.to), out('docs', 'world-map.png'), 0.5);
    log('wrote docs/world-map.png');
  }
  summary(ports, paths);
}

function summary(ports, paths) {
  const byId = new Map(ports.map((p) => [p.id, p]));
  const one = paths.filter((p) => p.from < p.to);
  // great circles from the real degrees; hops under 150 nm are too short to judge
  const ratios = one.map((p) => {
    const a = byId.get(p.from), b = byId.get(p.to);
    return { p, gc: geo.greatCircleNm(a.lon, a.lat, b.lon, b.lat) };
  }).filter((x) => x.gc >= 150).map((x) => ({ p: x.p, r: x.p.miles / x.gc })).sort((u, v) => u.r - v.r);
  const sorted = one.slice().sort((u, v) => u.miles - v.miles);
  const name = (p) => `${byId.get(p.from).en} - ${byId.get(p.to).en}`;
  const pc = paths.map((p) => p.pts.length).sort((u, v) => u - v);
  const q = (f) => ratios[Math.round(f * (ratios.length - 1))].r.toFixed(2);
  log(`ports ${ports.length}, paths ${paths.length} (${one.length} routes both ways), points per path ${pc[0]}..${pc[pc.length - 1]}`);
  log(`shortest ${name(sorted[0])} ${sorted[0].miles.toFixed(0)} mi, longest ${name(sorted[sorted.length - 1])} ${sorted[sorted.length - 1].miles.toFixed(0)} mi`);
  log(`miles per great-circle nautical mile: ${q(0)} (${name(ratios[0].p)}) .. ${q(1)} (${name(ratios[ratios.length - 1].p)}), median ${q(0.5)}, 90% within ${q(0.05)}..${q(0.95)}`);
}

main();
