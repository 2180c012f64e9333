'use strict';
// Builds the navigable sea mask, places the ports on it and computes the route network.

const topojson = require('topojson-client');
const landTopo = require('world-atlas/land-50m.json');
const geo = require('./geo');
const { Router, simplify, wrapPoints, segmentCells } = require('./route');
const { CHANNELS, MUST_JOIN, LAKES } = require('../data/channels');
const { LONG_HAUL } = require('../data/links');

const { W, H } = geo;

function cellOf(lon, lat) {
  const cx = Math.floor(geo.lonToX(lon)) % W, cy = Math.floor(geo.latToY(lat));
  return cy * W + cx;
}

// Ice: the polar seas are closed to our ships, except the ice-free Norwegian and Barents
// coast, so no route takes a northern passage or cuts through the Antarctic pack.
function isIce(lon, lat) {
  if (lat < -60) return true;
  if (lon >= -30 && lon <= 60) return lat > 75;
  return lat > 70.5;
}

function buildMask(log) {
  const multi = topojson.feature(landTopo, landTopo.objects.land).features[0].geometry.coordinates;
  const shapes = geo.prepareShapes(multi);
  const land = geo.rasteriseLand(shapes);
  const water = new Uint8Array(W * H);
  for (let i = 0; i < W * H; i++) water[i] = land[i] ? 0 : 1;
  for (const ch of CHANNELS) geo.stampPolyline(water, ch.pts, 0.75, 1);
  for (let cy = 0; cy < H; cy++) {
    const lat = geo.yToLat(cy + 0.5);
    for (let cx = 0; cx < W; cx++) if (isIce(geo.xToLon(cx + 0.5), lat)) water[cy * W + cx] = 0;
  }
  // The open ocean is the water joined (edge to edge, the only way ships move between
  // cells) to the middle of the Pacific; lakes and inland seas stay closed.
  const nav = new Uint8Array(W * H);
  const seed = cellOf(-150, 0);
  const queue = new Int32Array(W * H);
  let head = 0, tail = 0;
  nav[seed] = 1; queue[tail++] = seed;
  while (head < tail) {
    const i = queue[head++];
    const cx = i % W, cy = (i - cx) / W;
    const nb = [cy * W + (cx + 1) % W, cy * W + (cx + W - 1) % W];
    if (cy + 1 < H) nb.push(i + W);
    if (cy > 0) nb.push(i - W);
    for (const j of nb) if (water[j] && !nav[j]) { nav[j] = 1; queue[tail++] = j; }
  }
  for (const j of MUST_JOIN) {
    const a = nav[cellOf(...j.a)], b = nav[cellOf(...j.b)];
    if (!a || !b) throw new Error(`sea mask: ${j.name} is closed`);
  }
  for (const l of LAKES) if (nav[cellOf(...l.p)]) throw new Error(`sea mask: ${l.name} is joined to the ocean`);
  log(`mask: ${W} x ${H}, ${shapes.length} land pieces, ${MUST_JOIN.length} straits open`);
  return { shapes, land, nav };
}

// Clearance: distance in cells (8-neighbour steps) to the nearest closed cell, capped.
function clearance(nav, cap) {
  const clr = new Uint8Array(W * H).fill(cap);
  let frontier = [];
  for (let i = 0; i < W * H; i++) if (!nav[i]) { clr[i] = 0; frontier.push(i); }
  for (let d = 1; d < cap && frontier.length; d++) {
    const next = [];
    for (const i of frontier) {
      const cx = i % W, cy = (i - cx) / W;
      for (let oy = -1; oy <= 1; oy++) {
        const y = cy + oy;
        if (y < 0 || y >= H) continue;
        for (let ox = -1; ox <= 1; ox++) {
          const j = y * W + (cx + ox + W) % W;
          if (clr[j] > d) { clr[j] = d; next.push(j); }
        }
      }
    }
    frontier = next;
  }
  return clr;
}

// The navigable cell nearest to a point, preferring a cell with some room around it when
// one is almost as near; returns integer map coordinates of its lower-left corner.
function snap(nav, clr, lon, lat) {
  const px = geo.lonToX(lon), py = geo.latToY(lat);
  let best = null;
  for (let r = 0; r <= 80 && !best; r += 4) {
    for (let cy = Math.floor(py) - r - 4; cy <= Math.floor(py) + r + 4; cy++) {
      if (cy < 0 || cy >= H) continue;
      for (let x = Math.floor(px) - r - 4; x <= Math.floor(px) + r + 4; x++) {
        const cx = ((x % W) + W) % W, i = cy * W + cx;
        if (!nav[i]) continue;
        const d = Math.hypot(x + 0.5 - px, cy + 0.5 - py) + (clr[i] < 2 ? 1.5 : 0);
        if (!best || d < best.d || (d === best.d && i < best.i)) best = { d, i, x: cx, y: cy };
      }
    }
  }
  if (!best) throw new Error(`no sea near ${lon}, ${lat}`);
  return best;
}

function routeLength(pts) {
  // the game's own rule: float sum of legs, a leg over 3000 units runs round the back
  let total = 0;
  for (let k = 1; k < pts.length; k++) {
    let d = Math.fround(Math.hypot(pts[k][0] - pts[k - 1][0], pts[k][1] - pts[k - 1][1]));
    if (d > 3000) d = Math.fround(3796 - d);
    total = Math.fround(total + d);
  }
  return total;
}

