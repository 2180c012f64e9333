#!/usr/bin/env node
'use strict';
// Builds every picture and sprite sheet of the game into assets/, contact sheets into docs/art/,
// and the list of asset names into manifest.txt. Run: npm ci && node build.js
const fs = require('fs');
const path = require('path');
const R = require('./lib/raster');
const PNGX = require('./lib/png');
const pack = require('./lib/pack');
const data = require('./lib/data');
const S = require('./lib/svg');
const P = require('./lib/palette');

const ui = require('./src/ui');
const icons = require('./src/icons');
const worldmap = require('./src/worldmap');
const misc = require('./src/misc');
const sea = require('./src/sea');
const ships = require('./src/ships');
const staff = require('./src/staff');
const harbour = require('./src/harbour');

const ROOT = path.resolve(__dirname, '..', '..');
const args = process.argv.slice(2);
const opt = (k, d) => {
  const i = args.indexOf(k);
  return i >= 0 ? path.resolve(args[i + 1]) : d;
};
const ASSETS = opt('--assets', path.join(ROOT, 'assets'));
const DOCS = opt('--docs', path.join(ROOT, 'docs', 'art'));
const DATA = path.join(ASSETS, 'data');

// Used until the ship table exists: six categories in five sizes.
function defaultShips() {
  const out = [];
  for (const cat of ships.CATS) for (let s = 1; s <= 5; s++) out.push({ id: s, image: `ship_${cat}_${s}.png`, cat, size: s, type: '' });
  return out;
}

function defaultCostumes() {
  return Array.from({ length: 20 }, (_, i) => ({ id: i + 1, name: '' }));
}

function write(rel, buf) {
  const file = path.join(ASSETS, rel);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, buf);
}

async function renderItems(list) {
  return Promise.all(
    list.map(async (it) => {
      const buf = await R.render(it.svg);
      return { name: it.name, buf, png: PNGX.decode(buf) };
    }),
  );
}

// Contact sheet: every frame on a checkerboard with its name under it.
async function contactSheet(title, items, file) {
  const cell = 150, label = 18, cols = 8;
  const rows = Math.ceil(items.length / cols);
  const W = cols * cell, H = rows * (cell + label) + 40;
  let b = `<defs><pattern id="ck" width="16" height="16" patternUnits="userSpaceOnUse"><rect width="16" height="16" fill="#aeb8c6"/><rect width="8" height="8" fill="#c8d0db"/><rect x="8" y="8" width="8" height="8" fill="#c8d0db"/></pattern></defs>`;
  b += S.rect(0, 0, W, H, 0, '#ffffff');
  b += S.text(10, 28, title, 20, P.navy, { anchor: 'start' });
  items.forEach((it, i) => {
    const x = (i % cols) * cell, y = 40 + Math.floor(i / cols) * (cell + label);
    b += S.rect(x + 3, y + 3, cell - 6, cell - 6, 6, 'url(#ck)');
    const k = Math.min(1, (cell - 12) / it.png.width, (cell - 12) / it.png.height);
    const w = it.png.width * k, h = it.png.height * k;
    b += `<image x="${S.f(x + (cell - w) / 2)}" y="${S.f(y + (cell - h) / 2)}" width="${S.f(w)}" height="${S.f(h)}" xlink:href="data:image/png;base64,${it.buf.toString('base64')}"/>`;
    const n = it.name.length > 22 ? it.name.slice(0, 21) + '…' : it.name;
    b += S.text(x + cell / 2, y + cell + 12, n, 11, P.navy, { weight: 'normal' });
  });
  const buf = await R.render(S.svg(W, H, b));
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, buf);
}

const report = [];
const frameTables = [];

async function sheet(rel, items, contactName) {
  const rendered = await renderItems(items);
  const texName = path.basename(rel).replace(/\.plist$/, '.png');
  const { sheet: img, plistText } = pack.buildSheet(rendered, texName);
  write(rel, plistText);
  const pngBuf = PNGX.encode(img);
  write(path.join(path.dirname(rel), texName), pngBuf);
  report.push(`${rel}: ${rendered.length} frames, ${img.width}x${img.height}, ${(pngBuf.length / 1024).toFixed(0)} KiB`);
  frameTables.push({ rel, size: `${img.width} x ${img.height}`, frames: rendered.map((r) => `${r.name} (${r.png.width}x${r.png.height})`) });
  await contactSheet(`${rel} (${rendered.length} frames, ${img.width} x ${img.height})`, rendered, path.join(DOCS, contactName + '.png'));
  return rendered;
}

async function single(rel, svg) {
  const buf = await R.render(svg);
  write(rel, buf);
  const png = PNGX.decode(buf);
  return { name: rel, buf, png };
}

