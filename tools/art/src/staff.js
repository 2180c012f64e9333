'use strict';
// Staff pictures: heads from the Personas avatar set (CC BY 4.0, through DiceBear), dressed in
// our own costumes so that each costume of the game has one look of its own.
const { createAvatar } = require('@dicebear/core');
const personas = require('@dicebear/personas');
const S = require('../lib/svg');
const P = require('../lib/palette');

// A look: the avatar's options plus the costume we draw over the body.
const LOOKS = [
  { key: 'secretary', hair: 'long', hairColor: '6c4545', skin: 'eeb4a4', mouth: 'smile', eyes: 'happy', jacket: P.navy2, shirt: '#ffffff', accent: P.orange, neck: 'scarf', bg: '#bfe8ef' },
  { key: 'captain', hair: 'shortCombover', hairColor: 'dee1f5', skin: 'e5a07e', mouth: 'smirk', eyes: 'open', facialHair: 'beardMustache', jacket: '#ffffff', shirt: '#ffffff', accent: P.gold, neck: 'tie', tie: P.navy, hat: 'captain', epaulettes: true, bg: '#cfe3ff' },
  { key: 'sailor', hair: 'buzzcut', hairColor: '362c47', skin: 'd78774', mouth: 'bigSmile', eyes: 'open', jacket: '#ffffff', shirt: '#ffffff', accent: P.red, neck: 'sailor', hat: 'sailor', bg: '#c9f0ec' },
  { key: 'navigator', hair: 'bobCut', hairColor: 'e15c66', skin: 'e7a391', mouth: 'smile', eyes: 'open', jacket: P.teal, shirt: '#ffffff', accent: P.gold, neck: 'collar', badge: 'compass', bg: '#d8f5e6' },
  { key: 'engineer', hair: 'fade', hairColor: '362c47', skin: '92594b', mouth: 'smile', eyes: 'open', jacket: P.orange, shirt: '#3a6fb5', accent: '#ffd34d', neck: 'overall', hat: 'hardhat', bg: '#ffe6c7' },
  { key: 'manager', hair: 'straightBun', hairColor: '362c47', skin: 'b16a5b', mouth: 'smirk', eyes: 'glasses', jacket: '#5b6272', shirt: '#ffffff', accent: P.red, neck: 'tie', tie: P.red, bg: '#e5e9f0' },
  { key: 'summer', hair: 'curly', hairColor: 'f29c65', skin: 'eeb4a4', mouth: 'bigSmile', eyes: 'sunglasses', jacket: '#ff7a59', shirt: '#ff7a59', accent: '#ffffff', neck: 'flowers', hat: 'straw', bg: '#fff1b8' },
  { key: 'officer', hair: 'sideShave', hairColor: '6c4545', skin: 'e5a07e', mouth: 'smile', eyes: 'open', jacket: P.navy, shirt: '#ffffff', accent: P.gold, neck: 'tie', tie: P.navy, hat: 'cap', epaulettes: true, bg: '#d7ddf5' },
  { key: 'chef', hair: 'bald', hairColor: '362c47', skin: 'd78774', mouth: 'bigSmile', eyes: 'happy', facialHair: 'walrus', jacket: '#ffffff', shirt: '#ffffff', accent: P.red, neck: 'scarf', hat: 'chef', buttons: true, bg: '#fde2e2' },
  { key: 'diver', hair: 'mohawk', hairColor: 'e16381', skin: 'f27d65', mouth: 'surprise', eyes: 'open', jacket: '#2f3442', shirt: '#2f3442', accent: P.orange, neck: 'zip', bg: '#cdeffd' },
  { key: 'nurse', hair: 'pigtails', hairColor: 'f29c65', skin: 'eeb4a4', mouth: 'smile', eyes: 'wink', jacket: '#ffffff', shirt: '#ffffff', accent: P.red, neck: 'collar', hat: 'nurse', badge: 'cross', bg: '#ffe4ee' },
  { key: 'pilot', hair: 'shortComboverChops', hairColor: '362c47', skin: '623d36', mouth: 'smile', eyes: 'open', jacket: '#26406e', shirt: '#cfe3ff', accent: P.gold, neck: 'tie', tie: '#1b2a4a', hat: 'cap', epaulettes: true, bg: '#e2ecff' },
  { key: 'fisher', hair: 'beanie', hairColor: '6c4545', skin: 'e5a07e', mouth: 'smirk', eyes: 'open', facialHair: 'shadow', jacket: '#ffc83d', shirt: '#3a6fb5', accent: '#2f3442', neck: 'zip', bg: '#dff3ff' },
  { key: 'agent', hair: 'bobBangs', hairColor: '362c47', skin: 'e7a391', mouth: 'lips', eyes: 'sunglasses', jacket: '#1b2a4a', shirt: '#ffffff', accent: '#1b2a4a', neck: 'tie', tie: '#1b2a4a', bg: '#dfe3ea' },
  { key: 'festival', hair: 'curlyBun', hairColor: 'e15c66', skin: 'b16a5b', mouth: 'bigSmile', eyes: 'happy', jacket: '#8a63d2', shirt: '#ffd34d', accent: '#ffd34d', neck: 'flowers', bg: '#efe2ff' },
  { key: 'winter', hair: 'extraLong', hairColor: 'dee1f5', skin: 'eeb4a4', mouth: 'smile', eyes: 'open', jacket: '#e84a4a', shirt: '#ffffff', accent: '#ffffff', neck: 'scarf', hat: 'beanie', bg: '#e9f4ff' },
  { key: 'admiral', hair: 'balding', hairColor: 'dee1f5', skin: 'e5a07e', mouth: 'smirk', eyes: 'glasses', facialHair: 'goatee', jacket: '#1b2a4a', shirt: '#ffffff', accent: P.gold, neck: 'tie', tie: P.gold, hat: 'captain', epaulettes: true, medals: true, bg: '#d9dcf0' },
  { key: 'racer', hair: 'bunUndercut', hairColor: 'f27d65', skin: '92594b', mouth: 'smile', eyes: 'open', jacket: P.green, shirt: '#ffffff', accent: '#ffffff', neck: 'zip', bg: '#dcf7df' },
  { key: 'scientist', hair: 'curlyHighTop', hairColor: '362c47', skin: '623d36', mouth: 'smile', eyes: 'glasses', jacket: '#ffffff', shirt: '#54d7c7', accent: '#54d7c7', neck: 'collar', buttons: true, bg: '#d8f7f2' },
  { key: 'pirate', hair: 'long', hairColor: '362c47', skin: 'e7a391', mouth: 'smirk', eyes: 'wink', facialHair: 'pyramid', jacket: '#7b2f2f', shirt: '#ffffff', accent: P.gold, neck: 'sailor', hat: 'bandana', bg: '#f6e2c6' },
];

