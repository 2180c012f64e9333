'use strict';
// Ships of the six categories in five or more sizes, built from simple solids so that the side
// view (isometric, bow to the lower left as the ship sails on screen) and the top view (bow up,
// for the world map markers) come from the same model.
const S = require('../lib/svg');
const I = require('../lib/iso');
const P = require('../lib/palette');

const CATS = ['people', 'container', 'grain', 'oil', 'lng', 'metal'];

const HULL = {
  people: { hull: '#ffffff', band: P.navy2, boot: P.red, deck: '#d9c49a' },
  container: { hull: P.navy2, band: P.navy2, boot: P.red, deck: '#8e9aa3' },
  grain: { hull: '#3f8f5a', band: '#3f8f5a', boot: P.red, deck: '#9aa48f' },
  oil: { hull: '#2f3442', band: '#2f3442', boot: P.redDark, deck: '#7f6a5a' },
  lng: { hull: '#2c5fa8', band: '#2c5fa8', boot: P.red, deck: '#a3acb5' },
  metal: { hull: P.orange, band: P.orange, boot: P.navy2, deck: '#8e9aa3' },
};

const BOX_COLORS = [P.orange, P.teal, P.red, '#3a6fb5', P.gold, P.green, '#e9e4d8', '#7d5bb5'];

function dims(size) {
  const s = Math.max(0.5, Math.min(6, size));
  const L = 100 + s * 34;
  return { s, L, B: 18 + s * 5, H: 9 + s * 2.2 };
}

// Deck outline, counter-clockwise in the a/b plane, bow at -a.
function outline(L, B, bowLen, shrinkB, bowRake, h) {
  const pts = [];
  const hb = (B / 2) * shrinkB;
  const stern = L / 2 - (1 - shrinkB) * 6;
  const bowTip = -L / 2 + bowRake;
  const bowStart = bowTip + bowLen;
  const r = Math.min(6, hb * 0.4);
  pts.push([stern, -hb + r, h]);
  pts.push([stern, hb - r, h]);
  pts.push([stern - r * 0.4, hb - r * 0.1, h]);
  pts.push([stern - r, hb, h]);
  pts.push([bowStart, hb, h]);
  const K = 10;
  for (let i = 1; i < K; i++) {
    const t = i / K;
    pts.push([bowStart - bowLen * t, hb * Math.sqrt(1 - t * t), h]);
  }
  pts.push([bowTip, 0, h]);
  for (let i = K - 1; i >= 1; i--) {
    const t = i / K;
    pts.push([bowStart - bowLen * t, -hb * Math.sqrt(1 - t * t), h]);
  }
  pts.push([bowStart, -hb, h]);
  pts.push([stern - r, -hb, h]);
  pts.push([stern - r * 0.4, -hb + r * 0.1, h]);
  return pts;
}

// Which variant of its category a ship is, from the catalogue's type text.
function variantOf(cat, type) {
  const t = (type || '').toLowerCase();
  const has = (re) => new RegExp(re).test(t);
  if (cat === 'people') {
    if (has('catamaran|wave-piercing')) return 'catamaran';
    if (has('ro-pax|cruise ferry')) return 'ropax';
    if (has('liner')) return 'liner';
    if (has('cruise')) return 'cruise';
    return 'ferry';
  }
  if (cat === 'container') {
    if (has('heavy-lift')) return 'heavylift';
    if (has('multipurpose|general cargo')) return 'multi';
    if (has('reefer')) return 'reefer';
    if (has('flagship')) return 'flagship';
    if (has('methanol')) return 'methanol';
    return 'box';
  }
  if (cat === 'grain') {
    if (has('self-unloading')) return 'selfunload';
    if (has('panamax|kamsarmax|capesize|newcastlemax')) return 'gearless';
    return 'geared';
  }
  if (cat === 'oil') {
    if (has('shuttle')) return 'shuttle';
    if (has('bunker')) return 'bunker';
    return 'tanker';
  }
  if (cat === 'lng') {
    if (has('icebreaking')) return 'ice';
    if (has('small-scale|bunkering')) return 'small';
    if (has('moss') || (!has('membrane|flex|max|next') && !t)) return 'moss';
    if (has('mid-size')) return 'moss';
    return 'membrane';
  }
  if (cat === 'metal') return has('ore') ? 'ore' : 'coil';
  return '';
}

