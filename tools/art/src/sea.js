'use strict';
// Things on the water: trucks for the quay, floating pick-ups, wave and wake effects, and the
// tileable water with its skeleton files.
const S = require('../lib/svg');
const I = require('../lib/iso');
const P = require('../lib/palette');

const TRUCK_COLORS = { black: '#3b4252', blue: '#3a6fb5', green: P.green, orange: P.orange, red: P.red };

// Trucks drive along the road axis: the plain frame heads to the lower left, "_back" to the
// upper right, as the port screen moves them.
function truck(color, back) {
  I.setEdge(1);
  const sc = new I.Scene();
  const cab = color, body = '#f2f2ee';
  const wheel = (a, b) => {
    const [x, y] = I.project(a, b, 2.5);
    sc.add(S.ellipse(x, y, 2.6, 3.2, '#22262e'), I.depth(a, b) - 0.2, [[x - 3, y - 4], [x + 3, y + 4]]);
  };
  if (!back) {
    wheel(4, 7); wheel(28, 7);
    I.box(sc, 0, -6, 2, 10, 13, 11, cab, { order: 0.2 });
    I.box(sc, 1, -5, 8, 3, 11, 4, '#9fd3f0', { order: 0.25, topShade: 0 });
    I.box(sc, 11, -6, 2, 26, 13, 14, body, { order: 0.1 });
    I.box(sc, 11, -6, 14, 26, 13, 1.5, cab, { order: 0.11 });
  } else {
    wheel(10, 7); wheel(34, 7);
    I.box(sc, 27, -6, 2, 10, 13, 11, cab, { order: 0.1 });
    I.box(sc, 0, -6, 2, 26, 13, 14, body, { order: 0.2 });
    I.box(sc, 0, -6, 14, 26, 13, 1.5, cab, { order: 0.21 });
    // rear doors
    const d = [[0, -4, 4], [0, 5, 4], [0, 5, 13], [0, -4, 13]].map((p) => I.project(p[0], p[1], p[2]));
    sc.add(S.poly(d, S.shade(body, -0.08), S.shade(body, -0.4), 1) + S.line((d[0][0] + d[1][0]) / 2, (d[0][1] + d[1][1]) / 2, (d[2][0] + d[3][0]) / 2, (d[2][1] + d[3][1]) / 2, S.shade(body, -0.4), 1), 0.3);
  }
  const b = sc.bounds(2);
  const scale = 2;
  const w = Math.ceil(b.w * scale), h = Math.ceil(b.h * scale);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="${S.f(b.x)} ${S.f(b.y)} ${S.f(b.w)} ${S.f(b.h)}">${sc.body()}</svg>`;
}

function ripple(cx, cy, rx) {
  return S.ellipse(cx, cy, rx, rx * 0.32, 'rgba(255,255,255,0.55)') + S.ellipse(cx, cy, rx * 0.78, rx * 0.22, 'rgba(43,159,196,0.6)');
}

function goldPile() {
  let b = ripple(64, 100, 54);
  const coins = [[40, 84], [64, 88], [88, 84], [52, 70], [76, 70], [64, 56]];
  for (const [x, y] of coins) {
    b += S.ellipse(x, y + 4, 18, 9, P.goldDark, P.navy, 3) + S.ellipse(x, y, 18, 9, P.gold, P.navy, 3) + S.ellipse(x - 4, y - 2, 7, 3, '#fff3c4');
  }
  return S.svg(128, 128, b);
}

function floating(look) {
  let b = ripple(48, 76, 42);
  if (look === 0) {
    // barrel
    b += S.rect(26, 30, 44, 44, 10, '#c77b3b', P.navy, 3) + S.rect(26, 40, 44, 6, 0, '#7b4a24') + S.rect(26, 58, 44, 6, 0, '#7b4a24') + S.ellipse(48, 31, 22, 6, '#e0995a', P.navy, 3);
  } else if (look === 1) {
    // wooden crate
    b += S.poly([[20, 40], [48, 28], [76, 40], [76, 66], [48, 78], [20, 66]], '#d9a35b', P.navy, 3) + S.poly([[20, 40], [48, 52], [76, 40], [48, 28]], '#f0c07a', P.navy, 2.5) + S.line(48, 52, 48, 78, P.navy, 2.5) + S.line(24, 48, 44, 74, '#a86f2c', 3) + S.line(72, 48, 52, 74, '#a86f2c', 3);
  } else if (look === 2) {
    // life buoy
    b += S.ellipse(48, 60, 32, 16, '#ffffff', P.navy, 3) + S.ellipse(48, 60, 14, 7, P.sea, P.navy, 2.5);
    for (const a of [0.6, 2.2, 3.7, 5.3]) b += S.ellipse(48 + Math.cos(a) * 23, 60 + Math.sin(a) * 11.5, 7, 5, P.red);
  } else if (look === 3) {
    // treasure chest: the fast and valuable one
    b += S.rect(22, 42, 52, 32, 5, '#9a5b2e', P.navy, 3) + S.path('M22 46 Q48 18 74 46 Z', '#b86e39', P.navy, 3) + S.rect(22, 44, 52, 6, 0, P.gold) + S.rect(42, 48, 12, 12, 2, P.gold, P.navy, 2) + S.circle(36, 28, 4, '#fff6c8') + S.circle(62, 24, 3, '#fff6c8');
  } else if (look === 4) {
    // an old boot: nothing to gain
    b += S.path('M34 26 H52 V56 H72 Q78 56 78 66 V72 H30 V60 Q30 50 34 46 Z', '#6b5a4a', P.navy, 3) + S.path('M30 68 H78', 'none', '#3e332a', 4) + S.path('M56 36 Q66 28 70 40', 'none', '#4cbf6b', 3);
  } else {
    // message in a bottle
    b += `<g transform="rotate(-25 48 52)">` + S.rect(26, 40, 40, 22, 10, 'rgba(120,200,170,0.85)', P.navy, 3) + S.rect(64, 46, 10, 10, 2, '#b07a45', P.navy, 2.5) + S.rect(34, 45, 22, 12, 2, '#fbeccb') + `</g>`;
  }
  return S.svg(96, 96, b);
}

function starPick() {
  let b = ripple(48, 78, 40);
  b += `<g transform="translate(8 6) scale(1.68)"><path d="M24 5.5 L29.4 16.6 L41.5 18.3 L32.7 26.8 L34.8 38.9 L24 33.2 L13.2 38.9 L15.3 26.8 L6.5 18.3 L18.6 16.6 Z" fill="#ffd34d" stroke="#1b2a4a" stroke-width="2" stroke-linejoin="round"/></g>`;
  return S.svg(96, 96, b);
}

function coinPick() {
  let b = ripple(32, 52, 26);
  b += S.ellipse(32, 30, 20, 20, P.gold, P.navy, 3) + S.ellipse(32, 30, 13, 13, 'none', P.goldDark, 2.5) + S.text(32, 37, '$', 20, '#b77c12');
  return S.svg(64, 64, b);
}

function wave(i) {
  const w = 96, h = 40;
  const k = [1, 0.8, 1.2, 0.9][i];
  let b = S.path(`M6 ${30} Q${24 * k} ${8} ${48} ${22} Q${72 / k} ${36} ${90} ${14}`, 'none', 'rgba(255,255,255,0.9)', 6);
  b += S.path(`M14 ${34} Q${30} ${24} ${46} ${30}`, 'none', 'rgba(255,255,255,0.55)', 4);
  return S.svg(w, h, b);
}

function foam() {
  let b = '';
  const r = S.rng(9);
  for (let i = 0; i < 14; i++) b += S.circle(10 + r() * 108, 10 + r() * 28, 4 + r() * 7, 'rgba(255,255,255,0.85)');
  return S.svg(128, 48, b);
}

function wake() {
  return S.svg(160, 64, S.path('M4 32 Q60 4 156 10 M4 32 Q60 60 156 54', 'none', 'rgba(255,255,255,0.85)', 6) + S.path('M30 32 Q80 20 150 24 M30 32 Q80 44 150 40', 'none', 'rgba(255,255,255,0.5)', 3));
}

function smoke() {
  return S.svg(64, 64, S.circle(24, 36, 16, 'rgba(240,240,240,0.9)') + S.circle(38, 28, 18, 'rgba(250,250,250,0.9)') + S.circle(40, 42, 12, 'rgba(225,228,232,0.9)'));
}

function splash() {
  let b = '';
  for (let i = 0; i < 7; i++) {
    const a = Math.PI + (i / 6) * Math.PI;
    b += S.ellipse(32 + Math.cos(a) * 20, 40 + Math.sin(a) * 20, 4, 7, 'rgba(255,255,255,0.9)', null, 0);
  }
  return S.svg(64, 64, b + S.ellipse(32, 48, 22, 7, 'rgba(255,255,255,0.7)'));
}

function items() {
  const out = [];
  const add = (name, svg) => out.push({ name, svg });
  add('seaobj_gold.png', goldPile());
  add('seaobj_star.png', starPick());
  add('seaobj_coin.png', coinPick());
  for (let i = 0; i < 6; i++) add(`seaobj_obj_${i}.png`, floating(i));
  for (let i = 0; i < 4; i++) add(`seaobj_wave_${i}.png`, wave(i));
  add('seaobj_foam.png', foam());
  add('seaobj_wake.png', wake());
  add('seaobj_smoke.png', smoke());
  add('seaobj_splash.png', splash());
  return out;
}

function truckItems() {
  return Object.entries(TRUCK_COLORS).flatMap(([n, c]) => [
    { name: `truck_${n}.png`, svg: truck(c, false) },
    { name: `truck_${n}_back.png`, svg: truck(c, true) },
  ]);
}

// Water that tiles every 512 units: every wave mark is also drawn shifted by the tile size, and
// the picture reaches OVER units past each edge so neighbouring tiles overlap without seams.
const OVER = 4;
function waterTile(shine) {
  const N = 512;
  const r = S.rng(shine ? 77 : 33);
  let b = '';
  const marks = [];
  const count = shine ? 22 : 46;
  for (let i = 0; i < count; i++) {
    const x = r() * N, y = r() * N, w = 18 + r() * 34;
    const col = shine ? 'rgba(255,255,255,0.55)' : r() < 0.5 ? P.seaLight : S.shade(P.sea, -0.12);
    const sw = shine ? 3 : 4;
    marks.push((dx, dy) => S.path(`M${S.f(x + dx)} ${S.f(y + dy)} q${S.f(w / 2)} ${S.f(-w / 5)} ${S.f(w)} 0`, 'none', col, sw));
  }
  for (const m of marks) for (const dx of [-N, 0, N]) for (const dy of [-N, 0, N]) b += m(dx, dy);
  if (!shine) b = S.rect(-OVER, -OVER, N + 2 * OVER, N + 2 * OVER, 0, P.sea) + b;
  const W = N + 2 * OVER;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${W}" viewBox="${-OVER} ${-OVER} ${W} ${W}">${b}</svg>`;
}

module.exports = { items, truckItems, waterTile, truck };
