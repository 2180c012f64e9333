'use strict';
// Digits, flags, single pictures (edit boxes, masks, ring piece), logo and title art.
const fs = require('fs');
const path = require('path');
const S = require('../lib/svg');
const P = require('../lib/palette');
const I = require('../lib/iso');
const ships = require('./ships');

function digits() {
  const out = [];
  for (let d = 0; d < 10; d++) {
    const w = 32, h = 44;
    const t = S.text(w / 2, 36, String(d), 38, '#ffffff', { stroke: P.navy, sw: 5, family: 'DejaVu Sans' });
    out.push({ name: `${d}.png`, svg: S.svg(w, h, t) });
  }
  return out;
}

function flagDir() {
  return path.join(path.dirname(require.resolve('flag-icons/package.json')), 'flags', '4x3');
}

// Every flag of the set, named by its lower-case country code as the game looks them up.
function flags() {
  const dir = flagDir();
  const files = fs.readdirSync(dir).filter((f) => f.endsWith('.svg')).sort();
  return files.map((f) => {
    const inner = fs.readFileSync(path.join(dir, f), 'utf8');
    const w = 60, h = 45;
    const clip = `<defs><clipPath id="flagclip"><rect x="2" y="2" width="${w - 4}" height="${h - 4}" rx="5"/></clipPath></defs>`;
    const body = clip + `<g clip-path="url(#flagclip)">${S.nest(inner, 2, 2, w - 4, h - 4)}</g>` + S.rect(2, 2, w - 4, h - 4, 5, 'none', P.navy, 2.5);
    return { name: f.replace('.svg', '.png'), svg: S.svg(w, h, body) };
  });
}

function singles() {
  const out = [];
  const add = (name, svg) => out.push({ name, svg });
  // a 3-degree slice of the gift ring, drawn from the ring centre at the bottom left corner
  {
    const R = 60, T = 11, span = (3.4 * Math.PI) / 180;
    const w = Math.ceil(R * Math.sin(span)) + 1, h = R;
    const p = (r, a) => [r * Math.sin(a), h - r * Math.cos(a)];
    const pts = [p(R - T, -0.002), p(R, -0.002), p(R, span), p(R - T, span)];
    add('ui_circle_part.png', S.svg(w, h, S.poly(pts, P.gold)));
  }
  add('mask_circle.png', S.svg(51, 51, S.circle(25.5, 25.5, 25, '#ffffff')));
  add('spot.png', S.svg(24, 24, `<defs><radialGradient id="g"><stop offset="0.6" stop-color="#fff"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient></defs>` + S.circle(12, 12, 11.5, 'url(#g)')));
  add('blank.png', S.svg(32, 32, S.rect(1, 1, 30, 30, 10, 'rgba(20,32,55,0.45)', 'rgba(255,255,255,0.45)', 2)));
  add('editbox.png', S.svg(48, 48, S.rect(1.5, 1.5, 45, 45, 12, P.navy2, P.tealLight, 3)));
  add('editbox2.png', S.svg(48, 48, S.rect(1.5, 1.5, 45, 45, 12, 'rgba(20,32,55,0.7)', '#ffffff', 2.5)));
  return out;
}

// Studio mark for the logo screen: a lighthouse beam over waves.
function studioLogo() {
  const w = 512, h = 320;
  let b = S.circle(256, 130, 96, P.teal, P.navy, 6);
  b += S.path('M256 70 L276 70 L284 190 L228 190 L236 70 Z', '#ffffff', P.navy, 5);
  b += S.rect(232, 104, 48, 16, 0, P.red);
  b += S.rect(230, 140, 52, 16, 0, P.red);
  b += S.rect(238, 50, 36, 22, 6, P.gold, P.navy, 5);
  b += S.poly([[274, 56], [356, 30], [356, 90]], 'rgba(255,236,160,0.85)');
  b += S.path('M168 196 Q212 176 256 196 T344 196', 'none', '#ffffff', 8);
  b += S.text(256, 290, 'QUORVIX', 56, P.navy, { family: 'DejaVu Sans' });
  return S.svg(w, h, b);
}

