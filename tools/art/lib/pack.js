'use strict';
// Sprite sheets: a shelf packer and the XML property list that atlas packers write (format 2).
const png = require('./png');

const PAD = 2;

function shelfPack(items, width) {
  let x = PAD, y = PAD, shelf = 0;
  const places = [];
  for (const it of items) {
    if (it.w + 2 * PAD > width) return null;
    if (x + it.w + PAD > width) {
      y += shelf + PAD;
      x = PAD;
      shelf = 0;
    }
    places.push({ name: it.name, x, y, w: it.w, h: it.h });
    x += it.w + PAD;
    shelf = Math.max(shelf, it.h);
  }
  return { places, height: y + shelf + PAD };
}

// items: [{name, png}] -> {places, width, height}
function layout(items) {
  const sorted = items
    .map((it) => ({ name: it.name, w: it.png.width, h: it.png.height }))
    .sort((a, b) => b.h - a.h || b.w - a.w || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  let best = null;
  for (let width = 64; width <= 4096; width *= 2) {
    const r = shelfPack(sorted, width);
    if (!r) continue;
    const height = Math.ceil(r.height / 4) * 4;
    if (height > 4096) continue;
    const squareness = Math.abs(Math.log2(width / height));
    // very long thin sheets are awkward to look at and to page in; prefer squarer ones
    const area = width * height * (1 + 0.15 * Math.max(0, squareness - 1));
    if (!best || area < best.area * 0.97 || (area <= best.area * 1.03 && squareness < best.squareness)) {
      best = { places: r.places, width, height, area, squareness };
    }
  }
  if (!best) throw new Error('sprite sheet does not fit in 4096 x 4096');
  return best;
}

function xmlEscape(s) {
  return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function plist(places, textureFileName, width, height) {
  const lines = [];
  lines.push('<?xml version="1.0" encoding="UTF-8"?>');
  lines.push('<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">');
  lines.push('<plist version="1.0">');
  lines.push('    <dict>');
  lines.push('        <key>frames</key>');
  lines.push('        <dict>');
  const byName = [...places].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  for (const p of byName) {
    lines.push(`            <key>${xmlEscape(p.name)}</key>`);
    lines.push('            <dict>');
    lines.push('                <key>frame</key>');
    lines.push(`                <string>{{${p.x},${p.y}},{${p.w},${p.h}}}</string>`);
    lines.push('                <key>offset</key>');
    lines.push('                <string>{0,0}</string>');
    lines.push('                <key>rotated</key>');
    lines.push('                <false/>');
    lines.push('                <key>sourceColorRect</key>');
    lines.push(`                <string>{{0,0},{${p.w},${p.h}}}</string>`);
    lines.push('                <key>sourceSize</key>');
    lines.push(`                <string>{${p.w},${p.h}}</string>`);
    lines.push('            </dict>');
  }
  lines.push('        </dict>');
  lines.push('        <key>metadata</key>');
  lines.push('        <dict>');
  lines.push('            <key>format</key>');
  lines.push('            <integer>2</integer>');
  lines.push('            <key>realTextureFileName</key>');
  lines.push(`            <string>${xmlEscape(textureFileName)}</string>`);
  lines.push('            <key>size</key>');
  lines.push(`            <string>{${width},${height}}</string>`);
  lines.push('            <key>textureFileName</key>');
  lines.push(`            <string>${xmlEscape(textureFileName)}</string>`);
  lines.push('        </dict>');
  lines.push('    </dict>');
  lines.push('</plist>');
  return lines.join('\n') + '\n';
}

// items: [{name, png (decoded)}] -> {sheet (PNG), plistText, places}
function buildSheet(items, textureFileName) {
  const seen = new Set();
  for (const it of items) {
    if (seen.has(it.name)) throw new Error('duplicate frame name ' + it.name);
    seen.add(it.name);
  }
  const L = layout(items);
  const sheet = png.create(L.width, L.height);
  const byName = new Map(items.map((it) => [it.name, it.png]));
  for (const p of L.places) png.blit(byName.get(p.name), sheet, p.x, p.y);
  return { sheet, plistText: plist(L.places, textureFileName, L.width, L.height), places: L.places };
}

module.exports = { buildSheet, layout, plist };
