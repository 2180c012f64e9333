'use strict';
// The common user-interface kit: panels, buttons in three states, bars, badges, tabs, glyphs and
// the currency icons. Everything uses the same corner radii and a 3-pixel navy outline.
const S = require('../lib/svg');
const P = require('../lib/palette');
const G = require('./gameicons');
const fs = require('fs');
const path = require('path');

const SW = P.stroke;

function fileSvg(name) {
  return fs.readFileSync(path.join(__dirname, '..', 'svg', name), 'utf8');
}

// A flat panel with a slightly darker lip at the bottom; 9-slice safe with insets of r + 6.
function panel(w, h, r, fill, border, lip) {
  const o = SW / 2;
  let b = '';
  if (lip) b += S.rect(o, o + 3, w - SW, h - SW - 3, r, S.shade(fill, -0.22), border, SW);
  b += S.rect(o, o, w - SW, h - SW - (lip ? 3 : 0), r, fill, border, SW);
  // soft top highlight
  b += S.rect(o + 5, o + 4, w - SW - 10, Math.min(10, h / 6), Math.min(5, r / 2), 'rgba(255,255,255,0.18)');
  return S.svg(w, h, b);
}

function button(w, h, color, state) {
  const o = SW / 2;
  const lip = state === 'pressed' ? 2 : 6;
  const dy = state === 'pressed' ? 4 : 0;
  const fill = state === 'disabled' ? '#aab2bf' : color;
  const dark = state === 'disabled' ? '#7d8594' : S.shade(color, -0.28);
  const r = Math.min(16, h / 2 - 2);
  let b = '';
  b += S.rect(o, o + dy + lip, w - SW, h - SW - lip - dy, r, dark, P.navy, SW);
  b += S.rect(o, o + dy, w - SW, h - SW - lip - dy, r, fill, P.navy, SW);
  b += S.rect(o + 6, o + dy + 4, w - SW - 12, (h - lip) * 0.28, r * 0.6, 'rgba(255,255,255,0.28)');
  return S.svg(w, h, b);
}

function roundButton(d, color, state) {
  const lip = state === 'pressed' ? 2 : 5;
  const dy = state === 'pressed' ? 3 : 0;
  const fill = state === 'disabled' ? '#aab2bf' : color;
  const dark = state === 'disabled' ? '#7d8594' : S.shade(color, -0.28);
  const r = (d - SW - lip) / 2;
  const cx = d / 2;
  let b = S.circle(cx, r + SW / 2 + dy + lip, r, dark, P.navy, SW);
  b += S.circle(cx, r + SW / 2 + dy, r, fill, P.navy, SW);
  b += S.ellipse(cx, r * 0.55 + dy + 2, r * 0.62, r * 0.3, 'rgba(255,255,255,0.3)');
  return S.svg(d, d, b);
}

// White line glyphs for buttons (40 x 40), drawn with round caps.
const GLYPH = {
  back: 'M26 8 L12 20 L26 32',
  next: 'M14 8 L28 20 L14 32',
  prev: 'M26 8 L12 20 L26 32',
  close: 'M10 10 L30 30 M30 10 L10 30',
  plus: 'M20 8 L20 32 M8 20 L32 20',
  minus: 'M8 20 L32 20',
  check: 'M8 21 L16 29 L32 11',
  up: 'M8 26 L20 12 L32 26',
  down: 'M8 14 L20 28 L32 14',
  menu: 'M8 11 L32 11 M8 20 L32 20 M8 29 L32 29',
  refresh: 'M31 17 A11 11 0 1 0 29 27 M31 8 L31 17 L22 17',
  share: 'M27 10 A4 4 0 1 0 27.01 10 M13 20 A4 4 0 1 0 13.01 20 M27 30 A4 4 0 1 0 27.01 30 M16.5 18 L23.5 12 M16.5 22 L23.5 28',
  zoom_in: 'M17 17 m-10 0 a10 10 0 1 0 20 0 a10 10 0 1 0 -20 0 M25 25 L33 33 M12 17 L22 17 M17 12 L17 22',
  zoom_out: 'M17 17 m-10 0 a10 10 0 1 0 20 0 a10 10 0 1 0 -20 0 M25 25 L33 33 M12 17 L22 17',
  info: 'M20 19 L20 31 M20 10.5 L20 11',
  sort: 'M13 30 L13 10 M7 16 L13 10 L19 16 M27 10 L27 30 M21 24 L27 30 L33 24',
  play: 'M14 9 L31 20 L14 31 Z',
  lock: 'M12 19 L28 19 L28 32 L12 32 Z M15 19 L15 14 A5 5 0 0 1 25 14 L25 19',
  pencil: 'M9 31 L11 24 L25 10 L30 15 L16 29 Z M22 13 L27 18',
};