function gameLogo() {
  const w = 720, h = 300;
  let b = '';
  b += S.path('M60 170 Q360 40 660 170 L620 250 Q360 160 100 250 Z', P.navy2, P.navy, 6);
  b += S.text(360, 150, 'HARBOVALE', 92, '#ffffff', { stroke: P.navy, sw: 14, family: 'DejaVu Sans' });
  b += S.text(360, 232, 'TYCOON', 58, P.orange, { stroke: P.navy, sw: 10, family: 'DejaVu Sans' });
  // anchor emblem
  b += S.circle(360, 36, 28, P.gold, P.navy, 5);
  b += S.path('M360 20 V52 M350 28 H370 M344 42 Q360 60 376 42', 'none', P.navy, 5);
  return S.svg(w, h, b);
}

// Title background: sunset harbour with a container ship sailing in.
function titleBackground() {
  const w = 1280, h = 720;
  let b = `<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5cc3df"/><stop offset="0.6" stop-color="#bfe8ef"/><stop offset="1" stop-color="#ffe1b0"/></linearGradient></defs>`;
  b += S.rect(0, 0, w, 420, 0, 'url(#sky)');
  b += S.circle(860, 300, 64, '#ffd77a') + S.circle(860, 300, 84, 'rgba(255,215,122,0.35)');
  b += S.path('M0 380 Q200 300 420 360 T820 350 T1280 340 V440 H0 Z', '#7fc47a');
  b += S.path('M0 410 Q300 360 640 400 T1280 390 V460 H0 Z', '#5fae6a');
  b += S.rect(0, 430, w, h - 430, 0, P.sea);
  const r = S.rng(5);
  for (let i = 0; i < 60; i++) {
    const x = r() * w, y = 450 + r() * 260, k = 10 + r() * 30;
    b += S.path(`M${S.f(x)} ${S.f(y)} q${S.f(k / 2)} ${S.f(-k / 5)} ${S.f(k)} 0`, 'none', r() < 0.5 ? P.seaLight : '#ffffff', 3);
  }
  // quay cranes on the far shore, booms out over the water
  for (let i = 0; i < 3; i++) {
    const x = 150 + i * 170, c = i % 2 ? P.teal : P.orange;
    b += S.rect(x, 300, 9, 132, 0, c, P.navy, 2.5) + S.rect(x + 52, 300, 9, 132, 0, c, P.navy, 2.5);
    b += S.rect(x - 36, 292, 160, 12, 2, c, P.navy, 2.5);
    b += S.path(`M${x + 4} 292 L${x + 30} 252 L${x + 57} 292`, 'none', c, 5);
    b += S.rect(x + 40, 304, 22, 14, 2, '#ffffff', P.navy, 2);
    b += S.line(x + 100, 304, x + 100, 350, P.navy, 2);
  }
  // lighthouse on the headland
  b += S.path('M1040 420 Q1120 360 1280 380 V440 H1040 Z', '#5fae6a');
  b += S.path('M1150 380 L1162 250 L1190 250 L1202 380 Z', '#ffffff', P.navy, 3);
  b += S.rect(1156, 290, 40, 16, 0, P.red) + S.rect(1152, 334, 48, 16, 0, P.red);
  b += S.rect(1156, 232, 40, 20, 4, P.gold, P.navy, 3) + S.path('M1150 232 L1176 212 L1202 232 Z', P.red, P.navy, 3);
  // gulls
  for (const [x, y] of [[300, 120], [340, 150], [860, 90], [900, 130]]) b += S.path(`M${x} ${y} q10 -10 20 0 q10 -10 20 0`, 'none', P.navy, 3);
  const ship = ships.sideSvg('container', 4.5, 600, 'box', 3);
  b += S.nest(ship.svg, 560, 712 - ship.height, 600, ship.height);
  return S.svg(w, h, b);
}

module.exports = { digits, flags, singles, studioLogo, gameLogo, titleBackground, flagDir };
