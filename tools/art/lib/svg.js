'use strict';
// Small helpers for writing SVG by hand in code.
const P = require('./palette');

function svg(w, h, body, extra = '') {
  return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}"${extra}>${body}</svg>`;
}

const f = (n) => (Math.round(n * 100) / 100).toString();

function rect(x, y, w, h, r, fill, stroke, sw) {
  const s = stroke ? ` stroke="${stroke}" stroke-width="${sw ?? P.stroke}"` : '';
  return `<rect x="${f(x)}" y="${f(y)}" width="${f(w)}" height="${f(h)}" rx="${f(r)}" ry="${f(r)}" fill="${fill}"${s}/>`;
}

function circle(cx, cy, r, fill, stroke, sw) {
  const s = stroke ? ` stroke="${stroke}" stroke-width="${sw ?? P.stroke}"` : '';
  return `<circle cx="${f(cx)}" cy="${f(cy)}" r="${f(r)}" fill="${fill}"${s}/>`;
}

function ellipse(cx, cy, rx, ry, fill, stroke, sw) {
  const s = stroke ? ` stroke="${stroke}" stroke-width="${sw ?? P.stroke}"` : '';
  return `<ellipse cx="${f(cx)}" cy="${f(cy)}" rx="${f(rx)}" ry="${f(ry)}" fill="${fill}"${s}/>`;
}

function poly(points, fill, stroke, sw, extra = '') {
  const s = stroke ? ` stroke="${stroke}" stroke-width="${sw ?? P.stroke}" stroke-linejoin="round"` : '';
  return `<polygon points="${points.map((p) => f(p[0]) + ',' + f(p[1])).join(' ')}" fill="${fill}"${s}${extra}/>`;
}

function line(x1, y1, x2, y2, stroke, sw, cap = 'round') {
  return `<line x1="${f(x1)}" y1="${f(y1)}" x2="${f(x2)}" y2="${f(y2)}" stroke="${stroke}" stroke-width="${sw}" stroke-linecap="${cap}"/>`;
}

function path(d, fill, stroke, sw, extra = '') {
  const s = stroke ? ` stroke="${stroke}" stroke-width="${sw ?? P.stroke}" stroke-linejoin="round" stroke-linecap="round"` : '';
  return `<path d="${d}" fill="${fill}"${s}${extra}/>`;
}

function text(x, y, str, size, fill, opts = {}) {
  const anchor = opts.anchor || 'middle';
  const weight = opts.weight || 'bold';
  const family = opts.family || 'DejaVu Sans';
  const stroke = opts.stroke ? ` stroke="${opts.stroke}" stroke-width="${opts.sw || 3}" paint-order="stroke" stroke-linejoin="round"` : '';
  const esc = String(str).replace(/&/g, '&amp;').replace(/</g, '&lt;');
  return `<text x="${f(x)}" y="${f(y)}" font-family="${family}" font-size="${size}" font-weight="${weight}" text-anchor="${anchor}" fill="${fill}"${stroke}>${esc}</text>`;
}

function hex(c) {
  const n = parseInt(c.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

function toHex(r, g, b) {
  const c = (v) => Math.max(0, Math.min(255, Math.round(v))).toString(16).padStart(2, '0');
  return '#' + c(r) + c(g) + c(b);
}

// t > 0 towards white, t < 0 towards black
function shade(c, t) {
  const [r, g, b] = hex(c);
  if (t >= 0) return toHex(r + (255 - r) * t, g + (255 - g) * t, b + (255 - b) * t);
  return toHex(r * (1 + t), g * (1 + t), b * (1 + t));
}

function mix(a, b, t) {
  const x = hex(a), y = hex(b);
  return toHex(x[0] + (y[0] - x[0]) * t, x[1] + (y[1] - x[1]) * t, x[2] + (y[2] - x[2]) * t);
}

// Embeds another SVG document as a nested viewport.
function nest(inner, x, y, w, h) {
  return inner.replace(/^<svg\b([^>]*)>/, (m, attrs) => {
    const cleaned = attrs.replace(/\s(width|height|x|y)="[^"]*"/g, '');
    return `<svg${cleaned} x="${f(x)}" y="${f(y)}" width="${f(w)}" height="${f(h)}">`;
  });
}

// Deterministic random numbers for scattered details.
function rng(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

module.exports = { svg, rect, circle, ellipse, poly, line, path, text, shade, mix, hex, nest, rng, f };
