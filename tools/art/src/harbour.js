'use strict';
// Harbour pictures per port size level, laid out for the port screen's coordinates (content
// units, origin bottom left, y up): trucks drive the road from about (140, -120) to the gate at
// (2150, 1040); the quay edge runs along y = 0.577 x - 353 with open water (transparent, the
// water tiles show through) below it, where the docked ship lies.
const S = require('../lib/svg');
const I = require('../lib/iso');
const P = require('../lib/palette');

const W = 2600, H = 1600;
const ROAD_Y0 = -203; // road centre line: y = 0.5813 x - 203
const ROAD_SLOPE = 1148 / 1975;
const ROAD_HALF = 60;
const QUAY_B = 150;

// ground (a along the road, b across it towards the sea, h up) -> picture (svg, y down)
function g(a, b, h = 0) {
  const X = I.C * (a + b);
  const Y = ROAD_Y0 + I.N * (a - b) + h;
  return [X, H - Y];
}

function polyG(pts, fill, stroke, sw) {
  return S.poly(pts.map((p) => g(p[0], p[1], p[2] || 0)), fill, stroke, sw);
}

// Screen-space scene in picture coordinates, painter-sorted by depth.
class Yard {
  constructor() {
    this.items = [];
  }
  add(svgText, order) {
    this.items.push({ svgText, order, seq: this.items.length });
  }
  box(a0, b0, h0, la, lb, lh, color, order) {
    const sc = new I.Scene();
    I.box(sc, a0, b0, h0, la, lb, lh, color, { order: 0 });
    this.add(this.toPicture(sc.body()), order ?? I.depth(a0 + la / 2, b0 + lb / 2) + h0 * 0.01);
  }
  vcyl(a, b, h0, r, lh, color, order) {
    const sc = new I.Scene();
    I.vcyl(sc, a, b, h0, r, lh, color, { order: 0 });
    this.add(this.toPicture(sc.body()), order ?? I.depth(a, b) + h0 * 0.01);
  }
  // iso scenes come in iso screen units with origin (0, 0) at ground (0, 0, 0)
  toPicture(body) {
    const [x, y] = g(0, 0, 0);
    return `<g transform="translate(${S.f(x)} ${S.f(y)})">${body}</g>`;
  }
  body() {
    return this.items.sort((p, q) => p.order - q.order || p.seq - q.seq).map((i) => i.svgText).join('');
  }
}

function tree(yard, a, b, s = 1) {
  const [x, y] = g(a, b, 0);
  const svgText =
    S.ellipse(x + 6 * s, y + 2, 16 * s, 7 * s, 'rgba(20,50,30,0.25)') +
    S.rect(x - 3 * s, y - 22 * s, 6 * s, 22 * s, 2, '#8a5a3c', '#5e3b26', 1.5) +
    S.circle(x, y - 36 * s, 20 * s, '#4cbf6b', '#2e8c4a', 2) +
    S.circle(x - 7 * s, y - 42 * s, 9 * s, '#7ad48f');
  yard.add(svgText, I.depth(a, b) + 0.5);
}

function containerStack(yard, a0, b0, cols, rows, tiers, seed) {
  const r = S.rng(seed);
  const cl = [P.orange, P.teal, P.red, '#3a6fb5', P.gold, P.green, '#e9e4d8', '#7d5bb5'];
  for (let i = 0; i < cols; i++) {
    for (let j = 0; j < rows; j++) {
      const t = 1 + Math.floor(r() * tiers);
      for (let k = 0; k < t; k++) yard.box(a0 + i * 62, b0 + j * 26, k * 24, 60, 24, 24, cl[Math.floor(r() * cl.length)]);
    }
  }
}

function warehouse(yard, a0, b0, la, lb, color) {
  yard.box(a0, b0, 0, la, lb, 70, color);
  // roof ridge
  yard.box(a0 + 4, b0 + lb * 0.35, 70, la - 8, lb * 0.3, 10, S.shade(color, -0.25), I.depth(a0 + la / 2, b0 + lb / 2) + 1);
  // doors on the road side
  for (let i = 0; i < Math.floor(la / 90); i++) {
    const a = a0 + 20 + i * 90;
    yard.add(polyG([[a, b0 + lb, 0], [a + 50, b0 + lb, 0], [a + 50, b0 + lb, 44], [a, b0 + lb, 44]], '#53607a', P.navy, 2), I.depth(a0 + la / 2, b0 + lb / 2) + 0.2);
  }
}