// The costumes of the game's costume table, by their name key.
const F = (o) => ({ eyes: 'open', mouth: 'smile', ...o });
const BY_NAME = {
  '클래식 정장': F({ key: 'classic', hair: 'long', hairColor: '6c4545', skin: 'eeb4a4', eyes: 'happy', jacket: P.navy2, shirt: '#ffffff', accent: P.orange, neck: 'scarf', bg: '#bfe8ef' }),
  '세일러 제복': F({ key: 'sailor', hair: 'buzzcut', hairColor: '362c47', skin: 'd78774', mouth: 'bigSmile', jacket: '#ffffff', shirt: '#ffffff', accent: P.red, neck: 'sailor', hat: 'sailor', bg: '#c9f0ec' }),
  '오피스 캐주얼': F({ key: 'office', hair: 'bobBangs', hairColor: '362c47', skin: 'e7a391', eyes: 'glasses', jacket: P.teal, shirt: '#ffffff', accent: P.teal, neck: 'collar', buttons: true, bg: '#d8f5e6' }),
  '갑판 재킷': F({ key: 'deck', hair: 'fade', hairColor: '362c47', skin: 'e5a07e', mouth: 'smirk', jacket: '#26406e', shirt: '#26406e', accent: P.orange, neck: 'zip', hat: 'cap', hatColor: P.orange, patch: P.orange, bg: '#dff3ff' }),
  '도선사 유니폼': F({ key: 'pilot', hair: 'curlyBun', hairColor: '362c47', skin: '92594b', jacket: '#1b2a4a', shirt: '#ffffff', accent: P.gold, neck: 'tie', tie: '#1b2a4a', epaulettes: true, vest: P.orange, bg: '#ffe6c7' }),
  '네이비 블레이저': F({ key: 'blazer', hair: 'shortCombover', hairColor: '6c4545', skin: 'eeb4a4', mouth: 'smirk', jacket: P.navy2, shirt: '#ffffff', accent: P.red, neck: 'tie', tie: P.red, goldButtons: true, bg: '#e2ecff' }),
  '선장 정복': F({ key: 'captain', hair: 'straightBun', hairColor: '362c47', skin: 'eeb4a4', jacket: '#ffffff', shirt: '#ffffff', accent: P.gold, neck: 'tie', tie: P.navy, hat: 'captain', epaulettes: true, goldButtons: true, bg: '#cfe3ff' }),
  '기관사 작업복': F({ key: 'engineer', hair: 'pigtails', hairColor: 'f29c65', skin: 'eeb4a4', mouth: 'bigSmile', jacket: P.orange, shirt: '#3a6fb5', accent: '#ffd34d', neck: 'overall', hat: 'hardhat', bg: '#fff1b8' }),
  '트렌치코트': F({ key: 'trench', hair: 'bobCut', hairColor: 'e15c66', skin: 'eeb4a4', mouth: 'lips', jacket: '#c9a46a', shirt: '#ffffff', accent: '#8a6a3c', neck: 'trench', bg: '#f3e6cf' }),
  '방수 우비': F({ key: 'rain', hair: 'fade', hairColor: '362c47', skin: 'b16a5b', mouth: 'bigSmile', jacket: '#ffd34d', shirt: '#ffd34d', accent: P.navy, neck: 'zip', hood: '#ffd34d', bg: '#d7ecf7' }),
  '한복': F({ key: 'hanbok', hair: 'straightBun', hairColor: '362c47', skin: 'eeb4a4', eyes: 'happy', jacket: '#f7b3c8', shirt: '#ffffff', accent: P.red, neck: 'hanbok', bg: '#fff0f4' }),
  '이브닝 드레스': F({ key: 'evening', hair: 'extraLong', hairColor: '6c4545', skin: 'e5a07e', mouth: 'lips', jacket: '#b32f3a', shirt: '#b32f3a', accent: '#f4f1ea', neck: 'dress', bg: '#f7dde0' }),
  '방한 파카': F({ key: 'parka', hair: 'beanie', hairColor: '6c4545', skin: 'eeb4a4', mouth: 'smirk', facialHair: 'beardMustache', jacket: '#26406e', shirt: '#26406e', accent: '#e9e4d8', neck: 'zip', fur: '#e9e4d8', bg: '#e9f4ff' }),
  '치파오': F({ key: 'qipao', hair: 'bobBangs', hairColor: '362c47', skin: 'eeb4a4', mouth: 'lips', jacket: '#d93a3a', shirt: '#d93a3a', accent: P.gold, neck: 'qipao', bg: '#ffe9d6' }),
  '기모노': F({ key: 'kimono', hair: 'straightBun', hairColor: '362c47', skin: 'eeb4a4', eyes: 'happy', jacket: '#f08fb0', shirt: '#ffffff', accent: '#7d5bb5', neck: 'kimono', bg: '#fde9f1' }),
  '사파리 룩': F({ key: 'safari', hair: 'buzzcut', hairColor: '362c47', skin: '623d36', mouth: 'bigSmile', jacket: '#c8b27a', shirt: '#c8b27a', accent: '#8a6a3c', neck: 'collar', pockets: true, hat: 'safari', bg: '#eef3d6' }),
  '요트 클럽 룩': F({ key: 'yacht', hair: 'long', hairColor: 'f29c65', skin: 'eeb4a4', eyes: 'sunglasses', jacket: '#ffffff', shirt: '#ffffff', accent: P.navy2, neck: 'stripes', hat: 'straw', bg: '#d3f1fb' }),
  '쓰리피스 정장': F({ key: 'threepiece', hair: 'shortComboverChops', hairColor: 'f29c65', skin: 'eeb4a4', mouth: 'smirk', facialHair: 'goatee', jacket: '#5b6272', shirt: '#ffffff', accent: '#7d5bb5', neck: 'tie', tie: '#7d5bb5', waistcoat: '#434a5a', bg: '#e5e9f0' }),
  '잠수복': F({ key: 'diver', hair: 'long', hairColor: '362c47', skin: 'e7a391', jacket: '#2f3442', shirt: '#2f3442', accent: P.tealLight, neck: 'zip', hat: 'mask', bg: '#cdeffd' }),
  '극지 탐험복': F({ key: 'polar', hair: 'extraLong', hairColor: 'dee1f5', skin: 'eeb4a4', mouth: 'bigSmile', jacket: P.orange, shirt: P.orange, accent: '#ffffff', neck: 'zip', fur: '#f4f1ea', hat: 'goggles', bg: '#e6f6ff' }),
  '제독 코트': F({ key: 'admiral', hair: 'straightBun', hairColor: 'dee1f5', skin: 'e5a07e', mouth: 'smirk', eyes: 'glasses', jacket: '#1b2a4a', shirt: '#ffffff', accent: P.gold, neck: 'tie', tie: P.gold, hat: 'captain', epaulettes: true, medals: true, goldButtons: true, bg: '#d9dcf0' }),
  '갈라 드레스': F({ key: 'gala', hair: 'curlyBun', hairColor: 'e15c66', skin: 'b16a5b', mouth: 'lips', eyes: 'happy', jacket: '#8a63d2', shirt: '#8a63d2', accent: P.gold, neck: 'dress', sparkle: true, hat: 'tiara', bg: '#efe2ff' }),
  '카니발 의상': F({ key: 'carnival', hair: 'curly', hairColor: '362c47', skin: '92594b', mouth: 'bigSmile', jacket: '#35b9a6', shirt: '#ffd34d', accent: '#ffd34d', neck: 'flowers', sparkle: true, hat: 'feathers', bg: '#fff1b8' }),
  '회장님 정장': F({ key: 'chair', hair: 'bobCut', hairColor: 'dee1f5', skin: 'eeb4a4', mouth: 'smirk', eyes: 'glasses', jacket: '#2f3442', shirt: '#ffffff', accent: P.gold, neck: 'pearls', brooch: true, bg: '#ece7da' }),
};