async function main() {
  console.log('rsvg-convert: ' + R.rsvgVersion());
  const shipList = data.ships(DATA) || defaultShips();
  const costumeList = data.costumes(DATA) || defaultCostumes();
  const flagsWanted = data.portFlags(DATA);
  console.log(`${shipList.length} ship pictures, ${costumeList.length} costumes`);

  const uiItems = await sheet('textures/ui.plist', ui.items(), 'ui');
  const iconItems = await sheet('textures/icons.plist', icons.items(), 'icons');
  await sheet('textures/worldmapUI.plist', worldmap.items(), 'worldmapUI');
  const flagItems = misc.flags();
  await sheet('textures/flags.plist', flagItems, 'flags');
  await sheet('textures/numbers.plist', misc.digits(), 'numbers');
  await sheet('textures/truck.plist', sea.truckItems(), 'truck');
  await sheet('textures/seaobject.plist', sea.items(), 'seaobject');

  // ships: the side picture, a thumbnail frame named like the picture, and the top view
  const topItems = [];
  const sideSingles = [];
  for (const s of shipList) {
    const variant = ships.variantOf(s.cat, s.type);
    const seed = s.id || 0;
    const side = ships.sideSvg(s.cat, s.size, 640, variant, seed);
    sideSingles.push(single(`textures/ships/${s.image}`, side.svg));
    const thumb = ships.sideSvg(s.cat, s.size, 120, variant, seed);
    topItems.push({ name: s.image, svg: thumb.svg });
    topItems.push({ name: `top_${s.image}`, svg: ships.topSvg(s.cat, s.size, variant, seed).svg });
  }
  topItems.push({ name: 'top_default.png', svg: ships.topSvg('container', 3).svg });
  await sheet('textures/ships_top.plist', topItems, 'ships_top');
  const sides = await Promise.all(sideSingles);
  await contactSheet('textures/ships/', sides, path.join(DOCS, 'ships.png'));

  // staff
  const looks = staff.pickLooks(costumeList);
  const faceItems = [];
  const staffSingles = [];
  for (const c of costumeList) {
    const look = looks.get(c.id);
    staffSingles.push(single(`textures/secrytary/style_${c.id}.png`, staff.portrait(look)));
    staffSingles.push(single(`textures/secretray_card/card_style_${c.id}.png`, staff.card(look)));
    faceItems.push({ name: `face_style_${c.id}.png`, svg: staff.face(look) });
  }
  faceItems.push({ name: 'face_slot.png', svg: staff.faceSlot('add') });
  faceItems.push({ name: 'face_slot2.png', svg: staff.faceSlot('none') });
  await sheet('textures/secretaryFace.plist', faceItems, 'secretaryFace');
  const staffPics = await Promise.all(staffSingles);
  await contactSheet('textures/secrytary/ and textures/secretray_card/', staffPics, path.join(DOCS, 'staff.png'));

  // single pictures
  const singles = [];
  for (const it of misc.singles()) singles.push(await single(`textures/${it.name}`, it.svg));
  for (let lv = 1; lv <= 4; lv++) singles.push(await single(`textures/port/harbour_lv${lv}.png`, harbour.picture(lv)));
  singles.push(await single('textures/logo_quorvix.png', misc.studioLogo()));
  singles.push(await single('textures/title_logo.png', misc.gameLogo()));
  singles.push(await single('textures/title_bg.png', misc.titleBackground()));
  singles.push(await single('textures/water_tile.png', sea.waterTile(false)));
  await contactSheet('single pictures', singles, path.join(DOCS, 'singles.png'));

  // water skeleton: a base tile and a shimmer layer that fades in and out
  const water = await R.render(sea.waterTile(false));
  const shine = await R.render(sea.waterTile(true));
  // the skeleton's atlas is a sprite sheet in the same property-list format as textures/
  const wsheet = pack.buildSheet([
    { name: 'water.png', png: PNGX.decode(water) },
    { name: 'shine.png', png: PNGX.decode(shine) },
  ], 'water.png');
  write('spine/water.png', PNGX.encode(wsheet.sheet));
  write('spine/water.atlas', wsheet.plistText);
  write('spine/water.json', JSON.stringify(waterSkeleton(), null, 1) + '\n');

  if (flagsWanted) {
    const have = new Set(flagItems.map((f) => f.name.replace(/\.png$/, '')));
    const missing = flagsWanted.filter((f) => !have.has(f));
    if (missing.length) console.warn('db_port names flags without a picture: ' + missing.join(', '));
  }

  writeManifest(shipList, costumeList, flagsWanted);
  writeFrameList();
  for (const l of report) console.log(l);
  console.log(`ui ${uiItems.length}, icons ${iconItems.length}, flags ${flagItems.length}, ships ${sides.length}, staff ${staffPics.length}`);
}

