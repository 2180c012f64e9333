'use strict';
// Goods, work, skill, upgrade and menu icons: game-icons glyphs in our badges.
const S = require('../lib/svg');
const P = require('../lib/palette');
const G = require('./gameicons');
const UI = require('./ui');

const GOODS = ['three-friends', 'cargo-crate', 'wheat', 'oil-drum', 'flame', 'metal-bar'];

// work type -> [frame stem, glyph, colour]
const WORK = [
  ['idle', 'night-sleep', P.grey],
  ['secretary', 'fountain-pen', '#e56b9a'],
  ['captain', 'captain-hat-profile', P.navy3],
  ['officer', 'spyglass', P.teal],
  ['engineer', 'monkey-wrench', P.orange],
  ['portman', 'cargo-crane', P.green],
];

const UPGRADE = [
  ['boat-engine', P.orange],
  ['fuel-tank', P.teal],
  ['radar-sweep', P.green],
  ['checked-shield', P.navy3],
  ['cardboard-box-closed', P.gold],
];

const MENU = {
  load: ['cargo-crane', P.orange],
  port: ['anchor', P.teal],
  portinfo: ['harbor-dock', P.teal],
  ship: ['cargo-ship', P.navy3],
  shiplist: ['ship-wheel', P.navy3],
  shipshop: ['shopping-cart', P.orange],
  staff: ['meeple-group', '#e56b9a'],
  secretary: ['fountain-pen', '#e56b9a'],
  shop: ['shopping-bag', P.gold],
  finance: ['chart', P.green],
  rank: ['trophy-cup', P.gold],
  talk: ['chat-bubble', P.teal],
  world: ['globe', P.seaDeep],
  news: ['newspaper', P.greyDark],
  gift: ['present', P.red],
  mail: ['envelope', P.orange],
  friends: ['three-friends', P.teal],
  coupon: ['ticket', P.purple],
  settings: ['cog', P.greyDark],
  repair: ['auto-repair', P.orange],
  sell: ['price-tag', P.green],
  upgrade: ['upgrade', P.orange],
  crew: ['captain-hat-profile', P.navy3],
  info: ['info', P.teal],
  time: ['hourglass', P.purple],
  video: ['film-strip', P.red],
  edit: ['pencil', P.greyDark],
  music: ['musical-notes', P.teal],
  sound: ['speaker', P.teal],
  sound_off: ['speaker-off', P.grey],
  bell: ['ringing-bell', P.orange],
  cargo: ['cargo-crate', P.orange],
  costume: ['tie', '#e56b9a'],
  luck: ['clover', P.green],
  speed: ['speedometer', P.orange],
  range: ['compass', P.teal],
  exit: ['exit-door', P.red],
  home: ['lighthouse', P.teal],
};

function goodsIcon(i, size = 48) {
  const c = P.category[i];
  const r = size / 2;
  let b = S.circle(r, r + 1.5, r - 2.5, S.shade(c, -0.35), P.navy, 2.5);
  b += S.circle(r, r, r - 2.5, c, P.navy, 2.5);
  const g = size * 0.62;
  b += G.raised(GOODS[i], (size - g) / 2, (size - g) / 2, g, '#ffffff', S.shade(c, -0.5), 1.5);
  return S.svg(size, size + 2, b);
}

function workIcon(w, size = 48) {
  const [, glyph, c] = WORK[w];
  const r = size / 2;
  let b = S.circle(r, r, r - 2, c, '#ffffff', 3);
  b += S.circle(r, r, r - 2, 'none', P.navy, 1.2);
  const g = size * 0.6;
  b += G.raised(glyph, (size - g) / 2, (size - g) / 2, g, '#ffffff', S.shade(c, -0.5), 1.5);
  return S.svg(size, size, b);
}

function skillIcon(w, size = 40) {
  const lock = w === 0;
  const c = lock ? P.greyDark : WORK[w][2];
  const glyph = lock ? 'padlock' : WORK[w][1];
  const k = size * 0.29;
  const pts = [[k, 2], [size - k, 2], [size - 2, k], [size - 2, size - k], [size - k, size - 2], [k, size - 2], [2, size - k], [2, k]];
  let b = S.poly(pts, c, P.navy, 2.5);
  b += S.poly(pts.map(([x, y]) => [size / 2 + (x - size / 2) * 0.8, size / 2 + (y - size / 2) * 0.8]), 'none', 'rgba(255,255,255,0.45)', 1.5);
  const g = size * 0.56;
  b += G.raised(glyph, (size - g) / 2, (size - g) / 2, g, '#ffffff', S.shade(c, -0.5), 1.2);
  return S.svg(size, size, b);
}

function upgradeIcon(i, size = 64) {
  const [glyph, c] = UPGRADE[i];
  return UI.menuIcon(glyph, c, size);
}

function items() {
  const out = [];
  const add = (name, svg) => out.push({ name, svg });
  const catNames = ['people', 'container', 'grain', 'oil', 'lng', 'metal'];
  for (let i = 0; i < 6; i++) {
    add(`icon_goods_${i}.png`, goodsIcon(i));
    add(`icon_goods_${catNames[i]}.png`, goodsIcon(i));
    add(`icon_goods_${i}_s.png`, goodsIcon(i, 28));
  }
  for (let w = 0; w < WORK.length; w++) {
    add(`icon_work_${WORK[w][0]}.png`, workIcon(w));
    if (w > 0) add(`icon_skill_${WORK[w][0]}.png`, skillIcon(w));
  }
  add('icon_skill_lock.png', skillIcon(0));
  for (let i = 0; i < UPGRADE.length; i++) add(`icon_upgrade_${i}.png`, upgradeIcon(i));
  for (const [n, [glyph, c]] of Object.entries(MENU)) add(`ui_menu_${n}.png`, UI.menuIcon(glyph, c));
  return out;
}

module.exports = { items, goodsIcon, workIcon, GOODS, WORK, MENU, UPGRADE };