const HULL_ROTATION = {
  container: [P.navy2, '#1f7a8c', '#b3363a', '#2e5e4e', '#3a6fb5'],
  grain: ['#3f8f5a', '#2c5fa8', '#8a4b32', '#2f3442'],
  oil: ['#2f3442', '#7b2f2f', P.navy2, '#45464f'],
  lng: ['#2c5fa8', P.navy2, '#1f7a8c'],
  people: ['#ffffff'],
  metal: [P.orange, '#8a4b32', '#5b6272'],
};

// Parts are kept as plain records so that both views can draw them.
function model(cat, size, variant = '', seed = 0) {
  const { s, L, B, H } = dims(size);
  const parts = [];
  const add = (p) => parts.push(p);
  const box = (a0, b0, h0, la, lb, lh, color, extra = {}) => add({ k: 'box', a0, b0, h0, la, lb, lh, color, ...extra });
  const win = (face, x0, x1, h0, h1, at, color = '#1e3a5f') => add({ k: 'win', face, x0, x1, h0, h1, at, color });
  const half = B / 2;
  const deckH = H;
  let funnel = P.orange;
  // bridge at the stern, shared by the cargo ships
  const bridge = (levels, width = 0.9, len = 0.12) => {
    const la = Math.max(16, L * len);
    const a0 = L / 2 - la - 6;
    const lb = B * width;
    const b0 = -lb / 2;
    let h = deckH;
    const step = 7.5;
    for (let i = 0; i < levels; i++) {
      const inset = i === levels - 1 ? 0 : 1.5 * i;
      box(a0 + inset, b0 + inset, h, la - inset * 2, lb - inset * 2, step, '#ffffff');
      win('b', a0 + inset + 2, a0 + la - inset - 2, h + 2.5, h + 5.5, b0 + lb - inset);
      win('a', b0 + inset + 2, b0 + lb - inset - 2, h + 2.5, h + 5.5, a0 + inset);
      h += step;
    }
    box(a0 - 1, -half * 0.98, h - step, 6, half * 1.96, 2.5, '#ffffff');
    const fa = a0 + la * 0.65;
    box(fa, -4, h, 7, 8, 9 + s, funnel);
    box(fa, -4, h + 9 + s, 7, 8, 2.5, P.navy);
    add({ k: 'mast', a: a0 + la * 0.3, b: 0, h0: h, h1: h + 10 + s * 1.5 });
    return a0;
  };
  const rot = HULL_ROTATION[cat] || [P.navy2];
  const hull = { ...HULL[cat], hull: rot[seed % rot.length] };
  hull.band = hull.hull;
  if (cat === 'people') { hull.hull = '#ffffff'; hull.band = P.navy2; }
  if (variant === 'liner') { hull.hull = '#1f2430'; hull.band = '#1f2430'; hull.boot = P.red; }
  if (variant === 'ropax') { hull.band = P.teal; }
  if (variant === 'flagship') { hull.hull = P.orange; hull.band = P.orange; hull.boot = P.navy2; funnel = P.navy3; }
  if (variant === 'methanol') { hull.hull = '#2e8c4a'; hull.band = '#2e8c4a'; funnel = P.green; }
  if (variant === 'ice') { hull.hull = '#c0392b'; hull.band = '#c0392b'; hull.boot = P.navy2; }
  if (variant === 'multi' || variant === 'heavylift') { hull.hull = seed % 2 ? '#b3363a' : P.navy3; hull.band = hull.hull; }
  if (variant === 'ore') { hull.hull = '#8a4b32'; hull.band = hull.hull; }
  add({ k: 'hull', L, B, H, ...hull });

  if (cat === 'people') {
    const sleek = variant === 'catamaran';
    const decks = sleek ? 2 : Math.min(6, 1 + Math.ceil(s * (variant === 'cruise' ? 1.1 : 0.8)));
    const a0 = -L / 2 + L * (sleek ? 0.28 : 0.2);
    const la = L * (sleek ? 0.55 : 0.72);
    let h = deckH;
    for (let i = 0; i < decks; i++) {
      const ins = i * (sleek ? 5 : 3.2);
      const lenI = la - ins * 3 - i * 4;
      const bw = B - 4 - ins * 1.2;
      box(a0 + ins * 2, -half + 2 + ins * 0.6, h, lenI, bw, 6.5, '#ffffff');
      const glass = sleek || (variant === 'cruise' && i > 0) ? '#2b6ca3' : i === 0 ? '#1e3a5f' : '#2b6ca3';
      win('b', a0 + ins * 2 + 3, a0 + ins * 2 + lenI - 3, h + (sleek ? 1.2 : 2), h + (sleek ? 5.3 : 4.6), -half + 2 + ins * 0.6 + bw, glass);
      win('a', -half + 4 + ins, half - 4 - ins, h + 2, h + 4.6, a0 + ins * 2, '#1e3a5f');
      h += 6.5;
    }
    if (!sleek) {
      const boats = 2 + Math.round(s);
      for (let i = 0; i < boats; i++) {
        const ba = a0 + 8 + (i * (la * 0.62)) / boats;
        add({ k: 'hcyl', a0: ba, la: 8, b: half - 1.5, h: deckH + 7.5, r: 1.8, color: P.orange });
      }
    }
    const fa = a0 + la * (variant === 'cruise' ? 0.7 : 0.55);
    const nf = variant === 'liner' ? 3 : s >= 4 && variant !== 'cruise' ? 2 : sleek ? 0 : 1;
    const fcol = variant === 'liner' ? P.red : variant === 'ropax' ? P.teal : P.orange;
    for (let i = 0; i < nf; i++) {
      box(fa - 10 + i * 14, -4, h, 9, 8, 10 + s * 1.4, fcol);
      box(fa - 10 + i * 14, -4, h + 10 + s * 1.4, 9, 8, 3, P.navy);
    }
    if (sleek) {
      box(a0 + la * 0.7, -half + 3, h, 6, 4, 5, '#9aa3b2');
      box(a0 + la * 0.7, half - 7, h, 6, 4, 5, '#9aa3b2');
    }
    add({ k: 'mast', a: a0 + 6, b: 0, h0: h, h1: h + 8 + s });
    if (variant === 'ropax') box(L / 2 - 8, -half * 0.6, 2, 3, half * 1.2, deckH - 2, '#5b6272');
    if (variant === 'cruise' && s >= 3) box(-L / 2 + L * 0.12, -4, deckH, 8, 8, 2, P.teal);
  } else if (cat === 'container') {
    const geared = variant === 'multi' || variant === 'heavylift';
    const bridgeA = bridge(Math.min(5, 2 + Math.ceil(s / 2)));
    const bayL = 11;
    const aStart = -L / 2 + L * 0.16;
    const bays = Math.max(2, Math.floor((bridgeA - 3 - aStart) / (bayL + 1)));
    const rows = Math.max(2, Math.floor((B - 4) / 5.6));
    const rowW = (B - 4) / rows;
    const tiers = geared ? 1 : Math.min(6, 1 + Math.ceil(s * 0.9));
    const r = S.rng(1000 + seed * 7 + 3);
    const colors = variant === 'reefer' ? ['#f4f4f0', '#e9e4d8', '#ffffff'] : variant === 'flagship' ? [P.orange, P.navy3, '#ffffff', P.teal] : BOX_COLORS;
    for (let bay = 0; bay < bays; bay++) {
      if (geared && bay % 2 === 1) continue;
      const aa = aStart + bay * (bayL + 1);
      for (let row = 0; row < rows; row++) {
        const bb = -half + 2 + row * rowW;
        const stack = Math.max(1, tiers - (bay === 0 ? 1 : 0) - Math.floor(r() * 1.6));
        for (let t = 0; t < stack; t++) {
          box(aa, bb + 0.3, deckH + t * 5.2, bayL, rowW - 0.6, 5.2, colors[Math.floor(r() * colors.length)], { ribs: true });
        }
      }
    }
    if (geared) {
      const n = variant === 'heavylift' ? 2 : 2;
      for (let i = 0; i < n; i++) {
        add({ k: 'crane', a: aStart + (i + 0.5) * ((bridgeA - aStart) / n), b: variant === 'heavylift' ? (i ? half * 0.6 : -half * 0.6) : 0, h0: deckH, h1: deckH + (variant === 'heavylift' ? 28 : 18) + s * 2, color: variant === 'heavylift' ? P.gold : P.navy3, boom: variant === 'heavylift' ? 30 : 20 });
      }
    }
  } else if (cat === 'grain') {
    const bridgeA = bridge(Math.min(4, 2 + Math.floor(s / 2)));
    const aStart = -L / 2 + L * 0.17;
    const holds = Math.min(8, 2 + Math.round(s * 1.1));
    const span = bridgeA - 4 - aStart;
    const hl = span / holds;
    for (let i = 0; i < holds; i++) {
      const aa = aStart + i * hl;
      box(aa + 1.5, -half * 0.72, deckH, hl - 3, half * 1.44, 3.2, '#6b8f4e');
      box(aa + 1.5, -half * 0.72, deckH + 3.2, hl - 3, half * 1.44, 1.2, '#7fa85c');
      if (variant === 'geared' && i < holds - 1) {
        add({ k: 'crane', a: aa + hl - 0.5, b: 0, h0: deckH, h1: deckH + 12 + s * 2, color: P.gold, boom: hl * 0.9 });
      }
    }
    if (variant === 'selfunload') {
      box(aStart, -1.5, deckH + 4.4, span * 0.95, 3, 2.2, P.gold, { order: 500 });
      add({ k: 'crane', a: aStart + span, b: 0, h0: deckH, h1: deckH + 10, color: P.gold, boom: span * 0.2 });
    }
  } else if (cat === 'oil') {
    const bridgeA = bridge(Math.min(4, 2 + Math.floor(s / 2)));
    const aStart = -L / 2 + L * 0.14;
    const span = bridgeA - 4 - aStart;
    box(aStart, -half * 0.55, deckH, span, half * 1.1, 1.6, '#8a6d5c');
    for (let i = -1; i <= 1; i++) add({ k: 'hcyl', a0: aStart + 2, la: span - 4, b: i * 3, h: deckH + 2.6, r: 0.9, color: '#dfe4ea' });
    box(aStart, -0.8, deckH + 4.2, span, 1.6, 0.8, P.gold);
    box(aStart + span * 0.45, -half * 0.8, deckH, 6, half * 1.6, 3, '#dfe4ea');
    add({ k: 'crane', a: aStart + span * 0.48, b: half * 0.6, h0: deckH, h1: deckH + 10 + s, color: P.gold, boom: 14 });
    if (s >= 3) for (let i = 0; i < 3; i++) box(aStart + span * (0.15 + i * 0.3), -half * 0.9, deckH, 3, half * 1.8, 1.4, '#c9ced6');
    if (variant === 'shuttle') {
      // bow loading house and a helideck
      box(-L / 2 + L * 0.06, -5, deckH, 10, 10, 12, '#ffffff');
      add({ k: 'vcyl', a: -L / 2 + L * 0.22, b: 0, h0: deckH + 8, r: half * 0.8, lh: 1.2, color: '#6b8f4e' });
    }
    if (variant === 'bunker') {
      add({ k: 'crane', a: aStart + span * 0.2, b: -half * 0.5, h0: deckH, h1: deckH + 9, color: P.gold, boom: 10 });
    }
  } else if (cat === 'lng') {
    const bridgeA = bridge(Math.min(4, 2 + Math.floor(s / 2)));
    const aStart = -L / 2 + L * 0.16;
    const span = bridgeA - 4 - aStart;
    if (variant === 'membrane') {
      // a long raised trunk deck over the membrane tanks
      box(aStart, -half * 0.8, deckH, span, half * 1.6, 5 + s, '#d7dde4');
      box(aStart + 2, -1.2, deckH + 5 + s, span - 4, 2.4, 1.5, '#9aa3b2');
      const domes = Math.min(5, 3 + Math.floor(s / 2));
      for (let i = 0; i < domes; i++) add({ k: 'vcyl', a: aStart + span * ((i + 0.5) / domes), b: 0, h0: deckH + 5 + s, r: 2.2, lh: 2.5, color: '#ffffff' });
    } else if (variant === 'small') {
      for (let i = 0; i < 2; i++) add({ k: 'hcyl', a0: aStart + 2 + i * (span / 2), la: span / 2 - 4, b: 0, h: deckH + half * 0.55, r: half * 0.55, color: '#f4f1ea' });
    } else {
      const tanks = Math.min(5, 2 + Math.floor(s * 0.6));
      const tl = span / tanks;
      const r = Math.min(half * 0.92, tl * 0.48);
      for (let i = 0; i < tanks; i++) {
        const ca = aStart + tl * (i + 0.5);
        add({ k: 'vcyl', a: ca, b: 0, h0: deckH, r: r * 0.9, lh: r * 0.35, color: '#d7dde4' });
        add({ k: 'sphere', a: ca, b: 0, h: deckH + r * 0.55, r, color: variant === 'ice' ? '#ffffff' : '#f4f1ea' });
      }
      box(aStart, -0.8, deckH, span, 1.6, r * 0.9, '#9aa3b2', { order: -2000 });
    }
  } else if (cat === 'metal') {
    const bridgeA = bridge(Math.min(4, 2 + Math.floor(s / 2)));
    const aStart = -L / 2 + L * 0.16;
    const span = bridgeA - 4 - aStart;
    if (variant === 'ore') {
      const holds = Math.min(9, 3 + Math.round(s));
      const hl = span / holds;
      for (let i = 0; i < holds; i++) {
        box(aStart + i * hl + 1.5, -half * 0.6, deckH, hl - 3, half * 1.2, 2.6, '#6b6f7a');
        box(aStart + i * hl + 1.5, -half * 0.6, deckH + 2.6, hl - 3, half * 1.2, 1, '#8b97a8');
      }
    } else {
      const holds = Math.min(5, 1 + Math.ceil(s * 0.8));
      const hl = span / holds;
      const r = S.rng(77 + seed);
      for (let i = 0; i < holds; i++) {
        const aa = aStart + i * hl;
        if (i % 2 === 0) {
          for (let k = 0; k < 3; k++) box(aa + 2, -half * 0.7 + k * half * 0.48, deckH, hl - 5, half * 0.4, 2.4 + (k % 2) * 2.4, '#8b97a8');
        } else {
          for (let k = 0; k < 2; k++) for (let m = 0; m < 2; m++) add({ k: 'hcyl', a0: aa + 2 + m * ((hl - 4) / 2), la: (hl - 6) / 2, b: -half * 0.4 + k * half * 0.8, h: deckH + 3, r: 3, color: r() < 0.5 ? '#b7c0cc' : '#8b97a8' });
        }
        if (i < holds - 1) add({ k: 'crane', a: aa + hl - 0.5, b: -half * 0.5, h0: deckH, h1: deckH + 14 + s * 2, color: P.navy3, boom: hl });
      }
    }
  }
  return { parts, L, B, H, s };
}