// Costume names of the table may name a look outright ("captain", "선장" ...).
const NAME_HINTS = [
  ['captain', 'captain|선장|캡틴'],
  ['sailor', 'sailor|세일러|선원|마린'],
  ['navigator', 'navigat|항해사'],
  ['engineer', 'engineer|기관사|정비'],
  ['manager', 'manager|office|비즈니스|정장|매니저'],
  ['summer', 'summer|beach|여름|비치|수영'],
  ['chef', 'chef|cook|요리'],
  ['nurse', 'nurse|간호'],
  ['pilot', 'pilot|파일럿|조종'],
  ['winter', 'winter|겨울|산타|christmas'],
  ['pirate', 'pirate|해적'],
  ['admiral', 'admiral|제독'],
  ['secretary', 'secret|비서'],
];

function pickLooks(costumes) {
  // costumes: [{id, name}] in id order -> one distinct look per id
  const used = new Set();
  const result = new Map();
  for (const c of costumes) {
    const exact = BY_NAME[(c.name || '').trim()];
    if (exact && !used.has(exact.key)) {
      result.set(c.id, exact);
      used.add(exact.key);
    }
  }
  for (const c of costumes) {
    if (result.has(c.id)) continue;
    const name = (c.name || '').toLowerCase();
    for (const [key, re] of NAME_HINTS) {
      if (!used.has(key) && new RegExp(re).test(name)) {
        result.set(c.id, LOOKS.find((l) => l.key === key));
        used.add(key);
        break;
      }
    }
  }
  const free = LOOKS.filter((l) => !used.has(l.key));
  let k = 0;
  for (const c of costumes) {
    if (result.has(c.id)) continue;
    if (k < free.length) result.set(c.id, free[k++]);
    else {
      // more costumes than looks: recolour a look so that the pictures still differ
      const base = LOOKS[(c.id * 7) % LOOKS.length];
      const r = S.rng(c.id * 131);
      const tint = [P.purple, P.teal, P.orange, P.green, P.red, '#3a6fb5'][Math.floor(r() * 6)];
      result.set(c.id, { ...base, key: base.key + c.id, jacket: tint, bg: S.shade(tint, 0.75), hairColor: ['362c47', '6c4545', 'e15c66', 'f29c65', 'dee1f5'][Math.floor(r() * 5)] });
    }
  }
  return result;
}