function glyphSvg(d, color = '#ffffff', drop = P.navy) {
  const g = (c, dy) => `<path d="${d}" transform="translate(0 ${dy})" fill="${d.includes('Z') && !d.includes('A') ? c : 'none'}" stroke="${c}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>`;
  return S.svg(40, 40, g(drop, 2) + g(color, 0));
}

function badge(d, fill, label) {
  let b = S.circle(d / 2, d / 2, d / 2 - 2, fill, '#ffffff', 2.5);
  if (label) b += S.text(d / 2, d / 2 + d * 0.2, label, d * 0.56, '#ffffff');
  return S.svg(d, d, b);
}

function ribbon(w, h, fill, label) {
  const k = h * 0.35;
  const pts = [[2, 2], [w - 2, 2], [w - 2 - k, h / 2], [w - 2, h - 2], [2, h - 2], [2 + k, h / 2]];
  let b = S.poly(pts, fill, P.navy, 2.5);
  b += S.text(w / 2, h / 2 + h * 0.2, label, h * 0.5, '#ffffff');
  return S.svg(w, h, b);
}

function bar(w, h, color) {
  const r = h / 2;
  let b = S.rect(0, 0, w, h, r, color);
  b += S.rect(3, 2, w - 6, h * 0.35, r * 0.5, 'rgba(255,255,255,0.35)');
  return S.svg(w, h, b);
}

function barFrame(w, h) {
  const o = SW / 2;
  return S.svg(w, h, S.rect(o, o, w - SW, h - SW, (h - SW) / 2, 'rgba(20,32,55,0.75)', P.navy, SW));
}

function tab(w, h, on) {
  const o = SW / 2;
  const r = 14;
  const fill = on ? P.orange : P.navy2;
  const d = `M${o} ${h} L${o} ${r + o} Q${o} ${o} ${r + o} ${o} L${w - r - o} ${o} Q${w - o} ${o} ${w - o} ${r + o} L${w - o} ${h}`;
  let b = S.path(d + ' Z', fill, P.navy, SW);
  b += S.rect(8, 6, w - 16, 8, 4, 'rgba(255,255,255,0.2)');
  return S.svg(w, h, b);
}

function toggle(on) {
  const w = 72, h = 40;
  let b = S.rect(1.5, 1.5, w - 3, h - 3, (h - 3) / 2, on ? P.green : '#aab2bf', P.navy, SW);
  b += S.circle(on ? w - h / 2 : h / 2, h / 2, h / 2 - 6, '#ffffff', P.navy, 2.5);
  return S.svg(w, h, b);
}

function glow(size) {
  let rays = '';
  for (let i = 0; i < 16; i++) {
    const a0 = (i / 16) * Math.PI * 2, a1 = a0 + Math.PI / 22;
    const c = size / 2;
    rays += S.poly([[c, c], [c + Math.cos(a0) * c, c + Math.sin(a0) * c], [c + Math.cos(a1) * c, c + Math.sin(a1) * c]], 'rgba(255,236,160,0.55)');
  }
  const grad = `<defs><radialGradient id="g"><stop offset="0" stop-color="#fff6c8" stop-opacity="1"/><stop offset="1" stop-color="#ffd24a" stop-opacity="0"/></radialGradient></defs>`;
  return S.svg(size, size, grad + rays + S.circle(size / 2, size / 2, size * 0.32, 'url(#g)'));
}

function softDot(d, opaque) {
  const grad = `<defs><radialGradient id="g"><stop offset="0.55" stop-color="#fff" stop-opacity="1"/><stop offset="1" stop-color="#fff" stop-opacity="${opaque ? 1 : 0}"/></radialGradient></defs>`;
  return S.svg(d, d, grad + S.circle(d / 2, d / 2, d / 2 - 0.5, 'url(#g)'));
}

// Round-cornered menu tile with a game-icons glyph.
function menuIcon(glyphName, color, size = 72) {
  const o = SW / 2;
  const r = 16;
  let b = S.rect(o, o + 3, size - SW, size - SW - 3, r, S.shade(color, -0.3), P.navy, SW);
  b += S.rect(o, o, size - SW, size - SW - 3, r, color, P.navy, SW);
  b += S.rect(o + 5, o + 4, size - SW - 10, 9, 4, 'rgba(255,255,255,0.22)');
  const g = size * 0.64;
  b += G.raised(glyphName, (size - g) / 2, (size - g) / 2 - 2, g, '#ffffff', S.shade(color, -0.45), 2);
  return S.svg(size, size, b);
}