function gantry(yard, a, color) {
  const legs = [[-14, -175], [40, -175], [-14, -95], [40, -95]];
  for (const [da, b] of legs) yard.box(a + da, b, 0, 10, 10, 165, color);
  yard.box(a - 18, -185, 160, 72, 100, 16, color);
  // boom reaching over road and quay
  yard.box(a + 6, -330, 176, 18, 580, 12, S.shade(color, 0.1), I.depth(a, -60) - 40);
  yard.box(a - 10, -200, 188, 50, 60, 30, '#ffffff');
  // hoist cable
  const [x0, y0] = g(a + 15, 190, 176), [x1, y1] = g(a + 15, 190, 120);
  yard.add(S.line(x0, y0, x1, y1, P.navy, 3) + S.rect(x1 - 10, y1, 20, 8, 2, P.gold, P.navy, 2), I.depth(a, -60) - 39);
}

function jibCrane(yard, a, b, color) {
  yard.vcyl(a, b, 0, 14, 20, '#9aa3b2');
  yard.box(a - 8, b - 8, 20, 16, 16, 80, color);
  yard.box(a - 12, b - 12, 100, 24, 24, 20, '#ffffff');
  const [x0, y0] = g(a, b, 118), [x1, y1] = g(a + 40, b + 190, 150);
  yard.add(S.line(x0, y0, x1, y1, color, 9) + S.line(x1, y1, x1, y1 + 60, P.navy, 2.5), I.depth(a, b) + 1);
}

function tank(yard, a, b, r, color) {
  yard.vcyl(a, b, 0, r, r * 0.9, color);
}

function office(yard, a0, b0, floors, color) {
  yard.box(a0, b0, 0, 90, 70, floors * 26, color);
  const d = I.depth(a0 + 45, b0 + 35) + 0.3;
  for (let f = 0; f < floors; f++) {
    const h = f * 26 + 8;
    yard.add(polyG([[a0 + 8, b0 + 70, h], [a0 + 82, b0 + 70, h], [a0 + 82, b0 + 70, h + 12], [a0 + 8, b0 + 70, h + 12]], '#2b6ca3'), d);
    yard.add(polyG([[a0, b0 + 8, h], [a0, b0 + 62, h], [a0, b0 + 62, h + 12], [a0, b0 + 8, h + 12]], '#1e3a5f'), d);
  }
}

function lighthouse(yard, a, b) {
  yard.vcyl(a, b, 0, 22, 20, '#9aa3b2');
  for (let i = 0; i < 4; i++) yard.vcyl(a, b, 20 + i * 30, 14 - i, 30, i % 2 ? P.red : '#ffffff');
  yard.vcyl(a, b, 140, 16, 8, P.navy);
  yard.vcyl(a, b, 148, 10, 16, P.gold);
  yard.vcyl(a, b, 164, 12, 8, P.red);
}

