'use strict';
// Sea routing on the navigable mask: shortest paths on the sphere with a cost for sailing
// close to land, and their simplification into a few straight legs that stay at sea.

const { W, H } = require('./geo');

// Binary min-heap of (key, value) pairs in typed arrays.
class Heap {
  constructor() { this.keys = new Float64Array(1 << 16); this.vals = new Int32Array(1 << 16); this.n = 0; }
  push(k, v) {
    if (this.n === this.keys.length) {
      const nk = new Float64Array(this.n * 2); nk.set(this.keys); this.keys = nk;
      const nv = new Int32Array(this.n * 2); nv.set(this.vals); this.vals = nv;
    }
    let i = this.n++;
    const keys = this.keys, vals = this.vals;
    while (i > 0) {
      const p = (i - 1) >> 1;
      if (keys[p] <= k) break;
      keys[i] = keys[p]; vals[i] = vals[p]; i = p;
    }
    keys[i] = k; vals[i] = v;
  }
  pop() { // returns value; key in this.topKey
    const keys = this.keys, vals = this.vals;
    const v = vals[0]; this.topKey = keys[0];
    const k = keys[--this.n], x = vals[this.n];
    let i = 0;
    for (;;) {
      let c = 2 * i + 1;
      if (c >= this.n) break;
      if (c + 1 < this.n && keys[c + 1] < keys[c]) c++;
      if (keys[c] >= k) break;
      keys[i] = keys[c]; vals[i] = vals[c]; i = c;
    }
    keys[i] = k; vals[i] = x;
    return v;
  }
}

class Router {
  // nav: Uint8Array W*H (1 = navigable), clr: Uint8Array clearance in cells
  constructor(nav, clr, opts = {}) {
    this.nav = nav; this.clr = clr;
    const R = opts.coastRange || 6, P = opts.coastPenalty || 2;
    // Step length: a blend of the true length on the sphere (routes bow towards the great
    // circle) and the length on the map, which is what the game counts as miles.
    const A = opts.sphereWeight === undefined ? 0.6 : opts.sphereWeight;
    this.pen = new Float32Array(W * H);
    for (let i = 0; i < W * H; i++) this.pen[i] = 1 + P * Math.max(0, (R - clr[i]) / R);
    // step lengths in nautical miles on the sphere
    const degX = 360 / W, degY = 180 / H;
    this.hCost = new Float64Array(H);
    this.dCostUp = new Float64Array(H); // between row cy and cy+1
    const v = degY * 60;
    this.vCost = v;
    for (let cy = 0; cy < H; cy++) {
      const lat = (cy + 0.5) * degY - 90;
      this.hCost[cy] = degX * 60 * (A * Math.cos(lat * Math.PI / 180) + (1 - A));
      const latB = (cy + 1) * degY - 90;
      const hb = degX * 60 * (A * Math.cos(latB * Math.PI / 180) + (1 - A));
      this.dCostUp[cy] = Math.sqrt(hb * hb + v * v);
    }
    this.dist = new Float64Array(W * H);
    this.parent = new Int32Array(W * H);
  }

  // Dijkstra from `src` until every target is settled or the cost passes maxCost.
  run(src, targets, maxCost) {
    const { nav, pen, hCost, dCostUp, vCost, dist, parent } = this;
    dist.fill(Infinity);
    parent.fill(-1);
    const want = new Set(targets);
    const heap = new Heap();
    dist[src] = 0;
    heap.push(0, src);
    while (heap.n > 0) {
      const i = heap.pop();
      const d = heap.topKey;
      if (d > dist[i]) continue;
      if (d > maxCost) break;
      if (want.has(i)) { want.delete(i); if (want.size === 0 && targets.length > 0) break; }
      const cx = i % W, cy = (i - cx) / W;
      const xl = cx === 0 ? W - 1 : cx - 1, xr = cx === W - 1 ? 0 : cx + 1;
      const pi = pen[i];
      const relax = (j, len) => {
        const nd = d + len * 0.5 * (pi + pen[j]);
        if (nd < dist[j]) { dist[j] = nd; parent[j] = i; heap.push(nd, j); }
      };
      const l = cy * W + xl, r = cy * W + xr;
      const okL = nav[l] === 1, okR = nav[r] === 1;
      if (okL) relax(l, hCost[cy]);
      if (okR) relax(r, hCost[cy]);
      if (cy + 1 < H) {
        const u = i + W;
        if (nav[u] === 1) {
          relax(u, vCost);
          if (okL && nav[l + W] === 1) relax(l + W, dCostUp[cy]);
          if (okR && nav[r + W] === 1) relax(r + W, dCostUp[cy]);
        }
      }
      if (cy > 0) {
        const dn = i - W;
        if (nav[dn] === 1) {
          relax(dn, vCost);
          if (okL && nav[l - W] === 1) relax(l - W, dCostUp[cy - 1]);
          if (okR && nav[r - W] === 1) relax(r - W, dCostUp[cy - 1]);
        }
      }
    }
  }

