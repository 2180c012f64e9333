'use strict';
// Isometric drawing: ground axis a runs up and to the right (30 degrees), axis b down and to
// the right, h straight up. The screen's road and sailing directions use the same 30 degrees,
// so ships, trucks and harbours drawn here line up with the moves the game makes.
const S = require('./svg');

const C = Math.cos(Math.PI / 6);
const N = 0.5;

function project(a, b, h) {
  return [C * (a + b), -N * a + N * b - h];
}

class Scene {
  constructor() {
    this.items = [];
    this.pts = [];
  }
  // order: larger is drawn later (nearer)
  add(svgText, order, points) {
    this.items.push({ svgText, order, seq: this.items.length });
    if (points) for (const p of points) this.pts.push(p);
  }
  bounds(margin = 4) {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const [x, y] of this.pts) {
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
    return { x: x0 - margin, y: y0 - margin, w: x1 - x0 + 2 * margin, h: y1 - y0 + 2 * margin };
  }
  body() {
    return this.items
      .slice()
      .sort((p, q) => p.order - q.order || p.seq - q.seq)
      .map((i) => i.svgText)
      .join('');
  }
}

let EDGE = 1.5;
// Edge width in drawing units; callers set it so that edges end up the same in every picture.
function setEdge(w) {
  EDGE = w;
}

function face(scene, pts3, fill, order, edge) {
  const pts = pts3.map((p) => project(p[0], p[1], p[2]));
  scene.add(S.poly(pts, fill, edge === undefined ? S.shade(fill, -0.35) : edge, EDGE), order, pts);
  return pts;
}

// Depth of a ground point towards the viewer.
const depth = (a, b) => b - a;

// A box with its three visible faces.
function box(scene, a0, b0, h0, la, lb, lh, color, opts = {}) {
  const a1 = a0 + la, b1 = b0 + lb, h1 = h0 + lh;
  const order = opts.order ?? (depth((a0 + a1) / 2, (b0 + b1) / 2) + h0 * 0.01);
  const top = S.shade(color, opts.topShade ?? 0.18);
  const left = color;
  const right = S.shade(color, -0.18);
  face(scene, [[a0, b0, h0], [a0, b1, h0], [a0, b1, h1], [a0, b0, h1]], left, order);
  face(scene, [[a0, b1, h0], [a1, b1, h0], [a1, b1, h1], [a0, b1, h1]], right, order);
  face(scene, [[a0, b0, h1], [a1, b0, h1], [a1, b1, h1], [a0, b1, h1]], top, order);
  return order;
}

function convexHull(points) {
  const p = points.slice().sort((u, v) => u[0] - v[0] || u[1] - v[1]);
  const cross = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  const lower = [];
  for (const q of p) {
    while (lower.length >= 2 && cross(lower[lower.length - 2], lower[lower.length - 1], q) <= 0) lower.pop();
    lower.push(q);
  }
  const upper = [];
  for (let i = p.length - 1; i >= 0; i--) {
    const q = p[i];
    while (upper.length >= 2 && cross(upper[upper.length - 2], upper[upper.length - 1], q) <= 0) upper.pop();
    upper.push(q);
  }
  upper.pop();
  lower.pop();
  return lower.concat(upper);
}

// Vertical cylinder standing on (a, b, h0).
function vcyl(scene, a, b, h0, r, lh, color, opts = {}) {
  const order = opts.order ?? (depth(a, b) + h0 * 0.01);
  const ring = (h) => {
    const out = [];
    for (let i = 0; i < 24; i++) {
      const t = (i / 24) * Math.PI * 2;
      out.push(project(a + r * Math.cos(t), b + r * Math.sin(t), h));
    }
    return out;
  };
  const side = convexHull(ring(h0).concat(ring(h0 + lh)));
  scene.add(S.poly(side, S.shade(color, -0.1), S.shade(color, -0.4), EDGE), order, side);
  // a lit stripe on the left side sells the roundness
  const top = ring(h0 + lh);
  scene.add(S.poly(top, opts.topColor || S.shade(color, 0.2), S.shade(color, -0.4), EDGE), order, top);
  return order;
}

// Horizontal cylinder along a, axis at (b, h).
function hcylA(scene, a0, la, b, h, r, color, opts = {}) {
  const order = opts.order ?? (depth(a0 + la / 2, b) + h * 0.01);
  const ring = (a) => {
    const out = [];
    for (let i = 0; i < 24; i++) {
      const t = (i / 24) * Math.PI * 2;
      out.push(project(a, b + r * Math.cos(t), h + r * Math.sin(t)));
    }
    return out;
  };
  const side = convexHull(ring(a0).concat(ring(a0 + la)));
  scene.add(S.poly(side, color, S.shade(color, -0.4), EDGE), order, side);
  const cap = ring(a0);
  scene.add(S.poly(cap, S.shade(color, 0.12), S.shade(color, -0.4), EDGE), order, cap);
  return order;
}

function sphere(scene, a, b, h, r, color, opts = {}) {
  const order = opts.order ?? (depth(a, b) + h * 0.01);
  const [x, y] = project(a, b, h);
  const R = r * 1.2247;
  scene.add(
    S.circle(x, y, R, color, S.shade(color, -0.4), EDGE) +
      S.path(`M ${S.f(x - R * 0.62)} ${S.f(y - R * 0.35)} A ${S.f(R * 0.75)} ${S.f(R * 0.75)} 0 0 1 ${S.f(x - R * 0.05)} ${S.f(y - R * 0.72)}`, 'none', S.shade(color, 0.6), R * 0.12),
    order,
    [[x - R, y - R], [x + R, y + R]],
  );
  return order;
}

// A prism between a lower and an upper outline (same number of points, counter-clockwise in
// the a/b plane). Only the sides that face the viewer are drawn; the top is drawn last.
function prism(scene, lower, upper, color, opts = {}) {
  const order = opts.order ?? 0;
  const n = upper.length;
  const sides = [];
  for (let i = 0; i < n; i++) {
    const j = (i + 1) % n;
    const ea = upper[j][0] - upper[i][0], eb = upper[j][1] - upper[i][1];
    // outward normal of a counter-clockwise outline
    let na = eb, nb = -ea;
    const len = Math.hypot(na, nb) || 1;
    na /= len; nb /= len;
    const facing = nb - na;
    if (facing <= 0) continue;
    const light = 0.12 * (-na) - 0.12 * nb;
    sides.push({ pts: [lower[i], lower[j], upper[j], upper[i]], light });
  }
  const bands = opts.bands || [{ from: 0, to: 1, color }];
  for (const s of sides) {
    for (const band of bands) {
      const lerp = (p, q, t) => [p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t];
      const q = [
        lerp(s.pts[0], s.pts[3], band.from), lerp(s.pts[1], s.pts[2], band.from),
        lerp(s.pts[1], s.pts[2], band.to), lerp(s.pts[0], s.pts[3], band.to),
      ];
      const c = S.shade(band.color, s.light);
      face(scene, q, c, order, band.edge || c);
    }
  }
  if (opts.top !== false) face(scene, upper, opts.topColor || S.shade(color, 0.2), order + 0.001);
  // one silhouette line instead of an edge per facet keeps curved hulls smooth
  const all = lower.concat(upper).map((p) => project(p[0], p[1], p[2]));
  const hull = convexHull(all);
  scene.add(S.poly(hull, 'none', opts.outline || S.shade(color, -0.45), EDGE), order + 0.002, hull);
}

module.exports = { setEdge, project, Scene, face, box, vcyl, hcylA, sphere, prism, convexHull, depth, C, N };