function picture(level) {
  I.setEdge(2.5);
  const lv = Math.max(1, Math.min(4, level));
  const parts = [];
  // land: everything above the quay edge, and a little past the right edge
  const quay = (X) => H - (0.5774 * X - 353);
  parts.push(S.poly([[0, 0], [W, 0], [W, quay(W)], [611, H], [0, H]], '#e3d3ad'));
  // grass and hills far from the water
  parts.push(S.poly([[0, 0], [W, 0], [W, 180], [1500, 120], [700, 420], [0, 700]], '#9fd08a'));
  parts.push(S.poly([[0, 0], [W, 0], [W, 90], [1600, 40], [600, 260], [0, 420]], '#7fc47a'));
  // yard pavement behind the road
  parts.push(polyG([[-200, -60], [2500, -60], [2500, -460], [-200, -460]], '#cfc6b0', '#b9ae94', 3));
  // quay apron between road and water
  parts.push(polyG([[-600, ROAD_HALF], [3200, ROAD_HALF], [3200, QUAY_B], [-600, QUAY_B]], '#d8d8d2'));
  // quay wall
  parts.push(polyG([[-600, QUAY_B, 0], [3200, QUAY_B, 0], [3200, QUAY_B, -28], [-600, QUAY_B, -28]], '#8d8f96', P.navy, 3));
  parts.push(polyG([[-600, QUAY_B - 8, 0], [3200, QUAY_B - 8, 0], [3200, QUAY_B, 0], [-600, QUAY_B, 0]], '#ffd34d'));
  // road with the exact slope of the truck moves
  const roadPts = (off) => [[-100, H - (ROAD_SLOPE * -100 + ROAD_Y0 + off)], [W + 100, H - (ROAD_SLOPE * (W + 100) + ROAD_Y0 + off)]];
  const up = roadPts(ROAD_HALF), dn = roadPts(-ROAD_HALF);
  parts.push(S.poly([up[0], up[1], dn[1], dn[0]], '#5b6272', P.navy, 3));
  const mid = roadPts(0);
  parts.push(`<line x1="${S.f(mid[0][0])}" y1="${S.f(mid[0][1])}" x2="${S.f(mid[1][0])}" y2="${S.f(mid[1][1])}" stroke="#ffffff" stroke-width="5" stroke-dasharray="34 26"/>`);
  const e1 = roadPts(ROAD_HALF - 8), e2 = roadPts(-ROAD_HALF + 8);
  for (const e of [e1, e2]) parts.push(S.line(e[0][0], e[0][1], e[1][0], e[1][1], '#ffd34d', 4));
  // crane rails and bollards on the apron
  for (const b of [80, 128]) {
    const p0 = g(-600, b), p1 = g(3200, b);
    parts.push(S.line(p0[0], p0[1], p1[0], p1[1], '#8d8f96', 4, 'butt'));
  }
  for (let a = -200; a < 3100; a += 140) {
    const [x, y] = g(a, QUAY_B - 18);
    parts.push(S.ellipse(x, y, 9, 5, '#3b4252') + S.ellipse(x, y - 5, 9, 5, '#5b6272'));
  }

  const yard = new Yard();
  // the gate where trucks come and go
  yard.box(2430, -110, 0, 30, 30, 70, P.navy3);
  yard.box(2430, 80, 0, 30, 30, 70, P.navy3);
  yard.box(2430, -110, 70, 30, 220, 16, P.orange, I.depth(2445, 0) + 3);
  yard.box(2480, -230, 0, 120, 90, 60, '#ffffff');

  const cranes = [0, 0, 1, 2, 3][lv];
  const craneA = [700, 1150, 1600];
  for (let i = 0; i < cranes; i++) gantry(yard, craneA[i], i % 2 ? P.teal : P.orange);
  if (lv === 1) jibCrane(yard, 1050, -150, P.orange);

  const stacks = [0, 1, 2, 4, 6][lv];
  const stackAt = [[250, -440], [850, -440], [1350, -440], [1850, -440], [300, -300], [1900, -300]];
  for (let i = 0; i < stacks; i++) containerStack(yard, stackAt[i][0], stackAt[i][1], 4, 3, lv + 1, 11 + i * 17 + lv);

  const sheds = [0, 2, 1, 2, 3][lv];
  const shedAt = [[1400, -300, '#3a6fb5'], [450, -300, '#e9e4d8'], [2000, -430, P.teal]];
  for (let i = 0; i < sheds; i++) warehouse(yard, shedAt[i][0], shedAt[i][1], 330, 150, shedAt[i][2]);

  const tanks = [0, 0, 1, 2, 4][lv];
  for (let i = 0; i < tanks; i++) tank(yard, 2200 + (i % 2) * 120, -600 - Math.floor(i / 2) * 120, 48, '#f0efe8');
  office(yard, 2280, -420, 2 + lv, '#ffffff');

  const r = S.rng(400 + lv);
  for (let i = 0; i < 26 - lv * 3; i++) tree(yard, 100 + r() * 2200, -560 - r() * 500, 0.9 + r() * 0.5);
  for (let i = 0; i < 6; i++) tree(yard, -100 + i * 70, -120 - (i % 2) * 40, 0.8);
  // a little town on the hill
  const houses = 6 + lv * 3;
  const roofs = [P.red, P.orange, '#3a6fb5', P.teal];
  for (let i = 0; i < houses; i++) {
    const a = 300 + (i % 8) * 260 + r() * 60;
    const b = -900 - Math.floor(i / 8) * 150 - r() * 40;
    yard.box(a, b, 0, 70, 56, 34, '#fbf6ea');
    yard.box(a - 4, b - 4, 34, 78, 64, 12, roofs[i % roofs.length], I.depth(a + 35, b + 28) + 0.9);
  }
  if (lv >= 3) {
    // breakwater out into the sea with the lighthouse at its head
    parts.push(polyG([[2300, QUAY_B - 4], [2380, QUAY_B - 4], [2380, 720], [2300, 720]], '#b9b4a6', P.navy, 3));
    parts.push(polyG([[2300, 720, 0], [2380, 720, 0], [2380, 720, -24], [2300, 720, -24]], '#8d8f96', P.navy, 3));
    lighthouse(yard, 2340, 680);
  }
  const body = parts.join('') + yard.body();
  return S.svg(W, H, `<g>${body}</g>`);
}

module.exports = { picture, W, H, g, ROAD_Y0, QUAY_B };
