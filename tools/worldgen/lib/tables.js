'use strict';
// The port tables (db_port, db_startPort, db_portDist) and the port texts.

const { NAMES, DESCRIPTIONS } = require('../data/texts');

const LANGS = ['ko', 'en', 'es', 'pt', 'fr', 'de', 'zh', 'ja', 'ru'];
const CATEGORIES = ['P', 'C', 'G', 'O', 'L', 'M']; // People, Container, Grain, Oil, LNG, METAL

// Names and descriptions in the nine languages; the Korean text is the key.
function portTexts(ports) {
  const texts = new Map();
  const keys = new Set();
  for (const p of ports) {
    const name = NAMES[p.code], desc = DESCRIPTIONS[p.code];
    if (!name || name.length !== 9) throw new Error(`${p.code}: names in nine languages are missing`);
    if (!desc || desc.length !== 9) throw new Error(`${p.code}: descriptions in nine languages are missing`);
    for (const t of [...name, ...desc]) {
      if (!t || /[\t\n\r]/.test(t) || t !== t.trim()) throw new Error(`${p.code}: bad text "${t}"`);
    }
    for (const k of [name[0], desc[0]]) {
      if (keys.has(k)) throw new Error(`${p.code}: text key "${k}" is used twice`);
      keys.add(k);
    }
    if (Buffer.byteLength(name[0]) >= 128) throw new Error(`${p.code}: name key too long`);
    if (Buffer.byteLength(desc[0]) >= 512) throw new Error(`${p.code}: description key too long`);
    texts.set(p.code, { name, desc });
  }
  return texts;
}

function mixOf(p) {
  const mix = Object.fromEntries(CATEGORIES.map((c) => [c, 0]));
  for (const part of p.mix.split(' ')) {
    const c = part[0], v = Number(part.slice(1));
    if (!(c in mix) || !Number.isInteger(v)) throw new Error(`${p.code}: bad cargo mix ${p.mix}`);
    mix[c] = v;
  }
  const sum = CATEGORIES.reduce((s, c) => s + mix[c], 0);
  if (sum !== 100) throw new Error(`${p.code}: cargo mix adds up to ${sum}`);
  if (p.size > 2 && (mix.O || mix.L)) throw new Error(`${p.code}: a port above size 2 gets no oil or LNG orders`);
  if (p.size === 1 && mix.O + mix.L >= 40) throw new Error(`${p.code}: a tanker terminal must be size 2 to make tanker orders`);
  return mix;
}

// The order shares the game draws by. The order generator never draws metal, so the metal and
// bulk trade goes to the bulk carriers' category (grain); a size-1 port cannot make oil or LNG
// orders, so its small fuel trade is general cargo (containers). Every share left over would be
// drawn at random instead, so the drawable shares add up to 100.
function gameShares(p, mix) {
  const s = { ...mix };
  s.G += s.M;
  s.M = 0;
  if (p.size === 1) {
    s.C += s.O + s.L;
    s.O = s.L = 0;
  }
  return s;
}

// Game economy of a port, from its size and real tonnage.
function economy(p) {
  const base = { 1: 8, 2: 10, 3: 12, 4: 14 }[p.size];
  let top = base;
  for (let k = 0; k < 3; k++) top = Math.trunc(top * 1.25);
  const priceBase = { 1: 30000, 2: 80000, 3: 200000, 4: 450000 }[p.size];
  const weight = Math.min(1, Math.log10(p.mt + 1) / 3);
  const price = Math.round(priceBase * (0.85 + 0.3 * weight) / 1000) * 1000;
  const ad = [500, 1000, 2000, 4000].map((v) => v * p.size);
  return { orderBase: base, orderTop: top, price, ad, orderUpgradeCost: 2000 * p.size, figure: p.mt * 1000 };
}

function portTable(ports, texts) {
  const header = ['id', 'off', 'name', 'english', 'flag', 'region', 'locode', 'country', 'longitude', 'latitude',
    'tonnage_kt', 'order_base', 'num12', 'num13', 'order_top', 'unused', 'size', 'price', 'ad0', 'ad1', 'ad2', 'ad3',
    'order_upgrade', 'num23', 'num24', 'share_grain', 'share_metal', 'share_container', 'share_oil', 'share_lng',
    'share_people', 'text31', 'b_grain', 'b_metal', 'b_container', 'b_oil', 'b_lng', 'b_people', 'c_grain',
    'c_metal', 'c_container', 'c_oil', 'c_lng', 'desc', 'num44'];
  const rows = [header];
  for (const p of ports) {
    const m = gameShares(p, mixOf(p)), e = economy(p), t = texts.get(p.code);
    const lon = Math.round(p.lon + 180), lat = Math.round(90 - p.lat);
    rows.push([p.id, 0, t.name[0], p.en, p.cc, p.region, p.code, p.cc.toUpperCase(), lon, lat,
      e.figure, e.orderBase, 0, 0, e.orderTop, 0, p.size, e.price, ...e.ad, e.orderUpgradeCost, 0, 0,
      m.G, m.M, m.C, m.O, m.L, m.P, '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, t.desc[0], 0]);
  }
  return rows;
}

function startPortTable(ports, start) {
  const byCode = new Map(ports.map((p) => [p.code, p]));
  const rows = [['region', 'port', 'name']];
  for (const [region, codes] of start) for (const c of codes) rows.push([region, byCode.get(c).id, byCode.get(c).en]);
  return rows;
}

// Line 1 names the destination of each column; a cell holds the route's miles, empty where
// the two ports have no direct route.
function portDistTable(ports, paths) {
  const miles = new Map(paths.map((p) => [`${p.from}-${p.to}`, Math.trunc(p.miles)]));
  const rows = [['name', 'from', ...ports.map((p) => p.en)], ['id', 0, ...ports.map((p) => p.id)]];
  for (const a of ports) {
    rows.push([a.en, a.id, ...ports.map((b) => {
      const v = miles.get(`${a.id}-${b.id}`);
      return v > 0 ? v : '';
    })]);
  }
  return rows;
}

function localTextRows(ports, texts) {
  const rows = [['key', ...LANGS]];
  for (const p of ports) {
    const t = texts.get(p.code);
    rows.push([t.name[0], ...t.name]);
    rows.push([t.desc[0], ...t.desc]);
  }
  return rows;
}

module.exports = { portTexts, portTable, startPortTable, portDistTable, localTextRows, LANGS };