function drawIso(m, edge) {
  const scene = new I.Scene();
  I.setEdge(edge);
  for (const p of m.parts) {
    if (p.k === 'hull') {
      const bowLen = Math.min(p.L * 0.28, 40);
      const lower = outline(p.L, p.B, bowLen * 0.85, 0.86, p.L * 0.03, 0);
      const upper = outline(p.L, p.B, bowLen, 1, 0, p.H);
      I.prism(scene, lower, upper, p.hull, {
        order: -5000,
        topColor: p.deck,
        bands: [
          { from: 0, to: 0.32, color: p.boot },
          { from: 0.32, to: 0.42, color: '#ffffff' },
          { from: 0.42, to: 1, color: p.hull },
        ].map((b) => (p.hull === '#ffffff' && b.color === '#ffffff' ? { ...b, color: p.band } : b)),
      });
      // bulwark line along the deck edge
      const rim = outline(p.L, p.B, bowLen, 0.94, 1, p.H + 0.01);
      I.face(scene, rim, p.deck, -4990, S.shade(p.deck, -0.25));
    } else if (p.k === 'box') {
      const o = I.box(scene, p.a0, p.b0, p.h0, p.la, p.lb, p.lh, p.color, { order: p.order });
      if (p.ribs) {
        // corrugation lines on the near side of a container
        for (let i = 1; i < 4; i++) {
          const a = p.a0 + (p.la * i) / 4;
          const q0 = I.project(a, p.b0 + p.lb, p.h0 + 0.6), q1 = I.project(a, p.b0 + p.lb, p.h0 + p.lh - 0.6);
          scene.add(S.line(q0[0], q0[1], q1[0], q1[1], S.shade(p.color, -0.35), edge * 0.7), o + 0.0004);
        }
      }
    } else if (p.k === 'win') {
      let q;
      if (p.face === 'b') q = [[p.x0, p.at, p.h0], [p.x1, p.at, p.h0], [p.x1, p.at, p.h1], [p.x0, p.at, p.h1]];
      else q = [[p.at, p.x0, p.h0], [p.at, p.x1, p.h0], [p.at, p.x1, p.h1], [p.at, p.x0, p.h1]];
      const last = scene.items[scene.items.length - 1];
      const pts = q.map((v) => I.project(v[0], v[1], v[2]));
      scene.add(S.poly(pts, p.color, 'none', 0), last.order + 0.0005, pts);
    } else if (p.k === 'hcyl') {
      I.hcylA(scene, p.a0, p.la, p.b, p.h, p.r, p.color);
    } else if (p.k === 'vcyl') {
      I.vcyl(scene, p.a, p.b, p.h0, p.r, p.lh, p.color);
    } else if (p.k === 'sphere') {
      I.sphere(scene, p.a, p.b, p.h, p.r, p.color);
    } else if (p.k === 'mast') {
      const q0 = I.project(p.a, p.b, p.h0), q1 = I.project(p.a, p.b, p.h1);
      const o = I.depth(p.a, p.b) + 1;
      scene.add(S.line(q0[0], q0[1], q1[0], q1[1], P.navy, edge * 1.4) + S.circle(q1[0], q1[1], edge * 1.3, P.gold), o, [q0, q1]);
    } else if (p.k === 'crane') {
      const o = I.depth(p.a, p.b) + 2;
      const q0 = I.project(p.a, p.b, p.h0), q1 = I.project(p.a, p.b, p.h1);
      const tip = I.project(p.a - p.boom * 0.7, p.b, p.h0 + (p.h1 - p.h0) * 0.55);
      scene.add(
        S.line(q0[0], q0[1], q1[0], q1[1], p.color, edge * 2.2) +
          S.line(q1[0], q1[1], tip[0], tip[1], S.shade(p.color, -0.15), edge * 1.5) +
          S.line(tip[0], tip[1], tip[0], tip[1] + 5, P.navy, edge * 0.8),
        o,
        [q0, q1, tip],
      );
    }
  }
  return scene;
}