function waterSkeleton() {
  // parts and keyframed tracks as the engine's skeleton reader takes them
  return {
    parts: [
      { name: 'water', frame: 'water.png', x: 0, y: 0, anchor: [0.5, 0.5] },
      { name: 'shine', frame: 'shine.png', x: 0, y: 0, anchor: [0.5, 0.5], opacity: 0 },
    ],
    animations: {
      idle: {
        duration: 3,
        parts: {
          shine: {
            opacity: [
              { time: 0, value: 0 },
              { time: 1.5, value: 0.7 },
              { time: 3, value: 0 },
            ],
            position: [
              { time: 0, x: 0, y: 0 },
              { time: 3, x: 12, y: -4 },
            ],
          },
        },
      },
    },
  };
}

// Every frame of every sheet with its size, for whoever writes the layouts.
function writeFrameList() {
  const L = ['# Sprite sheet frames', '', 'Written by tools/art/build.js. Sizes are in pixels (= design units at scale 1).', ''];
  for (const t of frameTables) {
    L.push(`## ${t.rel} (${t.frames.length} frames, texture ${t.size})`, '');
    L.push(t.frames.map((f) => '`' + f.replace(' (', '` (')).join(', '), '');
  }
  fs.mkdirSync(DOCS, { recursive: true });
  fs.writeFileSync(path.join(DOCS, 'frames.md'), L.join('\n'));
}

// Names the game's code loads; checked by tests/assets.
function writeManifest(shipList, costumeList, portFlags) {
  const L = [];
  L.push('# Every asset name the game code loads. Generated by tools/art/build.js; checked by tests/assets.');
  L.push('# "sheet:frame" asks for a frame of a sprite sheet; fonts/ names map to the system fonts.');
  const sheets = {
    'textures/numbers.plist': Array.from({ length: 10 }, (_, d) => `${d}.png`),
    'textures/flags.plist': [...new Set(['kr.png', 'us.png', 'jp.png', 'cn.png', 'gb.png', ...(portFlags || []).map((f) => f + '.png')])].sort(),
    'textures/secretaryFace.plist': ['face_slot.png', 'face_slot2.png', ...costumeList.map((c) => `face_style_${c.id}.png`)],
    'textures/worldmapUI.plist': [1, 2, 3, 4].flatMap((c) => [`icon_port_class${c}.png`, `icon_port_class${c}s.png`]),
    'textures/truck.plist': ['black', 'blue', 'green', 'orange', 'red'].flatMap((c) => [`truck_${c}.png`, `truck_${c}_back.png`]),
    'textures/seaobject.plist': ['seaobj_gold.png'],
    'textures/ships_top.plist': shipList.flatMap((s) => [s.image, `top_${s.image}`]),
    'textures/ui.plist': ['ui_spot_10.png'],
    'textures/icons.plist': [
      'icon_work_idle.png', 'icon_work_secretary.png', 'icon_work_captain.png', 'icon_work_officer.png', 'icon_work_engineer.png', 'icon_work_portman.png',
      'icon_skill_lock.png', 'icon_skill_secretary.png', 'icon_skill_captain.png', 'icon_skill_officer.png', 'icon_skill_engineer.png', 'icon_skill_portman.png',
    ],
  };
  for (const [sh, frames] of Object.entries(sheets)) {
    L.push(sh);
    for (const fr of frames) L.push(`${sh}:${fr}`);
  }
  for (const n of ['ui_circle_part.png', 'mask_circle.png', 'spot.png', 'blank.png', 'editbox.png', 'editbox2.png']) L.push(`textures/${n}`);
  for (let lv = 1; lv <= 4; lv++) L.push(`textures/port/harbour_lv${lv}.png`);
  for (const s of shipList) L.push(`textures/ships/${s.image}`);
  for (const c of costumeList) {
    L.push(`textures/secrytary/style_${c.id}.png`);
    L.push(`textures/secretray_card/card_style_${c.id}.png`);
  }
  L.push('spine/water.json', 'spine/water.atlas', 'spine/water.png');
  const effects = ['alert', 'button', 'buy', 'buy_coins', 'card', ...Array.from({ length: 8 }, (_, i) => `Collect${i + 1}`), ...Array.from({ length: 4 }, (_, i) => `Heavy${i + 1}`),
    'knockknock', 'Port05', 'Port06', 'Port07', 'ship_menu', 'ship_sail', 'ShipBell', 'ShipHorn', 'TaDa', 'TaDa2', 'upgrade0', 'Victory', 'Victory2', 'Win'];
  for (const e of effects) L.push(`sound/effect/${e}.ogg`);
  for (const m of ['Atlantis', 'jazz_01_ost', 'jazz_02_ost']) L.push(`sound/music/${m}.mp3`);
  L.push('fonts/NanumGothicExtraBold.ttf', 'fonts/NanumSquareExtraBold.ttf');
  fs.writeFileSync(path.join(__dirname, 'manifest.txt'), L.join('\n') + '\n');
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