  // Cells from the last run's source to `dst`, as unwrapped integer points [x, y].
  pathTo(dst) {
    const cells = [];
    for (let i = dst; i !== -1; i = this.parent[i]) cells.push(i);
    cells.reverse();
    const pts = [];
    let prevX = null;
    for (const i of cells) {
      let x = i % W;
      const y = (i - x) / W;
      if (prevX !== null) {
        while (x - prevX > W / 2) x -= W;
        while (x - prevX < -W / 2) x += W;
      }
      pts.push([x, y]);
      prevX = x;
    }
    return pts;
  }
}

// The one segment test shared with the checks: sample the segment densely and look at the
// cell under each sample (x wraps, y as is). `ok(cellIndex)` decides per cell.
function segmentCells(ax, ay, bx, by, visit) {
  const len = Math.hypot(bx - ax, by - ay);
  const n = Math.ceil(len * 16) + 1;
  for (let s = 0; s <= n; s++) {
    const x = ax + (bx - ax) * s / n, y = ay + (by - ay) * s / n;
    const cx = ((Math.floor(x) % W) + W) % W, cy = Math.floor(y);
    if (cy < 0 || cy >= H) return false;
    if (!visit(cy * W + cx)) return false;
  }
  return true;
}

// Straightens an unwrapped grid path into legs that stay on navigable cells with the room
// the grid path had (up to `clearance` cells): from each kept point the leg runs as far
// along the path as it can. Every crossing of the map seam keeps its vertex, so no leg runs
// across the seam.
function simplify(pts, nav, clr, opts = {}) {
  const clearance = opts.clearance || 5, maxLeg = opts.maxLeg || 1200;
  const n = pts.length;
  const wrapX = (x) => ((x % W) + W) % W;
  const cl = pts.map(([x, y]) => clr[y * W + wrapX(x)]);
  const forced = [0];
  for (let k = 1; k < n - 1; k++) {
    if (wrapX(pts[k][0]) !== 0) continue;
    const band = Math.floor(pts[k][0] / W);
    if (Math.floor(pts[k - 1][0] / W) !== band || Math.floor(pts[k + 1][0] / W) !== band) forced.push(k);
  }
  if (n > 1) forced.push(n - 1);
  const legOk = (i, j) => {
    if (j === i + 1) return true;
    let need = clearance;
    for (let k = i; k <= j; k++) if (cl[k] < need) need = cl[k];
    const [ax, ay] = pts[i], [bx, by] = pts[j];
    if (Math.hypot(bx - ax, by - ay) > maxLeg) return false;
    return segmentCells(ax, ay, bx, by, (c) => nav[c] === 1 && clr[c] >= need);
  };
  const out = [pts[0]];
  for (let f = 0; f + 1 < forced.length; f++) {
    const end = forced[f + 1];
    let i = forced[f];
    while (i < end) {
      // gallop outwards, then bisect between the last good and the first bad end point
      let good = i + 1, step = 2;
      let bad = -1;
      while (i + step <= end) {
        if (legOk(i, i + step)) { good = i + step; step *= 2; } else { bad = i + step; break; }
      }
      if (bad === -1) { if (legOk(i, end)) good = end; else bad = end; }
      while (bad !== -1 && bad - good > 1) {
        const mid = (good + bad) >> 1;
        if (legOk(i, mid)) good = mid; else bad = mid;
      }
      out.push(pts[good]);
      i = good;
    }
  }
  return out;
}

// Unwrapped points to map points with x in [0, W]. A vertex on the seam belongs to the band
// of each leg that touches it: it is written as x = W for the leg on the east side and as
// x = 0 for the leg on the west side, twice when the path crosses there, so no leg spans the
// map.
function wrapPoints(pts) {
  const band = (x) => Math.floor(x / W);
  const out = [];
  for (let k = 0; k < pts.length; k++) {
    const [x, y] = pts[k];
    if (((x % W) + W) % W !== 0) { out.push([x - W * band(x), y]); continue; }
    // a neighbour west of the seam line sees this vertex at x = W, one east of it at x = 0
    const side = (q) => (q[0] < x ? W : 0);
    const xin = k > 0 ? side(pts[k - 1]) : null;
    const xout = k + 1 < pts.length ? side(pts[k + 1]) : null;
    const a = xin === null ? xout : xin, b = xout === null ? xin : xout;
    out.push([a, y]);
    if (b !== a) out.push([b, y]);
  }
  return out;
}

module.exports = { Router, simplify, wrapPoints, segmentCells };