function headSvg(look) {
  const opts = {
    seed: look.key,
    hair: [look.hair],
    hairColor: [look.hairColor],
    skinColor: [look.skin],
    mouth: [look.mouth],
    eyes: [look.eyes],
    body: ['rounded'],
    clothingColor: ['456dff'],
    nose: ['smallRound'],
    facialHairProbability: look.facialHair ? 100 : 0,
  };
  if (look.facialHair) opts.facialHair = [look.facialHair];
  return createAvatar(personas, opts).toString();
}

// Costume drawn in the avatar's 64-unit space, over its body; the torso goes on below it.
function costume(look) {
  const j = look.jacket, sh = look.shirt, ac = look.accent, ink = P.navy;
  let b = '';
 if (look.hood) b += S.path('M12 56 Q10 22 32 18 Q54 22 52 56 Z', look.hood, ink, 1);
  // torso and shoulders
  b += S.path('M6 96 L6 66 Q8 54 22 51 L27 49 L37 49 L42 51 Q56 54 58 66 L58 96 Z', look.neck === 'dress' ? '#' + look.skin : j, ink, 1.2);
  // shirt front
  if (look.neck !== 'dress') b += S.path('M26 50 L32 66 L38 50 Z', sh, ink, 0.8);
  if (look.neck === 'tie') b += S.path('M30.5 53 L33.5 53 L35 68 L32 72 L29 68 Z', look.tie || ac, ink, 0.7);
  if (look.neck === 'scarf') b += S.path('M25 50 Q32 56 39 50 L38 54 Q32 60 26 54 Z M33 56 L37 66 L33 65 Z', ac, ink, 0.7);
  if (look.neck === 'sailor') b += S.path('M20 52 L26 49 L32 62 L38 49 L44 52 L40 60 L32 68 L24 60 Z', P.navy2, ink, 0.7) + S.path('M29 60 L35 60 L32 66 Z', ac, ink, 0.6);
  if (look.neck === 'collar') b += S.path('M25 49 L30 56 L27 58 Z M39 49 L34 56 L37 58 Z', sh, ink, 0.7);
  if (look.neck === 'zip') b += S.line(32, 52, 32, 96, ac, 1.4) + S.path('M25 49 Q32 53 39 49', 'none', ac, 1.6);
  if (look.neck === 'overall') b += S.rect(22, 62, 20, 34, 2, '#3a6fb5', ink, 0.8) + S.line(24, 62, 22, 52, '#3a6fb5', 2) + S.line(40, 62, 42, 52, '#3a6fb5', 2) + S.circle(24, 64, 1.2, ac) + S.circle(40, 64, 1.2, ac);
  if (look.neck === 'trench') b += S.path('M25 49 L32 60 L39 49 L44 56 L36 62 L32 70 L28 62 L20 56 Z', S.shade(j, -0.12), ink, 0.7) + S.rect(8, 80, 48, 4, 1, look.accent, ink, 0.6) + S.circle(28, 68, 1.2, ink) + S.circle(36, 68, 1.2, ink) + S.circle(28, 74, 1.2, ink) + S.circle(36, 74, 1.2, ink);
  if (look.neck === 'hanbok') b += S.path('M24 50 L32 62 L40 50 L42 52 L32 66 L22 52 Z', '#ffffff', ink, 0.6) + S.path('M32 63 Q38 66 36 80 L33 80 Q34 68 31 65 Z M32 63 Q27 67 28 78 L30 78 Q30 68 32 65 Z', look.accent, ink, 0.5) + S.rect(6, 84, 52, 12, 0, '#6fb7e8', ink, 0.8);
  if (look.neck === 'dress') b += S.path('M6 96 L6 70 Q8 60 18 58 L22 58 Q32 66 42 58 L46 58 Q56 60 58 70 L58 96 Z', j, ink, 1.1) + S.path('M13 52 Q32 47 51 52 L51 60 Q32 54 13 60 Z', 'none', 'none', 0) + S.path('M26 56 Q32 62 38 56', 'none', look.accent, 1.2) + S.circle(32, 61.5, 1.6, look.accent, ink, 0.4);
  if (look.neck === 'qipao') b += S.rect(26, 48, 12, 5, 1.5, j, ink, 0.8) + S.path('M32 53 Q40 56 46 58', 'none', look.accent, 1.4) + S.circle(38, 55.5, 1, look.accent) + S.circle(43, 57.3, 1, look.accent) + S.path('M14 70 q4 -4 8 0 q4 4 8 0', 'none', look.accent, 0.8) + S.path('M36 82 q4 -4 8 0 q4 4 8 0', 'none', look.accent, 0.8);
  if (look.neck === 'kimono') b += S.path('M24 49 L40 72 L36 74 L22 52 Z', '#ffffff', ink, 0.6) + S.path('M40 49 L24 72 L28 74 L42 52 Z', '#ffffff', ink, 0.6) + S.rect(6, 76, 52, 10, 0, look.accent, ink, 0.8) + S.rect(28, 78, 8, 6, 1, P.gold, ink, 0.5);
  if (look.neck === 'stripes') for (let y = 60; y < 96; y += 6) b += S.rect(8, y, 48, 2.6, 0, look.accent);
  if (look.neck === 'pearls') for (let i = 0; i < 9; i++) b += S.circle(25 + i * 1.75, 52 + Math.sin((i / 8) * Math.PI) * 5, 1.1, '#f8f4ea', ink, 0.3);
  if (look.neck === 'pearls') b += S.path('M27 49 L31 64 L24 57 Z M37 49 L33 64 L40 57 Z', S.shade(j, -0.2), ink, 0.7);
  if (look.waistcoat) b += S.path('M25 58 L32 70 L39 58 L40 90 L24 90 Z', look.waistcoat, ink, 0.7) + S.circle(32, 76, 0.9, P.gold) + S.circle(32, 82, 0.9, P.gold);
  if (look.vest) b += S.path('M12 60 L24 56 L28 92 L10 92 Z M52 60 L40 56 L36 92 L54 92 Z', look.vest, ink, 0.8) + S.rect(11, 74, 16, 2.5, 0, '#e9e4d8') + S.rect(37, 74, 16, 2.5, 0, '#e9e4d8');
  if (look.pockets) b += S.rect(16, 64, 10, 8, 1, S.shade(j, -0.12), ink, 0.6) + S.rect(38, 64, 10, 8, 1, S.shade(j, -0.12), ink, 0.6);
  if (look.patch) b += S.rect(42, 64, 8, 5, 1, look.patch, ink, 0.5);
  if (look.goldButtons) for (let y = 66; y < 94; y += 7) b += S.circle(28, y, 1.2, P.gold) + S.circle(36, y, 1.2, P.gold);
  if (look.brooch) b += S.circle(44, 62, 2.2, P.gold, ink, 0.5);
  if (look.sparkle) for (const [x, y] of [[14, 74], [48, 80], [22, 88], [40, 68], [52, 90]]) b += S.path(`M${x} ${y - 2} L${x + 0.6} ${y - 0.6} L${x + 2} ${y} L${x + 0.6} ${y + 0.6} L${x} ${y + 2} L${x - 0.6} ${y + 0.6} L${x - 2} ${y} L${x - 0.6} ${y - 0.6} Z`, '#fff6c8');
  if (look.fur) b += S.path('M16 56 Q32 44 48 56 Q46 50 32 47 Q18 50 16 56 Z', look.fur, ink, 0.8);
  if (look.neck === 'flowers') for (const [x, y] of [[20, 62], [42, 70], [28, 80], [48, 60], [16, 78]]) b += S.circle(x, y, 2.6, ac, ink, 0.5) + S.circle(x, y, 1, P.orange);
  // lapels on jackets that differ from the shirt
  if (j !== sh && ['tie', 'scarf', 'collar'].includes(look.neck)) b += S.path('M27 49 L31 64 L24 57 Z M37 49 L33 64 L40 57 Z', S.shade(j, -0.15), ink, 0.7);
  if (look.epaulettes) b += S.rect(9, 54, 11, 3.5, 1.5, P.gold, ink, 0.6) + S.rect(44, 54, 11, 3.5, 1.5, P.gold, ink, 0.6);
  if (look.buttons) for (let y = 70; y < 94; y += 7) b += S.circle(36, y, 1, ink);
  if (look.badge === 'compass') b += S.circle(46, 68, 3.5, P.gold, ink, 0.6) + S.path('M46 65.5 L47 68 L46 70.5 L45 68 Z', P.red);
  if (look.badge === 'cross') b += S.rect(44, 66, 6, 2, 0.3, P.red) + S.rect(46, 64, 2, 6, 0.3, P.red);
  if (look.medals) b += S.rect(42, 64, 3, 5, 0.5, P.red) + S.rect(46, 64, 3, 5, 0.5, P.teal) + S.circle(43.5, 71, 1.6, P.gold) + S.circle(47.5, 71, 1.6, P.gold);
  return b;
}

