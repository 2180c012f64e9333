'use strict';
// Glyphs from the game-icons set (CC BY 3.0), placed into our own badges.
const S = require('../lib/svg');

const set = require('@iconify-json/game-icons/icons.json');

function body(name) {
  const ic = set.icons[name];
  if (!ic) throw new Error('game-icons has no icon ' + name);
  return { body: ic.body, w: ic.width || set.width || 512, h: ic.height || set.height || 512 };
}

// The glyph filled with one colour inside the box (x, y, size).
function glyph(name, x, y, size, color) {
  const g = body(name);
  return `<svg x="${S.f(x)}" y="${S.f(y)}" width="${S.f(size)}" height="${S.f(size)}" viewBox="0 0 ${g.w} ${g.h}"><g style="color:${color}" color="${color}" fill="${color}">${g.body}</g></svg>`;
}

// A glyph with a dark drop so that white glyphs read on any badge colour.
function raised(name, x, y, size, color, dropColor, drop = 2) {
  return glyph(name, x, y + drop, size, dropColor) + glyph(name, x, y, size, color);
}

module.exports = { glyph, raised, has: (n) => !!set.icons[n] };