// Side picture: every ship is drawn at the same width; the game scales it by the table's width.
function sideSvg(cat, size, width = 640, variant = '', seed = 0) {
  const m = model(cat, size, variant, seed);
  // first pass to find the bounds at unit edge, then scale edges to ~2 output pixels
  const probe = drawIso(m, 1).bounds(3);
  const scale = width / probe.w;
  const scene = drawIso(m, 2 / scale);
  // a soft shadow on the water under the hull helps the ship sit on the sea
  const shadowPts = outline(m.L * 1.04, m.B * 1.25, Math.min(m.L * 0.28, 40), 1, -2, 0).map((p) => I.project(p[0] + 2, p[1] + 3, -0.5));
  const shadow = S.poly(shadowPts, 'rgba(10,40,70,0.18)', 'none', 0);
  for (const p of shadowPts) scene.pts.push(p);
  const b = scene.bounds(3);
  const height = Math.ceil((b.h * width) / b.w);
  return {
    svg: `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="${S.f(b.x)} ${S.f(b.y)} ${S.f(b.w)} ${S.f(b.h)}">${shadow}${scene.body()}</svg>`,
    width,
    height,
  };
}

// Top view, bow up, centred.
function topSvg(cat, size, variant = '', seed = 0) {
  const m = model(cat, size, variant, seed);
  const W = 72, Hgt = 224;
  const sc = Math.min((Hgt - 8) / m.L, (W - 8) / (m.B * 1.25));
  const cx = W / 2, cy = Hgt / 2;
  const tx = (a, b) => [cx + b * sc, cy + a * sc];
  const items = [];
  const push = (h, svgText) => items.push({ h, svgText, seq: items.length });
  for (const p of m.parts) {
    if (p.k === 'hull') {
      const up = outline(p.L, p.B, Math.min(p.L * 0.28, 40), 1, 0, 0).map((q) => tx(q[0], q[1]));
      const rim = outline(p.L, p.B, Math.min(p.L * 0.28, 40), 0.84, 2, 0).map((q) => tx(q[0], q[1]));
      push(-1, S.poly(up, p.hull === '#ffffff' ? '#f4f4f4' : p.hull, P.navy, 2) + S.poly(rim, p.deck, 'none', 0));
    } else if (p.k === 'box') {
      const [x0, y0] = tx(p.a0, p.b0);
      push(p.h0 + p.lh, S.rect(x0, y0, p.lb * sc, p.la * sc, 0.6, S.shade(p.color, 0.1), S.shade(p.color, -0.35), 0.8));
    } else if (p.k === 'hcyl') {
      const [x0, y0] = tx(p.a0, p.b - p.r);
      push(p.h + p.r, S.rect(x0, y0, 2 * p.r * sc, p.la * sc, p.r * sc, p.color, S.shade(p.color, -0.35), 0.6));
    } else if (p.k === 'sphere') {
      const [x, y] = tx(p.a, p.b);
      push(p.h + p.r, S.circle(x, y, p.r * sc, p.color, S.shade(p.color, -0.35), 0.8) + S.circle(x - p.r * sc * 0.3, y - p.r * sc * 0.3, p.r * sc * 0.3, 'rgba(255,255,255,0.7)'));
    } else if (p.k === 'vcyl') {
      const [x, y] = tx(p.a, p.b);
      push(p.h0 + p.lh, S.circle(x, y, p.r * sc, p.color, S.shade(p.color, -0.35), 0.8));
    } else if (p.k === 'crane') {
      const [x, y] = tx(p.a, p.b);
      const [x2, y2] = tx(p.a - p.boom * 0.7, p.b);
      push(p.h1, S.line(x, y, x2, y2, p.color, 1.6) + S.circle(x, y, 1.6, p.color));
    }
  }
  items.sort((p, q) => p.h - q.h || p.seq - q.seq);
  // wake behind the stern reads as "moving" on the map
  const [sx, sy] = tx(m.L / 2, 0);
  const wake = S.path(`M ${S.f(sx - 6)} ${S.f(sy)} Q ${S.f(sx)} ${S.f(sy + 14)} ${S.f(sx + 6)} ${S.f(sy)}`, 'none', 'rgba(255,255,255,0.85)', 2.5);
  return { svg: S.svg(W, Hgt, wake + items.map((i) => i.svgText).join('')), width: W, height: Hgt };
}

module.exports = { CATS, sideSvg, topSvg, model, variantOf };