function hat(look) {
  const ink = P.navy;
  switch (look.hat) {
    case 'captain':
      return S.path('M16 20 Q32 4 48 20 L47 24 L17 24 Z', '#ffffff', ink, 1) + S.rect(16, 22, 32, 5, 1.5, P.navy2, ink, 1) + S.path('M18 27 Q32 33 46 27 L44 29 Q32 35 20 29 Z', '#1b2a4a') + S.circle(32, 17, 3, P.gold, ink, 0.6);
    case 'sailor':
      return S.path('M18 20 Q32 10 46 20 L45 24 Q32 28 19 24 Z', '#ffffff', ink, 1) + S.rect(19, 21, 26, 3, 1, P.navy2);
    case 'cap':
      return S.path('M18 22 Q32 8 46 22 L46 25 L18 25 Z', look.hatColor || look.jacket, ink, 1) + S.path('M18 25 Q32 31 47 25 L44 28 Q32 33 20 28 Z', '#1b2a4a') + S.circle(32, 18, 2.4, P.gold, ink, 0.5);
    case 'hardhat':
      return S.path('M17 23 Q17 9 32 9 Q47 9 47 23 Z', '#ffd34d', ink, 1) + S.rect(14, 22, 36, 4, 2, '#ffd34d', ink, 1) + S.line(32, 9, 32, 22, '#e0b52a', 2);
    case 'straw':
      return S.ellipse(32, 22, 24, 5, '#f2d9a6', ink, 1) + S.path('M21 22 Q22 10 32 10 Q42 10 43 22 Z', '#f2d9a6', ink, 1) + S.rect(21, 18, 22, 3, 1, P.red);
    case 'chef':
      return S.rect(20, 18, 24, 8, 2, '#ffffff', ink, 1) + S.circle(24, 13, 6, '#ffffff', ink, 1) + S.circle(32, 10, 7, '#ffffff', ink, 1) + S.circle(40, 13, 6, '#ffffff', ink, 1) + S.rect(21, 15, 22, 6, 0, '#ffffff');
    case 'nurse':
      return S.path('M22 20 L42 20 L40 12 L24 12 Z', '#ffffff', ink, 1) + S.rect(30, 13, 4, 6, 0.5, P.red) + S.rect(29, 14.5, 6, 3, 0.5, P.red);
    case 'beanie':
      return S.path('M17 24 Q17 8 32 8 Q47 8 47 24 Z', look.accent === '#ffffff' ? '#e84a4a' : look.accent, ink, 1) + S.rect(16, 21, 32, 5, 2, '#ffffff', ink, 1) + S.circle(32, 7, 3, '#ffffff', ink, 0.8);
    case 'safari':
      return S.ellipse(32, 21, 22, 4.5, '#b89a5e', ink, 1) + S.path('M20 21 Q21 9 32 9 Q43 9 44 21 Z', '#c8b27a', ink, 1) + S.rect(20, 17, 24, 3, 1, '#8a6a3c');
    case 'mask':
      return S.rect(18, 13, 28, 9, 4, P.tealLight, ink, 1) + S.rect(21, 15, 22, 5, 2.5, 'rgba(200,240,255,0.9)') + S.path('M46 16 L50 8 L51 30', 'none', P.orange, 1.6);
    case 'goggles':
      return S.rect(18, 15, 28, 3, 1, '#2f3442') + S.circle(25, 16.5, 3.6, P.orange, ink, 0.8) + S.circle(39, 16.5, 3.6, P.orange, ink, 0.8) + S.circle(25, 16.5, 2, '#9fd3f0') + S.circle(39, 16.5, 2, '#9fd3f0');
    case 'tiara':
      return S.path('M24 15 L27 10 L30 14 L32 8 L34 14 L37 10 L40 15 Z', P.gold, ink, 0.7) + S.circle(32, 11, 1, P.red);
    case 'feathers':
      return ['#e84a4a', '#ffd34d', '#4cbf6b', '#2f8fd8', '#8a63d2', '#ff8a2a'].map((c, i) => S.ellipse(17 + i * 6, 8 - Math.sin((i / 5) * Math.PI) * 5, 3.2, 9, c, ink, 0.6)).join('') + S.rect(16, 14, 32, 5, 2, P.gold, ink, 0.8) + S.circle(32, 16.5, 1.6, P.red);
    case 'bandana':
      return S.path('M17 22 Q32 6 47 22 Z', P.red, ink, 1) + S.circle(24, 16, 1, '#ffffff') + S.circle(36, 13, 1, '#ffffff') + S.circle(41, 18, 1, '#ffffff') + S.path('M46 20 L52 26 L48 27 Z', P.red, ink, 0.8);
    default:
      return '';
  }
}