function items() {
  const out = [];
  const add = (name, svg) => out.push({ name, svg });
  // panels
  add('ui_panel.png', panel(96, 96, 18, P.paper, P.navy, true));
  add('ui_panel_white.png', panel(96, 96, 18, '#ffffff', P.navy, false));
  add('ui_panel_navy.png', panel(96, 96, 18, P.navy2, P.navy, true));
  add('ui_panel_teal.png', panel(96, 96, 18, P.teal, P.navy, true));
  add('ui_panel_sand.png', panel(96, 96, 18, P.sand, P.navy, true));
  add('ui_panel_orange.png', panel(96, 96, 18, P.orange, P.navy, true));
  add('ui_panel_dark.png', S.svg(96, 96, S.rect(1.5, 1.5, 93, 93, 18, 'rgba(20,32,55,0.72)', 'rgba(255,255,255,0.35)', 2)));
  add('ui_inset.png', S.svg(64, 64, S.rect(1.5, 1.5, 61, 61, 12, P.sandLight, P.sandDark, 3)));
  add('ui_inset_dark.png', S.svg(64, 64, S.rect(1.5, 1.5, 61, 61, 12, 'rgba(20,32,55,0.35)', 'rgba(20,32,55,0.5)', 2)));
  add('ui_row.png', panel(96, 72, 14, '#ffffff', P.navy, true));
  add('ui_row_selected.png', panel(96, 72, 14, P.goldLight, P.navy, true));
  add('ui_row_dim.png', panel(96, 72, 14, P.greyLight, P.navy, true));
  add('ui_card.png', panel(200, 280, 18, '#ffffff', P.navy, true));
  add('ui_card_empty.png', S.svg(200, 280, S.rect(3, 3, 194, 274, 18, 'rgba(255,255,255,0.35)', '#ffffff', 3) ));
  add('ui_popup.png', panel(128, 128, 24, P.paper, P.navy, true));
  add('ui_popup_header.png', panel(96, 64, 18, P.navy2, P.navy, false));
  add('ui_titlebar.png', panel(96, 56, 20, P.navy2, P.navy, true));
  add('ui_ribbon.png', ribbon(360, 64, P.orange, ''));
  add('ui_dim.png', S.svg(16, 16, S.rect(0, 0, 16, 16, 0, 'rgba(10,18,34,0.6)')));
  // buttons
  const colors = { orange: P.orange, teal: P.teal, navy: P.navy3, red: P.red, green: P.green, gold: P.gold };
  for (const [n, c] of Object.entries(colors)) {
    add(`ui_btn_${n}.png`, button(160, 60, c, 'normal'));
    add(`ui_btn_${n}_pressed.png`, button(160, 60, c, 'pressed'));
    add(`ui_btn_${n}_disabled.png`, button(160, 60, c, 'disabled'));
  }
  for (const [n, c] of Object.entries({ orange: P.orange, teal: P.teal, navy: P.navy3, red: P.red })) {
    add(`ui_btn_round_${n}.png`, roundButton(64, c, 'normal'));
    add(`ui_btn_round_${n}_pressed.png`, roundButton(64, c, 'pressed'));
    add(`ui_btn_round_${n}_disabled.png`, roundButton(64, c, 'disabled'));
  }
  for (const [n, d] of Object.entries(GLYPH)) add(`ui_ic_${n}.png`, glyphSvg(d));
  // currencies and small pictograms
  add('ui_gold.png', fileSvg('coin.svg'));
  add('ui_star.png', fileSvg('star.svg'));
  add('ui_token.png', fileSvg('token.svg'));
  add('ui_level.png', fileSvg('level.svg'));
  add('ui_gift.png', fileSvg('gift.svg'));
  add('ui_clock.png', fileSvg('clock.svg'));
  add('ui_mile.png', fileSvg('mile.svg'));
  // bigger piles for shop items and rewards
  const nested = (file, x, y, d) => S.nest(fileSvg(file), x, y, d, d);
  add('ui_pile_gold.png', S.svg(96, 96, nested('coin.svg', 6, 36, 52) + nested('coin.svg', 38, 38, 52) + nested('coin.svg', 22, 6, 56)));
  add('ui_pile_star.png', S.svg(96, 96, nested('star.svg', 2, 38, 50) + nested('star.svg', 44, 38, 50) + nested('star.svg', 20, 2, 58)));
  add('ui_pile_token.png', S.svg(96, 96, nested('token.svg', 4, 40, 52) + nested('token.svg', 40, 34, 52) + nested('token.svg', 18, 4, 58)));
  // rank medals 1..3 and grade badges (No, D, C, B, A, S, R)
  const medal = [P.gold, '#c9d1dc', '#d08a4a'];
  for (let i = 0; i < 3; i++) {
    let b = S.poly([[18, 2], [30, 2], [26, 26], [14, 26]], P.red, P.navy, 2) + S.poly([[34, 2], [46, 2], [50, 26], [38, 26]], P.teal, P.navy, 2);
    b += S.circle(32, 40, 20, S.shade(medal[i], -0.25), P.navy, 3) + S.circle(32, 38, 20, medal[i], P.navy, 3);
    b += S.text(32, 47, String(i + 1), 24, '#ffffff', { stroke: P.navy, sw: 4 });
    add(`ui_medal_${i + 1}.png`, S.svg(64, 64, b));
  }
  const grades = ['No', 'D', 'C', 'B', 'A', 'S', 'R'];
  const gcol = [P.grey, P.green, P.teal, '#3a6fb5', P.orange, P.red, P.purple];
  grades.forEach((g, i) => {
    const shield = 'M40 4 L72 14 V38 C72 58 58 70 40 76 C22 70 8 58 8 38 V14 Z';
    let b = S.path(shield, gcol[i], P.navy, 3.5) + S.path(shield, 'none', 'rgba(255,255,255,0.5)', 2, ' transform="translate(40 40) scale(0.82) translate(-40 -40)"');
    b += S.text(40, g.length > 1 ? 50 : 55, g, g.length > 1 ? 24 : 36, '#ffffff', { stroke: P.navy, sw: 5 });
    add(`ui_grade_${i}.png`, S.svg(80, 80, b));
  });
  // bars
  add('ui_bar_frame.png', barFrame(208, 28));
  for (const [n, c] of Object.entries({ green: P.green, orange: P.orange, teal: P.tealLight, red: P.red, gold: P.gold, blue: P.seaLight })) add(`ui_bar_${n}.png`, bar(200, 20, c));
  // badges and marks
  add('ui_badge.png', badge(30, P.red, ''));
  add('ui_badge_excl.png', badge(30, P.red, '!'));
  add('ui_badge_new.png', ribbon(72, 30, P.red, 'NEW'));
  add('ui_badge_sale.png', ribbon(72, 30, P.orange, 'SALE'));
  add('ui_badge_vip.png', ribbon(64, 30, P.purple, 'VIP'));
  add('ui_badge_max.png', ribbon(72, 30, P.green, 'MAX'));
  add('ui_mark_check.png', S.svg(36, 36, S.circle(18, 18, 16, P.green, '#ffffff', 2.5) + S.path('M10 18 L16 24 L26 12', 'none', '#ffffff', 4)));
  add('ui_mark_lock.png', S.svg(36, 36, S.circle(18, 18, 16, P.greyDark, '#ffffff', 2.5) + S.path('M12 17 L24 17 L24 27 L12 27 Z', '#ffffff', '#ffffff', 2) + S.path('M14 17 L14 14 A4 4 0 0 1 22 14 L22 17', 'none', '#ffffff', 3)));
  add('ui_arrow_up.png', S.svg(28, 28, S.poly([[14, 3], [26, 22], [2, 22]], P.green, P.navy, 2.5)));
  add('ui_arrow_down.png', S.svg(28, 28, S.poly([[14, 25], [26, 6], [2, 6]], P.red, P.navy, 2.5)));
  add('ui_arrow_sort.png', S.svg(24, 24, S.poly([[12, 4], [21, 18], [3, 18]], '#ffffff', P.navy, 2)));
  // tabs, toggles, scroll bar
  add('ui_tab.png', tab(140, 52, false));
  add('ui_tab_on.png', tab(140, 52, true));
  add('ui_toggle_on.png', toggle(true));
  add('ui_toggle_off.png', toggle(false));
  add('ui_scroll_track.png', S.svg(12, 64, S.rect(1, 1, 10, 62, 5, 'rgba(20,32,55,0.35)')));
  add('ui_scroll_thumb.png', S.svg(12, 48, S.rect(1, 1, 10, 46, 5, '#ffffff', P.navy, 1.5)));
  add('ui_resource.png', S.svg(200, 44, S.rect(1.5, 1.5, 197, 41, 20, 'rgba(20,32,55,0.78)', '#ffffff', 2.5)));
  add('ui_divider.png', S.svg(96, 6, S.rect(0, 1, 96, 4, 2, P.sandDark)));
  // celebration pieces
  add('ui_glow.png', glow(256));
  add('ui_sparkle.png', S.svg(32, 32, S.path('M16 1 L19 13 L31 16 L19 19 L16 31 L13 19 L1 16 L13 13 Z', '#fff6c8', P.gold, 1.5)));
  add('ui_shadow.png', S.svg(96, 32, `<defs><radialGradient id="g"><stop offset="0" stop-color="#0a1222" stop-opacity="0.45"/><stop offset="1" stop-color="#0a1222" stop-opacity="0"/></radialGradient></defs>` + S.ellipse(48, 16, 48, 16, 'url(#g)')));
  // the finance graph's points (tinted by the game)
  add('ui_spot_10.png', softDot(10, true));
  add('ui_dot.png', softDot(16, true));
  return out;
}

module.exports = { items, panel, button, menuIcon, badge, ribbon, softDot, SW };