function buildNetwork(ports, mask, log) {
  const { nav } = mask;
  const clr = clearance(nav, 12);
  const router = new Router(nav, clr, { coastRange: 6, coastPenalty: 2 });
  for (const p of ports) {
    const [lon, lat] = p.anchor || [p.lon, p.lat];
    const s = snap(nav, clr, lon, lat);
    p.cell = s.i; p.x = s.x; p.y = s.y;
  }
  const byCode = new Map(ports.map((p) => [p.code, p]));
  const n = ports.length;
  // sea cost between every pair of ports within reach of each other
  const REACH = 2600;
  const C = Array.from({ length: n }, () => new Float64Array(n).fill(Infinity));
  const t0 = Date.now();
  ports.forEach((p, a) => {
    router.run(p.cell, [], REACH);
    ports.forEach((q, b) => { C[a][b] = router.dist[q.cell]; });
  });
  for (let a = 0; a < n; a++) for (let b = 0; b < n; b++) C[a][b] = C[b][a] = Math.min(C[a][b], C[b][a]);
  log(`sea costs: ${n} ports in ${((Date.now() - t0) / 1000).toFixed(1)} s`);

  const edges = new Set();
  const key = (a, b) => (a < b ? `${a}-${b}` : `${b}-${a}`);
  const add = (a, b) => { if (a !== b) edges.add(key(a, b)); };
  for (let a = 0; a < n; a++) {
    const order = [...Array(n).keys()].filter((b) => b !== a && isFinite(C[a][b]))
      .sort((u, v) => C[a][u] - C[a][v] || u - v);
    order.slice(0, 4).forEach((b) => add(a, b));
    for (const b of order.slice(4, 12)) {
      if (C[a][b] > 2200) break;
      let shadowed = false;
      for (let c = 0; c < n && !shadowed; c++) {
        if (c === a || c === b) continue;
        if (C[a][c] + C[c][b] <= 1.04 * C[a][b]) shadowed = true;
      }
      if (!shadowed) add(a, b);
    }
  }
  for (const [ca, cb] of LONG_HAUL) {
    const a = byCode.get(ca), b = byCode.get(cb);
    if (!a || !b) throw new Error(`long-haul link names an unknown port: ${ca} ${cb}`);
    add(a.index, b.index);
  }
  for (const group of groupStartPorts(ports)) for (const a of group) for (const b of group) add(a, b);

  // join any islands of the network through their cheapest sea link
  for (;;) {
    const comp = components(n, edges);
    if (new Set(comp).size === 1) break;
    let best = null;
    for (let a = 0; a < n; a++) for (let b = 0; b < n; b++) {
      if (comp[a] === comp[b]) continue;
      if (!best || C[a][b] < best.c) best = { a, b, c: C[a][b] };
    }
    if (!best || !isFinite(best.c)) throw new Error('network: parts of the world cannot be joined');
    add(best.a, best.b);
  }

  // routes, once per pair, from the lower id
  const bySource = new Map();
  for (const e of edges) {
    const [a, b] = e.split('-').map(Number);
    if (!bySource.has(a)) bySource.set(a, []);
    bySource.get(a).push(b);
  }
  const routes = [];
  const t1 = Date.now();
  for (const a of [...bySource.keys()].sort((u, v) => u - v)) {
    const targets = bySource.get(a).sort((u, v) => u - v);
    router.run(ports[a].cell, targets.map((b) => ports[b].cell), Infinity);
    for (const b of targets) {
      if (router.parent[ports[b].cell] === -1) throw new Error(`no sea route ${ports[a].code} - ${ports[b].code}`);
      const raw = router.pathTo(ports[b].cell);
      const simple = simplify(raw, nav, clr, { clearance: 5, maxLeg: 1200 });
      const pts = wrapPoints(simple);
      routes.push({ a, b, pts, cost: router.dist[ports[b].cell] });
    }
  }
  log(`routes: ${routes.length} sea routes in ${((Date.now() - t1) / 1000).toFixed(1)} s`);
  return { routes, clr };
}

function groupStartPorts(ports) {
  const groups = new Map();
  for (const p of ports) if (p.startRank) {
    if (!groups.has(p.region)) groups.set(p.region, []);
    groups.get(p.region).push(p.index);
  }
  return [...groups.values()];
}

function components(n, edges) {
  const parent = [...Array(n).keys()];
  const find = (x) => (parent[x] === x ? x : (parent[x] = find(parent[x])));
  for (const e of edges) {
    const [a, b] = e.split('-').map(Number);
    parent[find(a)] = find(b);
  }
  return parent.map((_, i) => find(i));
}

// Every leg of a path in map units stays on navigable cells.
function pathAtSea(nav, pts) {
  for (let k = 1; k < pts.length; k++) {
    let [ax, ay] = pts[k - 1];
    let [bx, by] = pts[k];
    if (Math.hypot(bx - ax, by - ay) > 3000) bx += bx < ax ? W : -W;
    if (!segmentCells(ax, ay, bx, by, (c) => nav[c] === 1)) return false;
  }
  return true;
}

module.exports = { buildMask, buildNetwork, routeLength, pathAtSea, clearance };