// The full picture used by popups and the costume carousel (transparent background).
function portrait(look, w = 360, h = 480) {
  const head = headSvg(look);
  // personas draws a 64 x 64 avatar with a body; we keep its head and dress the rest
  const body = S.nest(head, 4, 4, 64, 64) + `<g transform="translate(4 4)">${costume(look)}${hat(look)}</g>`;
  // re-draw the head over the costume's shoulders without the avatar's body: clip to y < 50
  const headOnly = `<defs><clipPath id="headclip"><rect x="0" y="0" width="72" height="${4 + 50}"/></clipPath></defs><g clip-path="url(#headclip)">${S.nest(head, 4, 4, 64, 64)}</g>`;
  const inner = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 72 96">${body}${headOnly}<g transform="translate(4 4)">${hat(look)}</g></svg>`;
  return S.svg(w, h, S.nest(inner, 0, 0, w, h));
}

function card(look) {
  const w = 180, h = 240;
  const inner = portrait(look, 180, 240);
  let b = `<defs><clipPath id="cardclip"><rect x="3" y="3" width="${w - 6}" height="${h - 6}" rx="16"/></clipPath></defs>`;
  b += S.rect(3, 3, w - 6, h - 6, 16, look.bg);
  b += `<g clip-path="url(#cardclip)">`;
  b += S.circle(w / 2, 70, 62, 'rgba(255,255,255,0.55)');
  b += S.nest(inner, 0, 12, w, h);
  b += S.rect(0, h - 62, w, 62, 0, 'rgba(27,42,74,0.88)');
  b += `</g>`;
  b += S.rect(3, 3, w - 6, h - 6, 16, 'none', P.navy, 3);
  return S.svg(w, h, b);
}

