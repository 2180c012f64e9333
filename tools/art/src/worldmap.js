'use strict';
// World-map overlay pieces: port class icons, port markers for every marker state, route dots,
// badges and the visited-player ring.
const S = require('../lib/svg');
const P = require('../lib/palette');
const G = require('./gameicons');

// Class c (1 = biggest port) has the colour of size level 5 - c.
function classIcon(c, big) {
  const col = P.size[5 - c];
  const d = big ? 96 : 32;
  const sw = big ? 4 : 2;
  const k = d / 96;
  const shield = `M${48 * k} ${6 * k} L${86 * k} ${18 * k} V${46 * k} C${86 * k} ${70 * k} ${68 * k} ${84 * k} ${48 * k} ${92 * k} C${28 * k} ${84 * k} ${10 * k} ${70 * k} ${10 * k} ${46 * k} V${18 * k} Z`;
  let b = S.path(shield, col, P.navy, sw);
  b += S.path(shield, 'none', 'rgba(255,255,255,0.55)', sw * 0.6, ` transform="translate(${48 * k} ${50 * k}) scale(0.78) translate(${-48 * k} ${-50 * k})"`);
  // anchors count the class: one anchor for class 4, four stars above it for class 1
  b += G.raised('anchor', 26 * k, 30 * k, 44 * k, '#ffffff', S.shade(col, -0.5), big ? 2 : 1);
  const stars = 5 - c;
  for (let i = 0; i < stars; i++) {
    const x = 48 * k + (i - (stars - 1) / 2) * 15 * k;
    b += starPath(x, 20 * k, 6 * k, '#ffffff', P.navy, big ? 1.5 : 0.8);
  }
  return S.svg(d, d, b);
}

function starPath(cx, cy, r, fill, stroke, sw) {
  const pts = [];
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rr = i % 2 === 0 ? r : r * 0.45;
    pts.push([cx + Math.cos(a) * rr, cy + Math.sin(a) * rr]);
  }
  return S.poly(pts, fill, stroke, sw);
}

// A map pin: coloured head with a glyph, a dark stem shadow on the ground.
function pin(color, glyph, opts = {}) {
  const w = 56, h = 72;
  let b = S.ellipse(28, 66, 12, 4, 'rgba(10,30,60,0.35)');
  const d = 'M28 66 C20 52 8 42 8 27 A20 20 0 0 1 48 27 C48 42 36 52 28 66 Z';
  b += S.path(d, color, P.navy, 3);
  b += S.circle(28, 27, 14, opts.inner || '#ffffff');
  if (glyph) b += G.glyph(glyph, 17, 16, 22, opts.glyphColor || color);
  return S.svg(w, h, b);
}

function dot(color, arrow) {
  const w = 24, h = 24;
  let b = S.circle(12, 12, 7, color, P.navy, 2.5);
  if (arrow) b += S.poly([[16, 12], [9, 7.5], [9, 16.5]], '#ffffff');
  return S.svg(w, h, b);
}

function mapBadge(fill, glyph) {
  let b = S.circle(16, 16, 14, fill, '#ffffff', 2.5);
  b += G.glyph(glyph, 6, 6, 20, '#ffffff');
  return S.svg(32, 32, b);
}

function items() {
  const out = [];
  const add = (name, svg) => out.push({ name, svg });
  for (let c = 1; c <= 4; c++) {
    add(`icon_port_class${c}.png`, classIcon(c, true));
    add(`icon_port_class${c}s.png`, classIcon(c, false));
  }
  add('map_port.png', pin(P.orange, 'anchor'));
  add('map_port_ship.png', pin(P.green, 'cargo-ship'));
  add('map_port_start.png', pin(P.red, 'anchor'));
  add('map_port_finish.png', pin(P.purple, 'checkered-flag'));
  add('map_port_lock.png', pin(P.teal, 'padlock'));
  add('map_port_lockhard.png', pin(P.grey, 'padlock', { inner: '#e6e9ee' }));
  add('map_port_away.png', pin(P.greyDark, 'compass', { inner: '#e6e9ee' }));
  add('map_path_dot.png', dot(P.orange, false));
  add('map_path_arrow.png', dot(P.orange, true));
  add('map_path_dot_grey.png', dot(P.grey, false));
  add('map_badge_news.png', mapBadge(P.red, 'newspaper'));
  add('map_badge_vip.png', mapBadge(P.purple, 'crown'));
  add('map_badge_event.png', mapBadge(P.gold, 'trophy-cup'));
  add('map_badge_cargo.png', mapBadge(P.orange, 'cargo-crate'));
  add('map_badge_ship.png', mapBadge(P.green, 'cargo-ship'));
  add('map_ship_own.png', S.svg(40, 40, S.circle(20, 20, 17, 'none', P.gold, 4) + S.circle(20, 20, 17, 'none', P.navy, 1.2)));
  add('map_visit_ring.png', S.svg(64, 64, S.circle(32, 32, 29, '#ffffff', P.orange, 5) + S.circle(32, 32, 29, 'none', P.navy, 1.5)));
  add('map_label.png', S.svg(96, 32, S.rect(1, 1, 94, 30, 14, 'rgba(20,32,55,0.72)', 'rgba(255,255,255,0.6)', 1.5)));
  add('map_region.png', S.svg(96, 96, S.circle(48, 48, 44, 'rgba(255,138,42,0.28)', P.orange, 4)));
  add('map_gold_spot.png', S.svg(24, 24, S.circle(12, 12, 6, 'rgba(255,200,61,0.6)', P.goldDark, 2)));
  return out;
}

module.exports = { items, classIcon, starPath };