function face(look) {
  const d = 120;
  const head = headSvg(look);
  const inner = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="8.5 2.5 47 47">${S.nest(head, 0, 0, 64, 64)}${hat(look)}</svg>`;
  let b = `<defs><clipPath id="faceclip"><circle cx="60" cy="60" r="57"/></clipPath></defs>`;
  b += S.circle(60, 60, 57, look.bg);
  b += `<g clip-path="url(#faceclip)">${S.nest(inner, 0, 4, d, d)}</g>`;
  b += S.circle(60, 60, 57, 'none', P.navy, 3);
  return S.svg(d, d, b);
}

function faceSlot(kind) {
  let b = S.circle(60, 60, 56, 'rgba(255,255,255,0.35)', '#ffffff', 3);
  if (kind === 'add') {
    b += `<circle cx="60" cy="60" r="50" fill="none" stroke="${P.navy}" stroke-width="2.5" stroke-dasharray="8 6"/>`;
    b += S.path('M60 38 V82 M38 60 H82', 'none', P.navy, 8);
  } else {
    b += S.circle(60, 48, 18, P.greyLight, P.greyDark, 2.5) + S.path('M28 100 Q30 72 60 72 Q90 72 92 100 Z', P.greyLight, P.greyDark, 2.5);
    b += S.circle(88, 88, 14, P.orange, '#ffffff', 3) + S.path('M88 81 V95 M81 88 H95', 'none', '#ffffff', 4);
  }
  return S.svg(120, 120, b);
}

module.exports = { LOOKS, pickLooks, portrait, card, face, faceSlot };
